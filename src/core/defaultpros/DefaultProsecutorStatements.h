#pragma once

#include <QString>

namespace zanto {

// The statements on the default prosecutors (DFTATYDTA): those of clsDefaultProsecutors and those
// of the default prosecutor editor. A default belongs to a criminal case type and an agency
// (agency 0: every agency of the type) and names an attorney address (registration number and
// address number). The editor's attorney pickers are AttorneyLookupStatements'. Stateless; no
// widgets.
namespace DefaultProsecutorStatements {

// clsDefaultProsecutors

// The defaults of a case type for an agency (two "?": case type, agency), the agency's own
// before the one of every agency. Columns DFTATYRGS, DFTATYAGN.
QString DefaultFor();

// Removes every default naming a registration number (one "?").
QString DeleteOfAttorney();

// Removes every default naming one address (two "?": registration number, address number).
QString DeleteOfAddress();

// Moves the defaults of one address to another (four "?": new registration number and address
// number, old registration number and address number).
QString RenumberAddress();

// Moves every default of a registration number to another (two "?": new number, old number).
QString RenumberAttorney();

// The defaults naming one address (two "?": registration number, address number).
QString OfAddress();

// The default prosecutor editor

// The editor's rows: the criminal case types but traffic infractions ('T') and juvenile types.
// Columns TYPCTP, TYPDSC.
QString CaseTypes();

// The agencies with a name, numbered by their record number. Columns AGNCOD, AGNLIT.
QString Agencies();

// The default of a case type and agency with the name of the attorney it names (empty when the
// address is gone) (two "?": case type, agency).
QString DefaultWithName();

// The default of a case type and agency (two "?": case type, agency).
QString FindDefault();

// Removes the default of a case type and agency (two "?": case type, agency).
QString DeleteDefault();

// Writes the default of a case type and agency on file (six "?": registration number, address
// number, change date, user, case type, agency).
QString UpdateDefault();

// A new default (the same six values in the same order).
QString InsertDefault();

}  // namespace DefaultProsecutorStatements

}  // namespace zanto
