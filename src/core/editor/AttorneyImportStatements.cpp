/*
 * Supplies the lookup and insert for registering an attorney by name alone, with the values to
 * bind.
 */
#include "AttorneyImportStatements.h"

#include <QDate>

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

QVariantList InsertAttorneyValues(const QString& userId, qint32 regis, const QString& name) {
    const QString empty;
    // The 21 values match InsertAttorney's columns by position, the name sixth and the change date
    // eighteenth, so a column added there needs its value at the same place here.
    return {
        empty,  empty, empty, empty, 0, name,
        0,      0,     0,     empty, 0, empty,
        0,      0,     empty, empty, 0, QDate::currentDate().toString(QStringLiteral("MMddyyyy")),
        userId, regis, 1};
}

}  // namespace zanto::AttorneyImportStatements
