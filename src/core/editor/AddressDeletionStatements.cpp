/*
 * Counts the records that use a registration number and deletes single addresses.
 */
#include "AddressDeletionStatements.h"

namespace zanto::AddressDeletionStatements {

QString UseCount() {
    // The Or counts a criminal case once even when both columns hold the number.
    return QStringLiteral(
        "Select Count(*) As USECOUNT From LEXLIB.MASCRM Where MASATR=? Or MASSAR=? "
        "Union All Select Count(*) As USECOUNT From LEXLIB.MASCIV Where MASATR=? "
        "Union All Select Count(*) As USECOUNT From LEXLIB.ATYDTA Where ATYRGS=?");
}

QString DeleteAddress() {
    return QStringLiteral("Delete From LEXLIB.LAWADR Where LAWRGS=? And LAWNUM=?");
}

}  // namespace zanto::AddressDeletionStatements
