#pragma once

#include <QString>
#include <QStringView>

namespace zanto {

// Whether a text is valid Unicode as every engine and driver reads it alike. A lone UTF-16
// surrogate (half of a pair, which a paste can carry and no key types) is not: Qt writes it to
// UTF-8 as U+FFFD, while PostgreSQL's ODBC driver joins it with the character after it, so a
// closing quote behind it disappears. Non-characters (U+FFFE, U+FFFF and the like of every
// plane, U+FDD0 to U+FDEF) are not text either.
namespace UnicodeText {

// The index of the first code unit that does not belong to valid text, -1 when all do.
qsizetype firstInvalid(QStringView text);

inline bool isValid(QStringView text) {
    return firstInvalid(text) < 0;
}

// The code unit or character at `at` as "U+D800", to name it in a message without writing it.
QString codeAt(QStringView text, qsizetype at);

}  // namespace UnicodeText

}  // namespace zanto
