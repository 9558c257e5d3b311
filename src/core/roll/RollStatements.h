#pragma once

#include <QString>

namespace zanto {

// The statements of the comparison with the bar's roll. Stateless; no widgets.
namespace RollStatements {

// How many addresses the registry holds (no "?"). Column RCDCNT.
QString AddressCount();

// Every address of the registry with the columns the comparison reads, in registration number
// and address number order, so that an attorney's first row is its lowest address number (no
// "?"). Columns LAWRGS, LAWNUM, LAWNAM, LAWST1, LAWST2, LAWCTY, LAWSTA, LAWZIP, LAWPHN, LAWEML,
// LAWACT.
QString RegistryAddresses();

}  // namespace RollStatements

}  // namespace zanto
