#include "PreparedStatement.h"

#include <sql.h>
#include <sqlext.h>

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <algorithm>
#include <string>
#include <vector>

#include "BindValue.h"
#include "Database.h"
#include "PgConnection.h"
#include "SqliteStatement.h"
#include "SqliteStatementCache.h"

namespace zanto {

namespace {

// Rows held by a statement: the values of row r, column c at r * columns + c.
class HeldRows {
public:
    void reset(int columns) {
        columns_ = columns;
        rows_ = 0;
        values_.clear();
    }
    void append(QVariant value) { values_.append(std::move(value)); }
    void endRow() { ++rows_; }
    int rowCount() const { return rows_; }
    QVariant value(int row, int column) const {
        if (row < 0 || column < 0 || column >= columns_ || row >= rows_)
            return {};
        return values_.at(static_cast<qsizetype>(row) * columns_ + column);
    }
    void clear() {
        rows_ = 0;
        values_ = QList<QVariant>();
    }

private:
    int columns_ = 0;
    int rows_ = 0;
    QList<QVariant> values_;
};

// Through Qt SQL: ODBC.
class QtStatement final : public PreparedStatement {
public:
    explicit QtStatement(QSqlDatabase db) : query_(db) { query_.setForwardOnly(true); }

    bool prepare(const QString& text, Failure* failure) {
        if (query_.prepare(text))
            return true;
        *failure = failureOf(query_.lastError());
        return false;
    }

    // A read-only object's statement: each run is stopped by the driver at the time limit.
    void setTimeLimited(bool limited) { timeLimited_ = limited; }

    // Over ODBC the driver stops the statement after the time limit (whole seconds, at least
    // one). Qt's driver offers no such option; the prepared statement's handle takes it.
    void limitTime(int milliseconds) {
        const QVariant handle = query_.result() ? query_.result()->handle() : QVariant();
        // Qt's ODBC driver gives the statement handle as a void*.
        if (!handle.isValid() || handle.metaType() != QMetaType::fromType<void*>())
            return;
        SQLHANDLE statement = handle.value<void*>();
        if (!statement)
            return;
        const SQLULEN seconds = static_cast<SQLULEN>(std::max(1, (milliseconds + 999) / 1000));
        SQLSetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(seconds), 0);
    }

    bool exec(const QVariantList& values, Failure* failure) override {
        query_.finish();
        rows_.clear();
        if (timeLimited_)
            limitTime(Database::readOnlyTimeLimit());
        for (int i = 0; i < values.size(); ++i)
            query_.bindValue(i, bindableValue(values.at(i)));
        for (qsizetype i = values.size(); i < query_.boundValues().size(); ++i)
            query_.bindValue(static_cast<int>(i), QVariant());
        if (!query_.exec()) {
            *failure = failureOf(query_.lastError());
            return false;
        }
        select_ = query_.isSelect();
        affected_ = select_ ? 0 : query_.numRowsAffected();
        if (select_) {
            const QSqlRecord record = query_.record();
            if (columns_.isEmpty())
                for (int i = 0; i < record.count(); ++i)
                    columns_ << record.fieldName(i);
            rows_.reset(record.count());
            while (query_.next()) {
                for (int i = 0; i < record.count(); ++i)
                    rows_.append(query_.value(i));
                rows_.endRow();
            }
        }
        query_.finish();
        return true;
    }
    bool isSelect() const override { return select_; }
    int rowCount() const override { return rows_.rowCount(); }
    QVariant value(int row, int column) const override { return rows_.value(row, column); }
    QStringList columnNames() const override { return columns_; }
    int rowsAffected() const override { return affected_; }
    void clear() override { rows_.clear(); }

private:
    QSqlQuery query_;
    bool timeLimited_ = false;
    bool select_ = false;
    int affected_ = 0;
    QStringList columns_;
    HeldRows rows_;
};

}  // namespace

std::unique_ptr<PreparedStatement> PreparedStatement::prepare(const QString& text, Failure* failure,
                                                              For use) {
    if (Database::settings().backend == ConnectionSettings::Backend::PostgreSql) {
        PgConnection* postgres =
            use == For::Reading ? Database::postgresForReading() : Database::postgres();
        if (!postgres) {
            *failure = {-1, Database::openError()};
            return nullptr;
        }
        return postgres->prepare(text, failure);
    }
    if (Database::settings().backend == ConnectionSettings::Backend::Sqlite) {
        // A read-only object's statements run on the same connection, under SqliteLimitedRun.
        sqlite3* handle = Database::sqliteHandle();
        if (!handle) {
            *failure = {-1, Database::openError()};
            return nullptr;
        }
        return SqliteStatement::prepare(handle, text, failure);
    }
    QSqlDatabase db = use == For::Reading ? Database::readingConnection() : Database::connection();
    if (!db.isValid()) {
        *failure = {-1, Database::openError()};
        return nullptr;
    }
    auto statement = std::make_unique<QtStatement>(db);
    if (!statement->prepare(text, failure))
        return nullptr;
    statement->setTimeLimited(use == For::Reading);
    return statement;
}

void finalizeSqliteStatements() {
    SqliteStatementCache::finalizeAll();
}

}  // namespace zanto
