#include "BulkInserter.h"

#include <algorithm>

#include "AdminSession.h"

namespace zanto {

namespace {
// Qt names every marker of a statement and SQLite looks the names up one by one, so a few
// hundred values per statement write fastest.
constexpr int kMaxValuesPerStatement = 1000;
constexpr int kMaxRowsPerStatement = 500;
// A COPY's rows are sent in pieces of about 256 KiB as they are gathered; one COPY per this
// many rows keeps what waits in this process small.
constexpr int kRowsPerCopy = 20000;
}  // namespace

BulkInserter::BulkInserter(AdminSession& session, const QString& table, const QStringList& columns)
    : session_(session),
      table_(table),
      columns_(columns),
      copy_(session.canCopy()),
      rowsPerBatch_(copy_ ? kRowsPerCopy
                          : std::clamp(kMaxValuesPerStatement / std::max<int>(1, columns.size()), 1,
                                       kMaxRowsPerStatement)) {
    if (copy_)
        pendingRows_.reserve(rowsPerBatch_);
    else
        pending_.reserve(rowsPerBatch_ * columns_.size());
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
    if (copy_)
        pendingRows_.append(row);
    else
        pending_.append(row);
    if (++pendingCount_ == rowsPerBatch_)
        return flush();
    return true;
}

bool BulkInserter::flush() {
    if (pendingCount_ == 0)
        return true;
    QString failure;
    bool ok = false;
    if (copy_) {
        ok = session_.copyRows(table_, columns_, pendingRows_, &failure);
    } else {
        if (pendingCount_ == rowsPerBatch_ && fullStatement_.isEmpty())
            fullStatement_ = statementFor(rowsPerBatch_);
        ok = session_.exec(
            pendingCount_ == rowsPerBatch_ ? fullStatement_ : statementFor(pendingCount_), pending_,
            nullptr, &failure);
        if (!ok)
            failure = QStringLiteral("%1: %2").arg(table_, failure);
    }
    if (!ok) {
        error_ = failure;
        return false;
    }
    written_ += pendingCount_;
    pending_.clear();
    pendingRows_.clear();
    pendingCount_ = 0;
    return true;
}

bool BulkInserter::finish() {
    if (!error_.isEmpty())
        return false;
    return flush();
}

}  // namespace zanto
