/*
 * Supplies the SQL texts for the rows of DFTATYDTA, with "?" markers bound by position. Some
 * statements find rows by the attorney they name (DFTATYRGS, DFTATYNUM), the others by what the
 * default is for (DFTATYTYP, DFTATYAGN). UpdateDefault and InsertDefault share one value order, so
 * the same list serves either once FindDefault has shown whether a row exists.
 */
#include "DefaultProsecutorStatements.h"

namespace zanto::DefaultProsecutorStatements {

QString DefaultFor() {
    // Descending order decides which default wins: for agency 12 the row of 12 comes before the
    // row of 0.
    return QStringLiteral(
        "Select DFTATYRGS,DFTATYAGN From LEXLIB.DFTATYDTA Where DFTATYTYP=? And (DFTATYAGN=? Or "
        "DFTATYAGN=0) Order By DFTATYAGN Desc");
}

QString DeleteOfAttorney() {
    return QStringLiteral("Delete From LEXLIB.DFTATYDTA Where DFTATYRGS=?");
}

QString DeleteOfAddress() {
    return QStringLiteral("Delete From LEXLIB.DFTATYDTA Where DFTATYRGS=? And DFTATYNUM=?");
}

QString RenumberAddress() {
    // The new key binds before the old one; swapped pairs would move rows the wrong way.
    return QStringLiteral(
        "Update LEXLIB.DFTATYDTA Set DFTATYRGS=?,DFTATYNUM=? Where DFTATYRGS=? And DFTATYNUM=?");
}

QString RenumberAttorney() {
    return QStringLiteral("Update LEXLIB.DFTATYDTA Set DFTATYRGS=? Where DFTATYRGS=?");
}

QString OfAddress() {
    return QStringLiteral("Select * From LEXLIB.DFTATYDTA Where DFTATYRGS=? And DFTATYNUM=?");
}

QString CaseTypes() {
    // 'T' is left out as a whole code, J by first letter, so 'TX' would stay and 'JX' would not.
    return QStringLiteral(
        "Select TYPCTP,TYPDSC From LEXLIB.ARYTYP Where TYPCRM='Y' And TYPCTP<>'T' And "
        "Substr(TYPCTP,1,1)<>'J' Order By TYPCTP");
}

QString Agencies() {
    // A name of blanks is no name on any engine (DB2's blank-padded comparison made "AGNLIT>''"
    // say so there only).
    return QStringLiteral(
        "Select RRN(LEXLIB.ARYAGN) As AGNCOD,AGNLIT From LEXLIB.ARYAGN Where Trim(AGNLIT)>'' "
        "Order By RRN(LEXLIB.ARYAGN)");
}

QString DefaultWithName() {
    // The Left Join keeps a default whose address is gone.
    return QStringLiteral(
        "Select D.*,IfNull(L.LAWNAM,'') As LAWNAM From LEXLIB.DFTATYDTA As D Left Join "
        "LEXLIB.LAWADR As L On L.LAWRGS=D.DFTATYRGS And L.LAWNUM=D.DFTATYNUM Where "
        "DFTATYTYP=? And DFTATYAGN=?");
}

QString FindDefault() {
    return QStringLiteral("Select * From LEXLIB.DFTATYDTA Where DFTATYTYP=? And DFTATYAGN=?");
}

QString DeleteDefault() {
    return QStringLiteral("Delete From LEXLIB.DFTATYDTA Where DFTATYTYP=? And DFTATYAGN=?");
}

QString UpdateDefault() {
    return QStringLiteral(
        "Update LEXLIB.DFTATYDTA Set DFTATYRGS=?,DFTATYNUM=?,DFTATYUDT=?,DFTATYUSR=? Where "
        "DFTATYTYP=? And DFTATYAGN=?");
}

QString InsertDefault() {
    return QStringLiteral(
        "Insert Into LEXLIB.DFTATYDTA (DFTATYRGS,DFTATYNUM,DFTATYUDT,DFTATYUSR,DFTATYTYP,"
        "DFTATYAGN) Values(?,?,?,?,?,?)");
}

}  // namespace zanto::DefaultProsecutorStatements
