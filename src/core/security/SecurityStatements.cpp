/*
 * Supplies the select of one user's ARYSEC row, all columns.
 */
#include "SecurityStatements.h"

namespace zanto::SecurityStatements {

QString UserRights() {
    return QStringLiteral("Select * From LEXLIB.ARYSEC Where SECUSR=?");
}

}  // namespace zanto::SecurityStatements
