#include "AttorneyImportStatements.h"

namespace zanto::AttorneyImportStatements {

QString AttorneyExists() {
    return QStringLiteral("Select LAWRGS From LEXLIB.LAWADR Where LAWRGS=?");
}

QString InsertAttorney() {
    return QStringLiteral(
        "Insert Into LEXLIB.LAWADR (LAWST1,LAWST2,LAWCTY,LAWSTA,LAWZIP,LAWNAM,LAWPHN,LAWFAX,"
        "LAWCEL,LAWEML,LAWADT,LAWFRM,LAWFEN,LAWSSN,LAWFID,LAWACT,LAWSRV,LAWUDT,LAWUSR,LAWRGS,"
        "LAWNUM) Values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
}

}  // namespace zanto::AttorneyImportStatements
