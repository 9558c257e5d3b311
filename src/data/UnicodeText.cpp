/*
 * Walks a text one UTF-16 unit at a time, joining surrogate pairs, and gives the index of the
 * first lone surrogate or non-character; codeAt then names what stands at such an index.
 */
#include "UnicodeText.h"

namespace zanto::UnicodeText {

namespace {

bool isNonCharacter(char32_t code) {
    // The mask drops the plane and the lowest bit, so one comparison catches the last two codes of
    // every plane: 0x1FFFE and 0x1FFFF both give 0xFFFE.
    return (code & 0xFFFE) == 0xFFFE || (code >= 0xFDD0 && code <= 0xFDEF);
}

}  // namespace

qsizetype firstInvalid(QStringView text) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0xD800)
            continue;
        char32_t code = u;
        if (QChar::isHighSurrogate(u)) {
            if (i + 1 >= n || !QChar::isLowSurrogate(text[i + 1].unicode()))
                return i;
            code = QChar::surrogateToUcs4(u, text[i + 1].unicode());
            if (isNonCharacter(code))
                return i;
            ++i;
            continue;
        }
        if (QChar::isLowSurrogate(u) || isNonCharacter(code))
            return i;
    }
    return -1;
}

QString codeAt(QStringView text, qsizetype at) {
    char32_t code = text[at].unicode();
    if (QChar::isHighSurrogate(text[at].unicode()) && at + 1 < text.size() &&
        QChar::isLowSurrogate(text[at + 1].unicode()))
        code = QChar::surrogateToUcs4(text[at].unicode(), text[at + 1].unicode());
    return QStringLiteral("U+%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper();
}

}  // namespace zanto::UnicodeText
