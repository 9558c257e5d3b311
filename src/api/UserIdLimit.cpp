/*
 * Refuses a user id before a public method acts on it. accepts tests the length first and asks
 * StampGuard only about an id that fits, so one error at most is filled in and goes to raise or to
 * standard error.
 */
#include "UserIdLimit.h"

#include <cstdio>

#include "data/Database.h"
#include "data/Schema.h"
#include "data/StampGuard.h"

namespace zanto {

bool UserIdLimit::fits(const QString& userId, qint32* number, QString* text) {
    const int limit = Schema::userIdLength(Database::dialect());
    // An id of exactly limit characters still fits.
    if (userId.size() <= limit)
        return true;
    *number = kErrorNumber;
    *text = QStringLiteral(
                "The user id \"%1\" has %2 characters; the court database holds user ids "
                "of at most %3 characters.")
                .arg(userId)
                .arg(userId.size())
                .arg(limit);
    return false;
}

bool UserIdLimit::accepts(const QString& userId, bool heard, const Raise& raise) {
    qint32 number = 0;
    QString text;
    if (fits(userId, &number, &text) && StampGuard::accepts(userId, &number, &text))
        return true;
    if (heard)
        raise(number, text);
    else
        std::fprintf(stderr, "ZANTOAttorney: error %d: %s\n", number, qPrintable(text));
    return false;
}

}  // namespace zanto
