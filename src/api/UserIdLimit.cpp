#include "UserIdLimit.h"

#include <cstdio>

#include "data/Database.h"
#include "data/Schema.h"

namespace zanto {

bool UserIdLimit::fits(const QString& userId, qint32* number, QString* text) {
    const int limit = Schema::userIdLength(Database::dialect());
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

void UserIdLimit::tellUnheard(qint32 number, const QString& text) {
    std::fprintf(stderr, "ZANTOAttorney: error %d: %s\n", number, qPrintable(text));
}

}  // namespace zanto
