/*
 * Pairs each list column's field name with its key item in two lists of equal length, so one index
 * serves both. The constructor fills them and the other methods only look things up.
 */
#include "LookupColumns.h"

namespace zanto {

LookupColumns::LookupColumns(const QStringList& selectNames, const QStringList& keyItems,
                             int cols) {
    // The select list decides the count when it is known, so surplus key items are dropped and
    // missing ones stay empty.
    qsizetype n = selectNames.isEmpty() ? keyItems.size() : selectNames.size();
    if (cols > 0 && cols < n)
        n = cols;
    for (qsizetype c = 0; c < n; ++c) {
        const QString key = c < keyItems.size() ? keyItems.at(c) : QString();
        const QString field = c < selectNames.size() ? selectNames.at(c) : QString();
        // An expression without a name falls back to its key item; with neither, the field name
        // stays empty.
        fields_ << (field.isEmpty() ? key : field);
        keys_ << key;
    }
}

QString LookupColumns::fieldName(int column) const {
    return column >= 0 && column < fields_.size() ? fields_.at(column) : QString();
}

QString LookupColumns::name(int column) const {
    if (column < 0 || column >= keys_.size())
        return {};
    return keys_.at(column).isEmpty() ? fields_.at(column) : keys_.at(column);
}

int LookupColumns::indexOf(const QString& name) const {
    if (name.isEmpty())
        return -1;
    // All key items are tried before any field name, so a key item on column 3 wins over a field
    // of the same name on column 0.
    for (qsizetype c = 0; c < keys_.size(); ++c)
        if (keys_.at(c).compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(c);
    for (qsizetype c = 0; c < fields_.size(); ++c)
        if (fields_.at(c).compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(c);
    return -1;
}

}  // namespace zanto
