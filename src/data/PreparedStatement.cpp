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
#include "UnicodeText.h"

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

// A driver may read text that is not valid Unicode otherwise than this program does (PostgreSQL's
// ODBC driver joins a lone surrogate with the character after it, so a closing quote behind it
// disappears and what the program read as a text runs as statements): a statement or value
// holding such text is refused before the driver sees it (SQLSTATE 22021, a character not in
// the repertoire).
bool refusedAsText(QStringView text, const char* what, DatabaseFailure* failure) {
    const qsizetype bad = UnicodeText::firstInvalid(text);
    if (bad < 0)
        return false;
    *failure = {22021, QStringLiteral("%1 holds %2, which is not a character; nothing was run.")
                           .arg(QLatin1String(what), UnicodeText::codeAt(text, bad))};
    return true;
}

// What a value held in this process takes, about.
size_t heldSize(const QVariant& value) {
    size_t size = sizeof(QVariant);
    if (value.typeId() == QMetaType::QString)
        size += static_cast<size_t>(static_cast<const QString*>(value.constData())->size()) * 2;
    else if (value.typeId() == QMetaType::QByteArray)
        size += static_cast<size_t>(static_cast<const QByteArray*>(value.constData())->size());
    return size;
}

// Through Qt SQL: ODBC.
class QtStatement final : public PreparedStatement {
public:
    explicit QtStatement(QSqlDatabase db) : query_(db) { query_.setForwardOnly(true); }

    bool prepare(const QString& text, Failure* failure) {
        if (refusedAsText(text, "The statement", failure))
            return false;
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

    // The failure of the last run, with the SQLSTATE the driver gave (Qt's driver keeps only
    // the native number, which PostgreSQL's driver leaves at 1 for every error).
    Failure lastFailure() const {
        Failure failure = failureOf(query_.lastError());
        const QVariant handle = query_.result() ? query_.result()->handle() : QVariant();
        if (!handle.isValid() || handle.metaType() != QMetaType::fromType<void*>() ||
            !handle.value<void*>() || failure.text.contains(QLatin1String("(SQLSTATE ")))
            return failure;
        SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (SQLGetDiagRec(SQL_HANDLE_STMT, handle.value<void*>(), 1, state, &native, nullptr, 0,
                          &length) != SQL_NO_DATA &&
            state[0] != 0)
            failure.text += QStringLiteral(" (SQLSTATE %1)")
                                .arg(QString::fromLatin1(reinterpret_cast<const char*>(state)));
        return failure;
    }

    bool exec(const QVariantList& values, Failure* failure) override {
        query_.finish();
        rows_.clear();
        if (timeLimited_)
            limitTime(Database::readOnlyTimeLimit());
        for (const QVariant& v : values)
            if (v.typeId() == QMetaType::QString &&
                refusedAsText(*static_cast<const QString*>(v.constData()), "A value", failure))
                return false;
        for (int i = 0; i < values.size(); ++i)
            query_.bindValue(i, bindableValue(values.at(i)));
        for (qsizetype i = values.size(); i < query_.boundValues().size(); ++i)
            query_.bindValue(static_cast<int>(i), QVariant());
        if (!query_.exec()) {
            *failure = lastFailure();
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
            size_t held = 0;
            while (query_.next()) {
                for (int i = 0; i < record.count(); ++i) {
                    QVariant value = query_.value(i);
                    held += heldSize(value);
                    rows_.append(std::move(value));
                }
                rows_.endRow();
                if (heldLimit_ > 0 && held > heldLimit_) {
                    // The driver reads the rows in blocks as they are asked for (for a read-only
                    // run on PostgreSQL a hundred at a time): no more are asked for.
                    rows_.clear();
                    query_.finish();
                    *failure = {kHeldLimitNumber,
                                QStringLiteral("The result is larger than may be held.")};
                    return false;
                }
            }
            // A driver that reads the rows through a cursor meets a failure (the time limit) while
            // they are read: the rows so far are not the result.
            if (query_.lastError().isValid()) {
                *failure = lastFailure();
                rows_.clear();
                query_.finish();
                return false;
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
    void setHeldLimit(size_t bytes) override { heldLimit_ = bytes; }

private:
    QSqlQuery query_;
    size_t heldLimit_ = 0;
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
