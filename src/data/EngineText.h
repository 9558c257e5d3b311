#pragma once

#include <QString>
#include <cstring>

namespace zanto {

// A text as the engine holds it (UTF-8) made into a QString. The court's text is nearly all
// ASCII, which is widened as it stands; anything else is decoded as UTF-8.
inline QString stringFromEngine(const char* utf8, qsizetype size) {
    qsizetype i = 0;
    // Eight bytes at a time: no byte of ASCII has its top bit set.
    for (; i + 8 <= size; i += 8) {
        quint64 chunk;
        std::memcpy(&chunk, utf8 + i, sizeof chunk);
        if (chunk & 0x8080808080808080ULL)
            return QString::fromUtf8(utf8, size);
    }
    for (; i < size; ++i)
        if (static_cast<unsigned char>(utf8[i]) >= 0x80)
            return QString::fromUtf8(utf8, size);
    return QString::fromLatin1(utf8, size);
}

}  // namespace zanto
