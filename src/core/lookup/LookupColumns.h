#pragma once

#include <QString>
#include <QStringList>

namespace zanto {

// The columns of a lookup list. Column c is read from the result by the name of the field the
// record source selects there (its "As" name or the column itself) and answers to that name and
// to its key item (the c-th entry of keyitems), both compared without regard to case, key
// items first. When the select list cannot be read (Select *), the key items are the field
// names. Columns count from 0.
class LookupColumns {
public:
    LookupColumns() = default;
    // cols > 0 keeps only the first cols columns.
    LookupColumns(const QStringList& selectNames, const QStringList& keyItems, int cols = 0);

    int count() const { return static_cast<int>(fields_.size()); }
    // The name the column is read by; empty when it cannot be read.
    QString fieldName(int column) const;
    // The key item of the column, or its field name when no key item is given.
    QString name(int column) const;
    // The column that answers to a name: -1 when none.
    int indexOf(const QString& name) const;

private:
    QStringList fields_;
    QStringList keys_;
};

}  // namespace zanto
