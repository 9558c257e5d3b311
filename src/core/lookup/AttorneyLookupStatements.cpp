/*
 * Supplies two fixed record sources whose markers follow LookupStatement's forms: '&TEXT%' in
 * quotes is bound as a prefix, a bare &TEXT after "=" as a whole number.
 */
#include "AttorneyLookupStatements.h"

namespace zanto::AttorneyLookupStatements {

QString ByNameSource() {
    return QStringLiteral(
        "Select LAWRGS,LAWNAM,LAWACT,LAWST1,LAWST2,LAWCTY,LAWSTA,LAWZIP From LEXLIB.LAWIDX Where "
        "LAWNAM Like '&TEXT%'  And LAWNUM = 1 Order By LAWNAM,LAWRGS");
}

QString ByRegisSource() {
    return QStringLiteral(
        "Select LAWRGS,LAWNAM,LAWACT,LAWST1,LAWST2,LAWCTY,LAWSTA,LAWZIP From LEXLIB.LAWADR Where "
        "LAWRGS= &TEXT  And LAWNUM = 1 Order By LAWRGS");
}

}  // namespace zanto::AttorneyLookupStatements
