/*
 * Supplies fixed SQL text over LEXLIB.LAWADR, one statement counting its rows and one listing
 * them, with no values to bind.
 */
#include "RollStatements.h"

namespace zanto::RollStatements {

QString AddressCount() {
    return QStringLiteral("Select IfNull(Count(*),0) As RCDCNT From LEXLIB.LAWADR");
}

QString RegistryAddresses() {
    return QStringLiteral(
        "Select LAWRGS,LAWNUM,LAWNAM,LAWST1,LAWST2,LAWCTY,LAWSTA,LAWZIP,LAWPHN,LAWEML,LAWACT "
        "From LEXLIB.LAWADR Order By LAWRGS,LAWNUM");
}

}  // namespace zanto::RollStatements
