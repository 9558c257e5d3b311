#pragma once

#include <QByteArray>
#include <memory>
#include <string>
#include <vector>

#include "EngineText.h"
#include "PreparedStatement.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zanto {

struct SqliteCompiled;

// The rows of an SQLite result, copied out of the engine once per cell as they come (numbers as
// they are, text and blobs into one buffer) and made into QVariants only when read: a window that
// reads two fields of a 26-column row pays the Qt value of two.
class SqliteRows {
public:
    void reset(int columns) {
        columns_ = columns;
        clear();
    }
    void appendRow(sqlite3_stmt* stmt);
    int rowCount() const { return rows_; }
    size_t heldBytes() const { return cells_.size() * sizeof(Cell) + bytes_.size(); }
    QVariant value(int row, int column) const {
        if (row < 0 || column < 0 || column >= columns_ || row >= rows_)
            return {};
        const Cell& cell = cells_[static_cast<size_t>(row) * static_cast<size_t>(columns_) +
                                  static_cast<size_t>(column)];
        switch (cell.type) {
            case SqliteInteger:
                return QVariant(static_cast<qlonglong>(cell.integer));
            case SqliteFloat:
                return QVariant(cell.real);
            case SqliteText:
                return QVariant(stringFromEngine(bytes_.data() + cell.offset, cell.size));
            case SqliteBlob:
                return QVariant(QByteArray(bytes_.data() + cell.offset, cell.size));
            default:
                return {};
        }
    }
    // The room of a small result is kept for the next run of the statement; a large one's is
    // given back.
    void clear();

private:
    // SQLite's fundamental types (SQLITE_INTEGER ... SQLITE_BLOB), which sqlite3.h names.
    enum { SqliteInteger = 1, SqliteFloat = 2, SqliteText = 3, SqliteBlob = 4 };
    struct Cell {
        int type;
        int size;
        union {
            qint64 integer;
            double real;
            size_t offset;
        };
    };
    int columns_ = 0;
    int rows_ = 0;
    std::vector<Cell> cells_;
    std::string bytes_;
};

// A statement straight on the SQLite handle, on a statement the connection's cache compiled
// (SqliteStatementCache), converting a value only when it is read. Statements of one text share
// the compiled one; each holds its own rows.
class SqliteStatement final : public PreparedStatement {
public:
    // nullptr with *failure when the text cannot be compiled.
    static std::unique_ptr<SqliteStatement> prepare(sqlite3* db, const QString& text,
                                                    Failure* failure);
    explicit SqliteStatement(std::shared_ptr<SqliteCompiled> compiled);
    ~SqliteStatement() override;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool exec(const QVariantList& values, Failure* failure) override;
    bool isSelect() const override;
    bool onlyReads() const override;
    int rowCount() const override { return rows_.rowCount(); }
    QVariant value(int row, int column) const override { return rows_.value(row, column); }
    QStringList columnNames() const override;
    int rowsAffected() const override { return changes_; }
    void clear() override { rows_.clear(); }
    void setHeldLimit(size_t bytes) override { heldLimit_ = bytes; }

private:
    int bind(sqlite3_stmt* stmt, int index, const QVariant& value);
    bool run(sqlite3_stmt* stmt, Failure* failure);
    void fail(Failure* failure) const;

    std::shared_ptr<SqliteCompiled> compiled_;
    SqliteRows rows_;
    int changes_ = 0;
    size_t heldLimit_ = 0;
};

}  // namespace zanto
