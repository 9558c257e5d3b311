#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>

#include "DatabaseFailure.h"

namespace zanto {

// One prepared statement of the service and the rows of its last run. A run reads a select's
// rows whole and holds them, so that once exec() has returned the engine keeps nothing open for
// it: no read snapshot (SQLite would otherwise pin one for as long as a window keeps a row
// current, stop seeing other programs' writes and then be refused its own), no cursor or portal.
// A caller that shows at most N rows asks the engine for no more in the statement itself
// ("Fetch First n Rows Only").
//
// On SQLite it runs straight on the connection's handle (Qt's driver rebuilds the whole row
// description on every run and converts every column of every row) on a statement the
// connection compiled once for its text (SqliteStatement), on PostgreSQL through libpq's extended
// protocol on a statement prepared once per connection (PgStatement); ODBC runs through Qt SQL.
// Values are made into QVariants only when read.
class PreparedStatement {
public:
    using Failure = DatabaseFailure;

    virtual ~PreparedStatement() = default;

    // Prepares text, as it stands, on the service's connection (opened if need be), or for a
    // read-only object on Database::postgresForReading(); on failure returns nothing and fills
    // *failure.
    enum class For { Service, Reading };
    static std::unique_ptr<PreparedStatement> prepare(const QString& text, Failure* failure,
                                                      For use = For::Service);

    // Runs with the values bound to the markers in order (markers without a value are NULL) and
    // holds a select's rows.
    virtual bool exec(const QVariantList& values, Failure* failure) = 0;
    // False when the statement would change the database (SQLite knows this before running it;
    // elsewhere the caller runs it in a read-only transaction).
    virtual bool onlyReads() const { return true; }
    virtual bool isSelect() const = 0;
    // The rows held from the last run.
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, int column) const = 0;
    virtual QStringList columnNames() const = 0;
    virtual int rowsAffected() const = 0;
    // Drops the rows held; the statement stays prepared.
    virtual void clear() = 0;
    // A run whose rows would take more than this many bytes in this process fails instead,
    // as too large (0: no limit). Each engine reads a select's rows in parts as they
    // come, so the bound holds while they are read, not only once they are all there.
    virtual void setHeldLimit(size_t bytes) { Q_UNUSED(bytes); }
};

// Finalizes every statement compiled on the SQLite handles, kept or held, so that a connection
// can close; the statements fail from then on.
void finalizeSqliteStatements();

}  // namespace zanto
