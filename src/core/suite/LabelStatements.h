#pragma once

#include <QString>

namespace zanto {

// The statement of the suite's label printer. Stateless; no widgets.
namespace LabelStatements {

// The lines of one address label (two "?": registration number, address number): name, the two
// streets, city, state and zip, and two empty lines.
QString LabelAddress();

}  // namespace LabelStatements

}  // namespace zanto
