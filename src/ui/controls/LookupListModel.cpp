/*
 * Serves the stored captions, alignments and cell texts to a view as a flat, read-only table.
 * Columns are set before rows, because setting columns empties the rows. Each replacement is
 * wrapped in a model reset, so that attached views drop their old indexes and selection.
 */
#include "LookupListModel.h"

namespace zanto {

LookupListModel::LookupListModel(QObject* parent) : QAbstractTableModel(parent) {}

void LookupListModel::setColumns(const QStringList& captions,
                                 const QList<Qt::Alignment>& alignments) {
    beginResetModel();
    captions_ = captions;
    alignments_ = alignments;
    rows_.clear();
    endResetModel();
}

void LookupListModel::setRows(QVector<QStringList> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void LookupListModel::clear() {
    // An empty model skips the reset, which would make views rebuild for nothing.
    if (rows_.isEmpty())
        return;
    beginResetModel();
    rows_.clear();
    endResetModel();
}

// Cells have no children, so a valid parent has zero rows and zero columns.
int LookupListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int LookupListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(captions_.size());
}

QVariant LookupListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    if (role == Qt::DisplayRole) {
        const QStringList& row = rows_.at(index.row());
        // A row may hold fewer texts than there are captions; the rest show as empty.
        return index.column() < row.size() ? row.at(index.column()) : QString();
    }
    if (role == Qt::TextAlignmentRole) {
        const Qt::Alignment a =
            index.column() < alignments_.size() ? alignments_.at(index.column()) : Qt::AlignLeft;
        // The role is handed over as an int; a column without an alignment is left-aligned.
        return static_cast<int>(a | Qt::AlignVCenter);
    }
    return {};
}

QVariant LookupListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= captions_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return captions_.at(section);
    if (role == Qt::TextAlignmentRole) {
        const Qt::Alignment a =
            section < alignments_.size() ? alignments_.at(section) : Qt::AlignLeft;
        return static_cast<int>(a | Qt::AlignVCenter);
    }
    return {};
}

}  // namespace zanto
