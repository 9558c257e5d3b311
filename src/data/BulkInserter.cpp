#include "BulkInserter.h"

#include <QSqlError>
#include <algorithm>

#include "BindValue.h"
#include "DatabaseFailure.h"

namespace zanto {

namespace {
// Qt names every marker of a statement and SQLite looks the names up one by one, so a few
// hundred values per statement write fastest.
constexpr int kMaxValuesPerStatement = 1000;
constexpr int kMaxRowsPerStatement = 500;
}  // namespace

BulkInserter::BulkInserter(QSqlDatabase db, const QString& table, const QStringList& columns)
    : db_(db),
      table_(table),
      columns_(columns),
      rowsPerStatement_(std::clamp(kMaxValuesPerStatement / std::max<int>(1, columns.size()), 1,
                                   kMaxRowsPerStatement)) {
    pending_.reserve(rowsPerStatement_ * columns_.size());
}

BulkInserter::~BulkInserter() = default;

QString BulkInserter::statementFor(int rows) const {
    QString row = QStringLiteral("(");
    for (int c = 0; c < columns_.size(); ++c)
        row += c == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    row += QLatin1Char(')');
    QStringList values;
    values.reserve(rows);
    for (int r = 0; r < rows; ++r)
        values << row;
    return QStringLiteral("INSERT INTO LEXLIB.%1 (%2) VALUES %3")
        .arg(table_, columns_.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
}

bool BulkInserter::add(const QVariantList& row) {
    if (!error_.isEmpty())
        return false;
    if (row.size() != columns_.size()) {
        error_ = QStringLiteral("%1: a row of %2 values for %3 columns")
                     .arg(table_)
                     .arg(row.size())
                     .arg(columns_.size());
        return false;
    }
    pending_.append(row);
    if (++pendingRows_ == rowsPerStatement_)
        return flush();
    return true;
}

bool BulkInserter::flush() {
    if (pendingRows_ == 0)
        return true;
    QSqlQuery partial(db_);
    QSqlQuery* q = &partial;
    if (pendingRows_ == rowsPerStatement_) {
        if (!full_) {
            full_ = std::make_unique<QSqlQuery>(db_);
            if (!full_->prepare(statementFor(rowsPerStatement_))) {
                error_ = failureOf(full_->lastError()).text;
                return false;
            }
        }
        q = full_.get();
    } else if (!partial.prepare(statementFor(pendingRows_))) {
        error_ = failureOf(partial.lastError()).text;
        return false;
    }
    for (int i = 0; i < pending_.size(); ++i)
        q->bindValue(i, bindableValue(pending_.at(i)));
    if (!q->exec()) {
        error_ = QStringLiteral("%1: %2").arg(table_, failureOf(q->lastError()).text);
        return false;
    }
    written_ += pendingRows_;
    pending_.clear();
    pendingRows_ = 0;
    return true;
}

bool BulkInserter::finish() {
    if (!error_.isEmpty())
        return false;
    return flush();
}

}  // namespace zanto
