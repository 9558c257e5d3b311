/*
 * Turns a Qt SQL error into a number, -1 when the native code does not parse as an integer, and a
 * text that ends in a fixed sentence rather than empty.
 */
#include "DatabaseFailure.h"

#include <QSqlError>

namespace zanto {

DatabaseFailure failureOf(const QSqlError& e) {
    DatabaseFailure f;
    bool numeric = false;
    f.number = e.nativeErrorCode().toInt(&numeric);
    if (!numeric)
        f.number = -1;
    f.text = e.databaseText().trimmed();
    if (f.text.isEmpty())
        f.text = e.driverText().trimmed();
    if (f.text.isEmpty())
        f.text = QStringLiteral("The statement failed.");
    if (!numeric && !e.nativeErrorCode().isEmpty())
        f.text += QStringLiteral(" (SQLSTATE %1)").arg(e.nativeErrorCode());
    return f;
}

}  // namespace zanto
