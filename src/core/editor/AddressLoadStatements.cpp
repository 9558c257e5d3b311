/*
 * Supplies fixed Select texts: the address reads take bound keys, the picker sources run without
 * values.
 */
#include "AddressLoadStatements.h"

namespace zanto::AddressLoadStatements {

QString Address() {
    return QStringLiteral("Select * From LEXLIB.LAWADR Where LAWRGS=? And LAWNUM=?");
}

QString AttorneyAddresses() {
    return QStringLiteral("Select * From LEXLIB.LAWADR Where LAWRGS=?");
}

QString StateListSource() {
    // STACTR='US' keeps the codes of other countries out of the list.
    return QStringLiteral(
        "Select STACOD,STADSC From LEXLIB.ARYSTA Where STACTR='US' Order By STACOD");
}

QString ServiceTypeListSource() {
    return QStringLiteral("Select SVCTYPCOD,SVCTYPWRD From LEXLIB.ARYSVCTYP Order By SVCTYPCOD");
}

}  // namespace zanto::AddressLoadStatements
