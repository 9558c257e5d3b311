/*
 * Declares a table model whose cells are plain strings, replaced as a whole rather than cell by
 * cell, with direct read access for code that measures the texts.
 */
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVector>

namespace zanto {

// The rows of a lookup list as shown: one text per cell, column captions and alignments.
class LookupListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit LookupListModel(QObject* parent = nullptr);

    void setColumns(const QStringList& captions, const QList<Qt::Alignment>& alignments);
    void setRows(QVector<QStringList> rows);
    void clear();

    // No range check: row must be from 0 to rowCount() - 1, and the reference lasts only until the
    // rows are replaced or cleared.
    const QStringList& rowText(int row) const { return rows_.at(row); }
    const QStringList& captions() const { return captions_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QStringList captions_;
    QList<Qt::Alignment> alignments_;
    QVector<QStringList> rows_;
};

}  // namespace zanto
