#pragma once

#include <QString>
#include <QVariant>

namespace zanto {

// Text values are never null for the court's statements: Qt binds a null QString as NULL, which
// makes "(?='' Or X=?)" match nothing and breaks NOT NULL columns, so it is bound as the empty
// text it stands for.
inline QVariant bindableValue(const QVariant& value) {
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return QVariant(QString(QLatin1String("")));
    return value;
}

}  // namespace zanto
