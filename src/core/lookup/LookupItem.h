#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

#include "LookupColumns.h"

namespace zanto {

// One row of a lookup list, as the record source returned it: its fields are read by name (the
// field's name in the statement or its key item, any case) or by column index (from 0). An
// empty item stands for "no row"; every field of it is invalid.
class LookupItem {
public:
    LookupItem() = default;
    LookupItem(std::shared_ptr<const LookupColumns> columns, QVariantList values);

    bool isEmpty() const { return values_.isEmpty(); }
    int count() const { return static_cast<int>(values_.size()); }

    QVariant value(const QString& name) const;
    QVariant value(int column) const;
    QVariant operator[](const QString& name) const { return value(name); }
    QVariant operator[](int column) const { return value(column); }
    // The field as text, trailing blanks of fixed-width codes removed.
    QString text(const QString& name) const;

    const QVariantList& values() const { return values_; }
    // The fields by their names (key items and field names both).
    QVariantMap toMap() const;

private:
    std::shared_ptr<const LookupColumns> columns_;
    QVariantList values_;
};

}  // namespace zanto

Q_DECLARE_METATYPE(zanto::LookupItem)
