#pragma once

#include <QString>

namespace zanto {

// The statements of registering an attorney without a window (clsAttorney::Import). Stateless;
// no widgets.
namespace AttorneyImportStatements {

// Any address of a registration number (one "?"). Column LAWRGS.
QString AttorneyExists();

// A new attorney's address: 21 "?", the columns LAWST1 ... LAWUSR in the order listed, then
// LAWRGS and LAWNUM.
QString InsertAttorney();

}  // namespace AttorneyImportStatements

}  // namespace zanto
