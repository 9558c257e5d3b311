/*
 * Builds the grouped count of records that refer to a registration number, and the text key that
 * tells one such group from another.
 */
#include "RegisPreview.h"

namespace zanto {

// Appointments store no name, so the last branch borrows LAWNAM from address 1.
QString PreviewStatement() {
    return QStringLiteral(
        "Select 'MASCRMATY' As RCDTYP, MASATR, MASATY, Count (*) As RCDCNT From LEXLIB.MASCRM "
        "Where MASATR=? Group By MASATR, MASATY Union Select 'MASCIVATY' As RCDTYP, MASATR, "
        "MASATY, Count (*) As RCDCNT From LEXLIB.MASCIV Where MASATR=? Group By MASATR, MASATY "
        "Union Select 'MASCRMSA' As RCDTYP, MASSAR As MASATR, MASSA As MASATY, Count (*) As "
        "RCDCNT From LEXLIB.MASCRM Where MASSAR=? Group By MASSAR, MASSA Union Select 'ATYDTA' "
        "As RCDTYP, ATYRGS As MASATR, LAWNAM As MASATY, Count (*) As RCDCNT From LEXLIB.ATYDTA "
        "Join LEXLIB.LAWADR On LAWRGS=ATYRGS And LAWNUM=1 Where ATYRGS=? Group By ATYRGS, LAWNAM");
}

// 123 with "DOE, JOHN" gives "123*DOE, JOHN".
QString GroupKey(const QVariant& Regis, const QString& Name) {
    return QString::number(Regis.toLongLong()) + QLatin1Char('*') + Name;
}

}  // namespace zanto
