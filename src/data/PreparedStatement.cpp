#include "PreparedStatement.h"

#include <sqlite3.h>

#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "BindValue.h"

namespace zanto {

namespace {

// The engine's error number: SQLite's result code, PostgreSQL's SQLSTATE when it is all digits
// (the text carries it otherwise), -1 when the engine gave none.
PreparedStatement::Failure failureOf(const QSqlError& e) {
    PreparedStatement::Failure f;
    bool numeric = false;
    f.number = e.nativeErrorCode().toInt(&numeric);
    if (!numeric)
        f.number = -1;
    f.text = e.databaseText().trimmed();
    if (f.text.isEmpty())
        f.text = e.driverText().trimmed();
    if (f.text.isEmpty())
        f.text = QStringLiteral("The statement failed.");
    if (!numeric && !e.nativeErrorCode().isEmpty())
        f.text += QStringLiteral(" (SQLSTATE %1)").arg(e.nativeErrorCode());
    return f;
}

// Through Qt SQL: PostgreSQL and ODBC.
class QtStatement final : public PreparedStatement {
public:
    // Forward-only results on PostgreSQL are read a row at a time and are lost as soon as another
    // statement runs on the connection; windows walk one result while running others, so the
    // PostgreSQL driver fetches each result whole.
    explicit QtStatement(QSqlDatabase db) : query_(db) {
        query_.setForwardOnly(db.driverName() != QLatin1String("QPSQL"));
    }

    bool prepare(const QString& text, Failure* failure) {
        if (query_.prepare(text))
            return true;
        *failure = failureOf(query_.lastError());
        return false;
    }

    bool exec(const QVariantList& values, Failure* failure) override {
        query_.finish();
        atRow_ = false;
        for (int i = 0; i < values.size(); ++i)
            query_.bindValue(i, bindableValue(values.at(i)));
        for (qsizetype i = values.size(); i < query_.boundValues().size(); ++i)
            query_.bindValue(static_cast<int>(i), QVariant());
        if (!query_.exec()) {
            *failure = failureOf(query_.lastError());
            return false;
        }
        if (query_.isSelect()) {
            atRow_ = query_.next();
            if (columns_.isEmpty()) {
                const QSqlRecord record = query_.record();
                for (int i = 0; i < record.count(); ++i)
                    columns_ << record.fieldName(i);
            }
        }
        return true;
    }
    bool isSelect() const override { return query_.isSelect(); }
    bool atRow() const override { return atRow_; }
    bool next() override { return atRow_ = atRow_ && query_.next(); }
    QVariant value(int column) const override { return atRow_ ? query_.value(column) : QVariant(); }
    QStringList columnNames() const override { return columns_; }
    int rowsAffected() const override { return query_.numRowsAffected(); }
    void finish() override {
        atRow_ = false;
        query_.finish();
    }

private:
    QSqlQuery query_;
    bool atRow_ = false;
    QStringList columns_;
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
        atRow_ = false;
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
        if (!stmt_) {
            failure->number = SQLITE_MISUSE;
            failure->text = QStringLiteral("The connection was closed.");
            return false;
        }
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        atRow_ = false;
        const int markers = sqlite3_bind_parameter_count(stmt_);
        for (int i = 0; i < values.size() && i < markers; ++i) {
            if (bind(i + 1, bindableValue(values.at(i))) != SQLITE_OK) {
                fail(failure);
                return false;
            }
        }
        return step(failure);
    }

    bool isSelect() const override { return !columns_.isEmpty(); }
    bool onlyReads() const override { return stmt_ && sqlite3_stmt_readonly(stmt_); }
    bool atRow() const override { return atRow_; }
    bool next() override {
        if (!atRow_)
            return false;
        Failure ignored;
        step(&ignored);
        return atRow_;
    }
    QVariant value(int column) const override {
        if (!atRow_ || column < 0 || column >= columns_.size())
            return {};
        switch (sqlite3_column_type(stmt_, column)) {
            case SQLITE_INTEGER:
                return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt_, column)));
            case SQLITE_FLOAT:
                return QVariant(sqlite3_column_double(stmt_, column));
            case SQLITE_TEXT:
                return QVariant(QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)),
                    sqlite3_column_bytes(stmt_, column)));
            case SQLITE_BLOB:
                return QVariant(
                    QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, column)),
                               sqlite3_column_bytes(stmt_, column)));
            default:
                return {};
        }
    }
    QStringList columnNames() const override { return columns_; }
    int rowsAffected() const override { return changes_; }
    void finish() override {
        atRow_ = false;
        if (stmt_)
            sqlite3_reset(stmt_);
    }

private:
    int bind(int index, const QVariant& v) {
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

    bool step(Failure* failure) {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            atRow_ = true;
            return true;
        }
        atRow_ = false;
        if (rc == SQLITE_DONE) {
            changes_ = isSelect() ? 0 : sqlite3_changes(db_);
            return true;
        }
        fail(failure);
        sqlite3_reset(stmt_);
        return false;
    }

    void fail(Failure* failure) const {
        failure->number = sqlite3_extended_errcode(db_);
        failure->text = QString::fromUtf8(sqlite3_errmsg(db_));
    }

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    QStringList columns_;
    bool atRow_ = false;
    int changes_ = 0;
};

sqlite3* sqliteHandleOf(QSqlDatabase db) {
    if (db.driverName() != QLatin1String("QSQLITE"))
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

}  // namespace

std::unique_ptr<PreparedStatement> PreparedStatement::prepare(QSqlDatabase db, const QString& text,
                                                              Failure* failure) {
    if (sqlite3* handle = sqliteHandleOf(db)) {
        auto statement = std::make_unique<SqliteStatement>(handle);
        if (!statement->prepare(text, failure))
            return nullptr;
        return statement;
    }
    auto statement = std::make_unique<QtStatement>(db);
    if (!statement->prepare(text, failure))
        return nullptr;
    return statement;
}

void finalizeSqliteStatements() {
    for (SqliteStatement* s : liveStatements())
        s->finalize();
}

}  // namespace zanto
