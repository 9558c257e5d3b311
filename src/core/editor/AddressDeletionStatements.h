#pragma once

#include <QString>

namespace zanto {

// The statements of deleting an attorney address. The address itself is read with
// AddressLoadStatements::Address(). Stateless; no widgets.
namespace AddressDeletionStatements {

// How many case records refer to a registration number (four "?", each the number): criminal
// cases as attorney of record or prosecutor, civil cases, appointments. One row per table, column
// USECOUNT; Union All keeps equal counts apart, so the rows add up to the total.
QString UseCount();

// Deletes one address (two "?": registration number, address number).
QString DeleteAddress();

}  // namespace AddressDeletionStatements

}  // namespace zanto
