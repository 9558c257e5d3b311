/*
 * Supplies the SQL texts over PAYMNT and LAWADR for a pay-down account's balance, latest deposit
 * and number of holders, and for picking a payor.
 */
#include "PayDownStatements.h"

namespace zanto::PayDownStatements {

QString Balance() {
    return QStringLiteral(
        "Select Sum(PAYTOT) As PAYTOT From LEXLIB.PAYMNT Where PAYYER=? And PAYTYP=? And "
        "PAYSEQ=? And PAYLTP=? And PAYLIT=? And PAYTRN='B' And PAYRDT=0");
}

QString LatestDeposit() {
    // Not Exists drops a row once the same account and transaction has a higher PAYNUM: of open
    // deposits 1, 2 and 3, only 3 remains.
    return QStringLiteral(
        "Select PAYNAM,PAYPDT,PAYTOT,PAYRNO From LEXLIB.PAYMNT As P1 Where PAYYER=? And "
        "PAYTYP=? And PAYSEQ=? And PAYLTP=? And PAYLIT=? And PAYTRN='B' And PAYRDT=0 And Not "
        "Exists(Select * From LEXLIB.PAYMNT As P2 Where P2.PAYYER=P1.PAYYER And "
        "P2.PAYTYP=P1.PAYTYP And P2.PAYSEQ=P1.PAYSEQ And P2.PAYLTP=P1.PAYLTP And "
        "P2.PAYLIT=P1.PAYLIT And P2.PAYTRN=P1.PAYTRN And P2.PAYNUM>P1.PAYNUM)");
}

QString BondAccountHolders() {
    // Distinct counts an attorney with several addresses on the account once.
    return QStringLiteral(
        "Select IfNull (Count (*) , 0) As RCDCNT From (Select Distinct LAWRGS From "
        "LEXLIB.LAWADR Where LAWBNDYER=? And LAWBNDTYP=? And LAWBNDSEQ=? And LAWBNDLTP=? And "
        "LAWBNDLIT=?) As LAWBND");
}

QString PayorLookupSource() {
    // Digits keeps leading zeros, so the Substr positions hold: 20240315 gives 03, 15 and 2024,
    // shown as 03/15/2024.
    return QStringLiteral(
        "Select PAYYER,PAYTYP,PAYSEQ,PAYLTP,PAYLIT,PAYTRN,PAYNUM, Substr(Digits (PAYPDT),5,2) "
        "Concat '/' Concat Substr(Digits (PAYPDT) , 7, 2) Concat '/' Concat Substr(Digits "
        "(PAYPDT),1,4) As PAYPDT,PAYRNO,'$' Concat Char(Decimal(PAYTOT,9,2)) As PAYTOT,PAYNAM "
        "From LEXLIB.PAYMNT Where PAYNAM Like '&TEXT%' And PAYTYP='NS' And PAYLTP='P ' And "
        "PAYLIT=1 And PAYTRN='B' And PAYRDT=0");
}

}  // namespace zanto::PayDownStatements
