#pragma once

#include <QString>

namespace zanto {

// What the attorney editor reads to show an address: the address row and the fixed lists of its
// pickers. Stateless; no widgets.
namespace AddressLoadStatements {

// One address (two "?": registration number, address number). The save checks with it whether
// the address is on file, and the deletion reads the address it removes.
QString Address();

// Every address of a registration number (one "?"); the editor shows the first row.
QString AttorneyAddresses();

// The record source of the state picker: the states of the United States, by code.
QString StateListSource();

// The record source of the electronic-service picker: the service types, by code.
QString ServiceTypeListSource();

}  // namespace AddressLoadStatements

}  // namespace zanto
