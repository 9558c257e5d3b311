#pragma once

#include <QString>

namespace zanto {

// The statement of a clerk's rights. Stateless; no widgets.
namespace SecurityStatements {

// The clerk's row of ARYSEC (one "?": the user id). The search hub and the attorney editor read
// their rights from it (SECF50: may change attorneys).
QString UserRights();

}  // namespace SecurityStatements

}  // namespace zanto
