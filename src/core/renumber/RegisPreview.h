#pragma once

#include <QString>
#include <QVariant>

namespace zanto {

// What the registration number change reads before anything is changed: per kind of reference
// and per attorney name stored with the records, how many records refer to a registration
// number.

// The four-branch count (criminal attorney of record, civil attorney of record, criminal
// prosecutor, appointments with the registry name of address 1), one "?" per branch, each the
// old registration number. Columns: RCDTYP, MASATR, MASATY, RCDCNT.
QString PreviewStatement();

// The key of a group of records: registration number, "*", the stored name.
QString GroupKey(const QVariant& Regis, const QString& Name);

}  // namespace zanto
