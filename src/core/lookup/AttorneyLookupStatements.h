#pragma once

#include <QString>

namespace zanto {

// The record sources of the attorney pickers (the registration number change's and the default
// prosecutor editor's): address 1 of each attorney, with registration number, name, active flag
// and address. "&TEXT" is the text typed, bound by the lookup. Stateless; no widgets.
namespace AttorneyLookupStatements {

// The attorneys whose name begins with the text typed, by name and registration number (the
// name view LAWIDX).
QString ByNameSource();

// The attorney with the registration number typed.
QString ByRegisSource();

}  // namespace AttorneyLookupStatements

}  // namespace zanto
