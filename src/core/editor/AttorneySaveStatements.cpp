/*
 * Supplies the SQL texts for numbering and writing an address and for carrying a changed name to
 * the case tables.
 */
#include "AttorneySaveStatements.h"

namespace zanto::AttorneySaveStatements {

QString HighestAddressNumber() {
    // Max over no rows is null; IfNull turns it into 0, so a first address needs no special case.
    return QStringLiteral(
        "Select IfNull(Max(LAWNUM),0) As MAXLAWNUM From LEXLIB.LAWADR Where LAWRGS=?");
}

QString InsertAddress() {
    return QStringLiteral(
        "Insert Into LEXLIB.LAWADR (LAWST1, LAWST2, LAWCTY, LAWSTA, LAWZIP, LAWNAM, LAWPHN, "
        "LAWFAX, LAWCEL, LAWEML, LAWADT, LAWFRM, LAWFEN, LAWSSN, LAWFID, LAWACT, LAWSRV, "
        "LAWBNDYER,LAWBNDTYP,LAWBNDSEQ,LAWBNDLTP,LAWBNDLIT,LAWUDT, LAWUSR, LAWRGS, LAWNUM) "
        "Values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
}

QString UpdateAddress() {
    // The key columns stand only in the Where, last as in InsertAddress, so one value list fits
    // both.
    return QStringLiteral(
        "Update LEXLIB.LAWADR Set LAWST1=?, LAWST2=?, LAWCTY=?, LAWSTA=?, LAWZIP=?, LAWNAM=?, "
        "LAWPHN=?, LAWFAX=?, LAWCEL=?, LAWEML=?, LAWADT=?, LAWFRM=?, LAWFEN=?, LAWSSN=?, "
        "LAWFID=?, LAWACT=?, LAWSRV=?, LAWBNDYER=?,LAWBNDTYP=?,LAWBNDSEQ=?,LAWBNDLTP=?,"
        "LAWBNDLIT=?,LAWUDT=?, LAWUSR=? Where LAWRGS=? And LAWNUM=?");
}

QString RenameCivilAttorneyOfRecord() {
    return QStringLiteral("Update LEXLIB.MASCIV Set MASATR=?,MASATY=? Where MASATR=?");
}

QString RenameCriminalAttorneyOfRecord() {
    return QStringLiteral("Update LEXLIB.MASCRM Set MASATR=?,MASATY=? Where MASATR=?");
}

QString RenameProsecutor() {
    // MASCRM holds two attorney numbers, each with its own name column, so an attorney serving in
    // both roles needs this update as well as RenameCriminalAttorneyOfRecord.
    return QStringLiteral("Update LEXLIB.MASCRM Set MASSAR=?,MASSA=? Where MASSAR=?");
}

}  // namespace zanto::AttorneySaveStatements
