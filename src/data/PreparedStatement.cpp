#include "PreparedStatement.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <QSet>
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
#include "SqliteEngine.h"

namespace zanto {

namespace {

// Rows held by a statement: the values of row r, column c at r * columns + c.
class HeldRows {
public:
    void reset(int columns) {
        columns_ = columns;
        values_.clear();
    }
    void append(QVariant value) { values_.append(std::move(value)); }
    int rowCount() const { return columns_ > 0 ? static_cast<int>(values_.size() / columns_) : 0; }
    QVariant value(int row, int column) const {
        if (row < 0 || column < 0 || column >= columns_ || row >= rowCount())
            return {};
        return values_.at(static_cast<qsizetype>(row) * columns_ + column);
    }
    void clear() { values_ = QList<QVariant>(); }

private:
    int columns_ = 0;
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
            while (query_.next())
                for (int i = 0; i < record.count(); ++i)
                    rows_.append(query_.value(i));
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

// The rows of an SQLite result, copied out of the engine as they come (numbers as they are,
// text and blobs into one buffer) and made into QVariants only when read: a window that reads
// two fields of a 26-column row pays for two.
class SqliteRows {
public:
    void reset(int columns) {
        columns_ = columns;
        clear();
    }
    void append(sqlite3_stmt* stmt, int column) {
        Cell cell;
        cell.type = sqlite3_column_type(stmt, column);
        switch (cell.type) {
            case SQLITE_INTEGER:
                cell.integer = sqlite3_column_int64(stmt, column);
                break;
            case SQLITE_FLOAT:
                cell.real = sqlite3_column_double(stmt, column);
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                const void* data = cell.type == SQLITE_TEXT
                                       ? static_cast<const void*>(sqlite3_column_text(stmt, column))
                                       : sqlite3_column_blob(stmt, column);
                cell.size = sqlite3_column_bytes(stmt, column);
                cell.offset = bytes_.size();
                bytes_.append(static_cast<const char*>(data), static_cast<size_t>(cell.size));
                break;
            }
            default:
                break;
        }
        cells_.push_back(cell);
    }
    int rowCount() const {
        return columns_ > 0 ? static_cast<int>(cells_.size() / static_cast<size_t>(columns_)) : 0;
    }
    size_t heldBytes() const { return cells_.size() * sizeof(Cell) + bytes_.size(); }
    QVariant value(int row, int column) const {
        if (row < 0 || column < 0 || column >= columns_ || row >= rowCount())
            return {};
        const Cell& cell = cells_[static_cast<size_t>(row) * static_cast<size_t>(columns_) +
                                  static_cast<size_t>(column)];
        switch (cell.type) {
            case SQLITE_INTEGER:
                return QVariant(static_cast<qlonglong>(cell.integer));
            case SQLITE_FLOAT:
                return QVariant(cell.real);
            case SQLITE_TEXT:
                return QVariant(QString::fromUtf8(bytes_.data() + cell.offset, cell.size));
            case SQLITE_BLOB:
                return QVariant(QByteArray(bytes_.data() + cell.offset, cell.size));
            default:
                return {};
        }
    }
    // The room of a small result is kept for the next run of the statement; a large one's is
    // given back.
    void clear() {
        constexpr size_t kKeptCells = 4096;
        constexpr size_t kKeptBytes = 256 * 1024;
        if (cells_.capacity() > kKeptCells || bytes_.capacity() > kKeptBytes) {
            cells_ = {};
            bytes_ = std::string();
        } else {
            cells_.clear();
            bytes_.clear();
        }
    }

private:
    struct Cell {
        int type = SQLITE_NULL;
        int size = 0;
        union {
            qint64 integer = 0;
            double real;
            size_t offset;
        };
    };
    int columns_ = 0;
    std::vector<Cell> cells_;
    std::string bytes_;
};

class SqliteStatement;

QSet<SqliteStatement*>& liveStatements() {
    static QSet<SqliteStatement*> all;
    return all;
}

// Straight on the SQLite handle, converting a value only when it is read.
class SqliteStatement final : public PreparedStatement {
public:
    explicit SqliteStatement(sqlite3* db) : db_(db) { liveStatements().insert(this); }
    ~SqliteStatement() override {
        liveStatements().remove(this);
        finalize();
    }

    void finalize() {
        if (stmt_)
            sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }

    bool prepare(const QString& text, Failure* failure) {
        const QByteArray utf8 = text.toUtf8();
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db_, utf8.constData(), static_cast<int>(utf8.size()), &stmt_,
                               &tail) != SQLITE_OK) {
            fail(failure);
            finalize();
            return false;
        }
        // One statement only: text after the first one is refused, never run.
        for (; tail && *tail; ++tail) {
            if (!QChar::isSpace(static_cast<unsigned char>(*tail))) {
                failure->number = SQLITE_MISUSE;
                failure->text = QStringLiteral("Unable to execute multiple statements at a time");
                finalize();
                return false;
            }
        }
        if (!stmt_) {  // only blanks or a comment
            failure->number = SQLITE_MISUSE;
            failure->text = QStringLiteral("No statement to run.");
            return false;
        }
        const int count = sqlite3_column_count(stmt_);
        for (int i = 0; i < count; ++i)
            columns_ << QString::fromUtf8(sqlite3_column_name(stmt_, i));
        return true;
    }

    bool exec(const QVariantList& values, Failure* failure) override {
        rows_.clear();
        if (!stmt_) {
            failure->number = SQLITE_MISUSE;
            failure->text = QStringLiteral("The connection was closed.");
            return false;
        }
        const int markers = sqlite3_bind_parameter_count(stmt_);
        // Markers left without a value are NULL; when every marker gets one, each earlier
        // binding is replaced anyway.
        if (values.size() < markers)
            sqlite3_clear_bindings(stmt_);
        if (text_.size() < static_cast<size_t>(markers))
            text_.resize(static_cast<size_t>(markers));
        for (int i = 0; i < values.size() && i < markers; ++i) {
            if (bind(i + 1, values.at(i)) != SQLITE_OK) {
                fail(failure);
                // No marker may keep pointing at a text that a later binding replaces.
                sqlite3_clear_bindings(stmt_);
                return false;
            }
        }
        const bool ok = run(failure);
        // The statement is reset before the caller sees a row: a statement left standing on a
        // row keeps the read transaction, and with it a snapshot of the file, open.
        sqlite3_reset(stmt_);
        return ok;
    }

    bool isSelect() const override { return !columns_.isEmpty(); }
    bool onlyReads() const override { return stmt_ && sqlite3_stmt_readonly(stmt_); }
    int rowCount() const override { return rows_.rowCount(); }
    QVariant value(int row, int column) const override { return rows_.value(row, column); }
    QStringList columnNames() const override { return columns_; }
    int rowsAffected() const override { return changes_; }
    void clear() override { rows_.clear(); }
    void setHeldLimit(size_t bytes) override { heldLimit_ = bytes; }

private:
    int bind(int index, const QVariant& v) {
        if (v.typeId() == QMetaType::QString) {
            // A null text binds as an empty one (bindableValue). The UTF-8 stays with the
            // statement until its marker is bound again, so SQLite need not copy it.
            QByteArray& utf8 = text_[static_cast<size_t>(index - 1)];
            utf8 = static_cast<const QString*>(v.constData())->toUtf8();
            return sqlite3_bind_text(stmt_, index, utf8.constData(), static_cast<int>(utf8.size()),
                                     SQLITE_STATIC);
        }
        if (v.isNull())
            return sqlite3_bind_null(stmt_, index);
        switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::ULong:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                return sqlite3_bind_int64(stmt_, index, v.toLongLong());
            case QMetaType::Double:
            case QMetaType::Float:
                return sqlite3_bind_double(stmt_, index, v.toDouble());
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                return sqlite3_bind_blob(stmt_, index, bytes.constData(),
                                         static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
            }
            default: {
                const QByteArray utf8 = v.toString().toUtf8();
                return sqlite3_bind_text(stmt_, index, utf8.constData(),
                                         static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
            }
        }
    }

    bool run(Failure* failure) {
        const int columns = static_cast<int>(columns_.size());
        rows_.reset(columns);
        changes_ = 0;
        for (;;) {
            const int rc = sqlite3_step(stmt_);
            if (rc == SQLITE_ROW) {
                for (int c = 0; c < columns; ++c)
                    rows_.append(stmt_, c);
                if (heldLimit_ > 0 && rows_.heldBytes() > heldLimit_) {
                    rows_.clear();
                    failure->number = SQLITE_TOOBIG;
                    failure->text = QStringLiteral("The result is larger than may be held.");
                    return false;
                }
                continue;
            }
            if (rc == SQLITE_DONE) {
                changes_ = isSelect() ? 0 : sqlite3_changes(db_);
                return true;
            }
            rows_.clear();
            fail(failure);
            return false;
        }
    }

    void fail(Failure* failure) const {
        failure->number = sqlite3_extended_errcode(db_);
        failure->text = QString::fromUtf8(sqlite3_errmsg(db_));
    }

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    QStringList columns_;
    SqliteRows rows_;
    // The texts bound to the markers, in UTF-8, while SQLite points at them.
    std::vector<QByteArray> text_;
    int changes_ = 0;
    size_t heldLimit_ = 0;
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
    QSqlDatabase db = use == For::Reading ? Database::readingConnection() : Database::connection();
    if (!db.isValid()) {
        *failure = {-1, Database::openError()};
        return nullptr;
    }
    if (sqlite3* handle = SqliteEngine::handle(db)) {
        auto statement = std::make_unique<SqliteStatement>(handle);
        if (!statement->prepare(text, failure))
            return nullptr;
        return statement;
    }
    auto statement = std::make_unique<QtStatement>(db);
    if (!statement->prepare(text, failure))
        return nullptr;
    statement->setTimeLimited(use == For::Reading);
    return statement;
}

void finalizeSqliteStatements() {
    for (SqliteStatement* s : liveStatements())
        s->finalize();
}

}  // namespace zanto
