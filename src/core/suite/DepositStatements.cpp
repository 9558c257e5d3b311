/*
 * Supplies the SQL that finds the highest numbers in use and inserts a deposit. Values are bound
 * by position, so callers must keep to the order of the markers.
 */
#include "DepositStatements.h"

namespace zanto::DepositStatements {

// Max over no rows is NULL, which IfNull turns into 0.
QString HighestPaymentSequence() {
    return QStringLiteral(
        "Select IfNull(Max(PAYSEQ),0) As MAXSEQ From LEXLIB.PAYMNT Where PAYYER=? And PAYTYP=?");
}

QString HighestAccountSequence() {
    return QStringLiteral(
        "Select IfNull(Max(LAWBNDSEQ),0) As MAXSEQ From LEXLIB.LAWADR Where LAWBNDYER=? And "
        "LAWBNDTYP=?");
}

QString HighestPaymentNumber() {
    return QStringLiteral(
        "Select IfNull(Max(PAYNUM),0) As MAXNUM From LEXLIB.PAYMNT Where PAYYER=? And PAYTYP=? "
        "And PAYSEQ=? And PAYLTP=? And PAYLIT=?");
}

QString HighestReceiptNumber() {
    return QStringLiteral("Select IfNull(Max(PAYRNO),0) As MAXRNO From LEXLIB.PAYMNT");
}

// PAYTRN and PAYRDT are literals, so thirteen columns take eleven bound values.
QString InsertDeposit() {
    return QStringLiteral(
        "Insert Into LEXLIB.PAYMNT (PAYYER,PAYTYP,PAYSEQ,PAYLTP,PAYLIT,PAYTRN,PAYNUM,PAYPDT,"
        "PAYRNO,PAYTOT,PAYNAM,PAYRDT,PAYUSR) Values(?,?,?,?,?,'B',?,?,?,?,?,0,?)");
}

}  // namespace zanto::DepositStatements
