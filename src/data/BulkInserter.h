#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

namespace zanto {

// Writes many rows into one table fast: rows are gathered and sent as multi-row INSERTs with
// bound values (no value is ever written into the statement text). Used by the demo generator.
class BulkInserter {
public:
    BulkInserter(QSqlDatabase db, const QString& table, const QStringList& columns);
    ~BulkInserter();

    // Adds one row (values in column order); sends a full batch. False on a database error.
    bool add(const QVariantList& row);
    // Sends what is left. False on a database error.
    bool finish();
    QString error() const { return error_; }
    qint64 rowsWritten() const { return written_; }

private:
    bool flush();
    QString statementFor(int rows) const;

    QSqlDatabase db_;
    QString table_;
    QStringList columns_;
    int rowsPerStatement_;
    QVariantList pending_;
    int pendingRows_ = 0;
    std::unique_ptr<QSqlQuery> full_;
    QString error_;
    qint64 written_ = 0;
};

}  // namespace zanto
