#include "SqliteStatement.h"

#include <sqlite3.h>

#include <QString>
#include <QVariant>
#include <algorithm>

#include "BindValue.h"
#include "SqliteStatementCache.h"

namespace zanto {

void SqliteRows::appendRow(sqlite3_stmt* stmt) {
    const size_t first = cells_.size();
    cells_.resize(first + static_cast<size_t>(columns_));
    Cell* cell = cells_.data() + first;
    for (int c = 0; c < columns_; ++c, ++cell) {
        // One look at the engine's value per cell. The value is unprotected, which only matters
        // to a connection shared between threads; the service's is its thread's own.
        sqlite3_value* value = sqlite3_column_value(stmt, c);
        cell->type = sqlite3_value_type(value);
        switch (cell->type) {
            case SQLITE_INTEGER:
                cell->integer = sqlite3_value_int64(value);
                break;
            case SQLITE_FLOAT:
                cell->real = sqlite3_value_double(value);
                break;
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                const void* data = cell->type == SQLITE_TEXT
                                       ? static_cast<const void*>(sqlite3_value_text(value))
                                       : sqlite3_value_blob(value);
                cell->size = sqlite3_value_bytes(value);
                cell->offset = bytes_.size();
                if (cell->size > 0)
                    bytes_.append(static_cast<const char*>(data), static_cast<size_t>(cell->size));
                break;
            }
            default:
                break;
        }
    }
    ++rows_;
}

// SqliteRows::value names SQLite's fundamental types without sqlite3.h.
static_assert(SQLITE_INTEGER == 1 && SQLITE_FLOAT == 2 && SQLITE_TEXT == 3 && SQLITE_BLOB == 4);

void SqliteRows::clear() {
    constexpr size_t kKeptCells = 4096;
    constexpr size_t kKeptBytes = 256 * 1024;
    rows_ = 0;
    if (cells_.capacity() > kKeptCells || bytes_.capacity() > kKeptBytes) {
        cells_ = {};
        bytes_ = std::string();
    } else {
        cells_.clear();
        bytes_.clear();
    }
}

std::unique_ptr<SqliteStatement> SqliteStatement::prepare(sqlite3* db, const QString& text,
                                                          Failure* failure) {
    std::shared_ptr<SqliteCompiled> compiled = SqliteStatementCache::take(db, text, failure);
    if (!compiled)
        return nullptr;
    return std::make_unique<SqliteStatement>(std::move(compiled));
}

SqliteStatement::SqliteStatement(std::shared_ptr<SqliteCompiled> compiled)
    : compiled_(std::move(compiled)) {
    ++compiled_->holders;
}

SqliteStatement::~SqliteStatement() {
    SqliteStatementCache::release(compiled_.get());
}

bool SqliteStatement::isSelect() const {
    return !compiled_->columns.isEmpty();
}

bool SqliteStatement::onlyReads() const {
    return compiled_->stmt && sqlite3_stmt_readonly(compiled_->stmt);
}

QStringList SqliteStatement::columnNames() const {
    return compiled_->columns;
}

bool SqliteStatement::exec(const QVariantList& values, Failure* failure) {
    rows_.clear();
    sqlite3_stmt* stmt = compiled_->stmt;
    if (!stmt) {
        failure->number = SQLITE_MISUSE;
        failure->text = QStringLiteral("The connection was closed.");
        return false;
    }
    const int markers = compiled_->markers;
    // Markers left without a value are NULL; when every marker gets one, each earlier binding is
    // replaced anyway.
    if (values.size() < markers)
        sqlite3_clear_bindings(stmt);
    const int bound = std::min(static_cast<int>(values.size()), markers);
    for (int i = 0; i < bound; ++i) {
        if (bind(stmt, i + 1, values.at(i)) != SQLITE_OK) {
            fail(failure);
            // No marker may keep pointing at a text that a later binding replaces.
            sqlite3_clear_bindings(stmt);
            SqliteStatementCache::drop(compiled_.get());
            return false;
        }
    }
    const bool ok = run(stmt, failure);
    // The statement is reset before the caller sees a row: a statement left standing on a row
    // keeps the read transaction, and with it a snapshot of the file, open.
    sqlite3_reset(stmt);
    if (!ok)
        SqliteStatementCache::drop(compiled_.get());
    return ok;
}

// Each value reaches SQLite in SQLite's own type, read where the QVariant holds it.
int SqliteStatement::bind(sqlite3_stmt* stmt, int index, const QVariant& v) {
    if (v.typeId() == QMetaType::QString) {
        // A null text binds as an empty one (bindableValue). The UTF-8 stays with the compiled
        // statement until its marker is bound again, so SQLite need not copy it.
        std::string& utf8 = compiled_->boundText[static_cast<size_t>(index - 1)];
        utf8Into(heldValue<QString>(v), &utf8);
        return sqlite3_bind_text(stmt, index, utf8.data(), static_cast<int>(utf8.size()),
                                 SQLITE_STATIC);
    }
    if (v.isNull())
        return sqlite3_bind_null(stmt, index);
    switch (v.typeId()) {
        case QMetaType::Int:
            return sqlite3_bind_int64(stmt, index, heldValue<int>(v));
        case QMetaType::Short:
            return sqlite3_bind_int64(stmt, index, heldValue<short>(v));
        case QMetaType::LongLong:
            return sqlite3_bind_int64(stmt, index, heldValue<qlonglong>(v));
        case QMetaType::Double:
            return sqlite3_bind_double(stmt, index, heldValue<double>(v));
        case QMetaType::Bool:
            return sqlite3_bind_int64(stmt, index, heldValue<bool>(v) ? 1 : 0);
        case QMetaType::UInt:
            return sqlite3_bind_int64(stmt, index, heldValue<uint>(v));
        case QMetaType::UShort:
            return sqlite3_bind_int64(stmt, index, heldValue<ushort>(v));
        case QMetaType::Char:
            return sqlite3_bind_int64(stmt, index, heldValue<char>(v));
        case QMetaType::SChar:
            return sqlite3_bind_int64(stmt, index, heldValue<signed char>(v));
        case QMetaType::UChar:
            return sqlite3_bind_int64(stmt, index, heldValue<uchar>(v));
        case QMetaType::Long:
            return sqlite3_bind_int64(stmt, index, heldValue<long>(v));
        case QMetaType::ULong:
            return sqlite3_bind_int64(stmt, index, static_cast<sqlite3_int64>(heldValue<ulong>(v)));
        case QMetaType::ULongLong:
            return sqlite3_bind_int64(stmt, index,
                                      static_cast<sqlite3_int64>(heldValue<qulonglong>(v)));
        case QMetaType::Float:
            return sqlite3_bind_double(stmt, index, heldValue<float>(v));
        case QMetaType::QByteArray: {
            const QByteArray& bytes = heldValue<QByteArray>(v);
            return sqlite3_bind_blob(stmt, index, bytes.constData(), static_cast<int>(bytes.size()),
                                     SQLITE_TRANSIENT);
        }
        default: {
            const QByteArray utf8 = v.toString().toUtf8();
            return sqlite3_bind_text(stmt, index, utf8.constData(), static_cast<int>(utf8.size()),
                                     SQLITE_TRANSIENT);
        }
    }
}

bool SqliteStatement::run(sqlite3_stmt* stmt, Failure* failure) {
    int columns = static_cast<int>(compiled_->columns.size());
    rows_.reset(columns);
    changes_ = 0;
    bool first = true;
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            if (first) {
                first = false;
                // A table that changed its columns since the statement was compiled (db init
                // widening an older court's tables) is compiled again by SQLite itself; the rows
                // take the new shape.
                if (const int now = sqlite3_column_count(stmt); now != columns) {
                    QStringList names;
                    for (int c = 0; c < now; ++c)
                        names << QString::fromUtf8(sqlite3_column_name(stmt, c));
                    compiled_->columns = names;
                    columns = now;
                    rows_.reset(columns);
                }
            }
            rows_.appendRow(stmt);
            if (heldLimit_ > 0 && rows_.heldBytes() > heldLimit_) {
                rows_.clear();
                failure->number = SQLITE_TOOBIG;
                failure->text = QStringLiteral("The result is larger than may be held.");
                return false;
            }
            continue;
        }
        if (rc == SQLITE_DONE) {
            changes_ = isSelect() ? 0 : sqlite3_changes(compiled_->db);
            return true;
        }
        rows_.clear();
        fail(failure);
        return false;
    }
}

void SqliteStatement::fail(Failure* failure) const {
    failure->number = sqlite3_extended_errcode(compiled_->db);
    failure->text = QString::fromUtf8(sqlite3_errmsg(compiled_->db));
}

}  // namespace zanto
