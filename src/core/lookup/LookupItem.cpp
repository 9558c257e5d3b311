/*
 * Resolves names to positions through the shared column description and reads the row's values by
 * position. Unknown names and positions end in an invalid QVariant rather than an error.
 */
#include "LookupItem.h"

namespace zanto {

LookupItem::LookupItem(std::shared_ptr<const LookupColumns> columns, QVariantList values)
    : columns_(std::move(columns)), values_(std::move(values)) {}

QVariant LookupItem::value(const QString& name) const {
    if (!columns_)
        return {};
    // indexOf gives -1 for an unknown name, which the overload by column turns into an invalid
    // value.
    return value(columns_->indexOf(name));
}

QVariant LookupItem::value(int column) const {
    if (column < 0 || column >= values_.size())
        return {};
    return values_.at(column);
}

QString LookupItem::text(const QString& name) const {
    QString t = value(name).toString();
    qsizetype end = t.size();
    // Only blanks at the end go: " NS  " becomes " NS".
    while (end > 0 && t.at(end - 1) == QLatin1Char(' '))
        --end;
    t.truncate(end);
    return t;
}

QVariantMap LookupItem::toMap() const {
    QVariantMap map;
    if (!columns_)
        return map;
    // The row and the column description may differ in length, so the shorter one ends the loop.
    // When two columns share a name, the later insert replaces the earlier value.
    for (int c = 0; c < values_.size() && c < columns_->count(); ++c) {
        if (!columns_->fieldName(c).isEmpty())
            map.insert(columns_->fieldName(c), values_.at(c));
        map.insert(columns_->name(c), values_.at(c));
    }
    return map;
}

}  // namespace zanto
