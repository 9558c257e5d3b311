#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>

#include "Dialect.h"

namespace zanto {

class PgConnection;

// The session of the administration commands (db init, db demo, db check) and the test set-up:
// libpq on PostgreSQL, Qt SQL on SQLite and ODBC. Statements take "?" markers, bound in order.
class AdminSession {
public:
    virtual ~AdminSession() = default;
    virtual Dialect dialect() const = 0;
    // Runs one statement; a select's rows (values as QVariants: text as QString, integers as
    // qint64, decimals as double or QString, NULL as a null QVariant) go to *rows when given.
    // False with the engine's message in *error.
    virtual bool exec(const QString& text, const QVariantList& values = {},
                      QList<QVariantList>* rows = nullptr, QString* error = nullptr) = 0;
    // Rows changed by the last exec.
    virtual qint64 rowsAffected() const = 0;
    virtual bool begin(QString* error) = 0;
    virtual bool commit(QString* error) = 0;
    virtual void rollback() = 0;

    // Whether copyRows streams rows to the engine (PostgreSQL's COPY); elsewhere rows go as
    // INSERTs with bound values.
    virtual bool canCopy() const { return false; }
    // Writes rows (values in the order of columns) into LEXLIB.table in one stream. table and
    // columns are the schema's own names; the values travel as data, never as statement text.
    virtual bool copyRows(const QString& table, const QStringList& columns,
                          const QList<QVariantList>& rows, QString* error);

    // A session on an open Qt SQL connection (SQLite, ODBC).
    static std::unique_ptr<AdminSession> onQt(QSqlDatabase db, Dialect dialect);
    // A session on an open libpq connection (not owned), which sends its statements unnamed
    // from then on (PgConnection::sendStatementsUnnamed).
    static std::unique_ptr<AdminSession> onPostgres(PgConnection* connection);
    // The same on a connection the session owns and closes.
    static std::unique_ptr<AdminSession> onPostgres(std::unique_ptr<PgConnection> connection);
    // The session of the configured database (Database::settings()), opened as Database opens
    // it; nullptr with the reason in *error. On PostgreSQL it is a connection of its own beside
    // the service's, so what it writes is committed on its own and it outlives the service's
    // session; elsewhere it runs on the service's Qt SQL connection (Database::connection()).
    static std::unique_ptr<AdminSession> forDatabase(QString* error);
};

}  // namespace zanto
