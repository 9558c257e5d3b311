#pragma once

#include <QString>
#include <QVariant>
#include <string>

namespace zanto {

// Text values are never null for the court's statements: Qt binds a null QString as NULL, which
// makes "(?='' Or X=?)" match nothing and breaks NOT NULL columns, so it is bound as the empty
// text it stands for.
inline QVariant bindableValue(const QVariant& value) {
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return QVariant(QString(QLatin1String("")));
    return value;
}

// The value a QVariant holds, read in place (the caller has checked its type).
template <typename T>
const T& heldValue(const QVariant& value) {
    return *static_cast<const T*>(value.constData());
}

// A text in UTF-8 into out, whose room is reused from run to run. ASCII, the court's usual text,
// is narrowed in place; anything else is converted once by Qt. A null text gives the empty one.
inline void utf8Into(const QString& text, std::string* out) {
    const qsizetype size = text.size();
    const ushort* from = text.utf16();
    out->resize(static_cast<size_t>(size));
    char* to = out->data();
    for (qsizetype i = 0; i < size; ++i) {
        if (from[i] >= 0x80) {
            const QByteArray utf8 = text.toUtf8();
            out->assign(utf8.constData(), static_cast<size_t>(utf8.size()));
            return;
        }
        to[i] = static_cast<char>(from[i]);
    }
}

}  // namespace zanto
