#pragma once

#include <QString>

namespace zanto {

// The statements of the attorney editor's save: numbering a new address, writing the address,
// and copying a changed name onto the case rows. Whether the address is on file is read with
// AddressLoadStatements::Address(). Stateless; no widgets.
namespace AttorneySaveStatements {

// The highest address number of a registration number, 0 when it has none (one "?"). Column
// MAXLAWNUM.
QString HighestAddressNumber();

// A new address: 26 "?", the address's columns LAWST1 ... LAWUSR in the order listed, then
// LAWRGS and LAWNUM.
QString InsertAddress();

// An address on file: the same 26 values in the same order, the last two its key.
QString UpdateAddress();

// The name copies (three "?": registration number, new name, registration number). Every case
// row of the registration number takes the new name, so a copy that was out of step is
// corrected too.
QString RenameCivilAttorneyOfRecord();
QString RenameCriminalAttorneyOfRecord();
QString RenameProsecutor();

}  // namespace AttorneySaveStatements

}  // namespace zanto
