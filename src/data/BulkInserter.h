#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace zanto {

class AdminSession;

// Writes many rows into one table fast, on the administration session: on PostgreSQL the rows
// stream in through COPY, elsewhere they are gathered and sent as multi-row INSERTs with bound
// values. No value is ever written into a statement's text. Used by the demo generator.
class BulkInserter {
public:
    BulkInserter(AdminSession& session, const QString& table, const QStringList& columns);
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

    AdminSession& session_;
    QString table_;
    QStringList columns_;
    bool copy_;
    int rowsPerBatch_;
    // INSERTs: the values of the rows gathered, in order; COPY: the rows themselves.
    QVariantList pending_;
    QList<QVariantList> pendingRows_;
    int pendingCount_ = 0;
    QString fullStatement_;
    QString error_;
    qint64 written_ = 0;
};

}  // namespace zanto
