#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include "ConnectionSettings.h"
#include "DatabaseAddress.h"
#include "DatabaseFailure.h"
#include "Dialect.h"

struct sqlite3;

namespace zanto {

class PgConnection;

// The one connection that every database service object of this thread shares. It opens on
// first use with the configured settings (the host program's --database, else ZANTO_DATABASE,
// else the embedded default file), so a new service object is ready for use.
class Database {
public:
    enum class Creation {
        // An SQLite file that is not there is an error (only the default file is created).
        ExistingOnly,
        // db init and db demo: create a missing SQLite file with the schema.
        CreateIfMissing,
        // db check: an SQLite file that is there and not empty, opened to read only; nothing of
        // it is written, not even its journal mode.
        ReadOnly
    };

    // Chooses the database for the next open; closes the current connection.
    // origin: where the address came from (the host program's option, the environment, the PC's
    // configuration file); the file's second address for the SQL tab goes with the file's own.
    static void configure(const ConnectionSettings& settings,
                          Creation creation = Creation::ExistingOnly,
                          DatabaseAddress::Origin origin = DatabaseAddress::Origin::Option);
    static const ConnectionSettings& settings();
    static DatabaseAddress::Origin addressOrigin();

    // Opens the connection unless it is open; on failure returns false and keeps a message
    // that names the database (never a password) for openError().
    static bool open();
    static bool isOpen();
    static QString openError();
    static void close();

    // The shared connection through Qt SQL's driver (SQLite, ODBC), opened if need be; invalid
    // when it cannot be opened, and on PostgreSQL, which the service reaches through postgres()
    // and the administration commands through AdminSession.
    static QSqlDatabase connection();
    // The service's connection to a PostgreSQL server (libpq), opened if need be; nullptr on
    // the other backends or when it cannot be opened.
    static PgConnection* postgres();
    // The SQLite handle of the shared connection, opened if need be; nullptr on the other
    // backends or when it cannot be opened. Kept from the open on, so that a statement or a
    // transaction command asks nothing of Qt's registry of connections.
    static sqlite3* sqliteHandle();
    // The connection a read-only object's statements run on. On PostgreSQL a second address may
    // name it (a role that may only select from LEXLIB): the environment variable
    // ZANTO_SQL_TAB_DATABASE or the configuration file (DatabaseAddress), or configureReading().
    // Without one, and on the other backends, it is the service's own connection (postgres() on
    // PostgreSQL, nullptr elsewhere).
    //
    // A second address fails closed: one that cannot be read, is not a PostgreSQL address, is
    // named for a court that is not on a PostgreSQL server, cannot be connected to, or whose role
    // may do more than select (write to LEXLIB, move its sequences, end other sessions, ...) makes
    // every read-only run fail with one message naming why (readingUsable(), openError()); no
    // statement of the SQL tab then runs anywhere else.
    static PgConnection* postgresForReading();
    static void configureReading(const ConnectionSettings& settings);
    // The second address as text, as the environment or the configuration file would name it
    // (empty: none); origin says where it came from, for messages.
    static void configureReading(const QString& address, const QString& origin);
    // False, with the failure, when a second address is named and cannot be used on this
    // backend (on PostgreSQL the role is checked when postgresForReading() connects).
    static bool readingUsable(DatabaseFailure* failure);
    // The Qt SQL connection a read-only object's statements run on: over ODBC a second
    // connection to the same data source in read-only access mode (to a PostgreSQL server it
    // reads a select's rows a hundred at a time); elsewhere connection().
    static QSqlDatabase readingConnection();
    // Over ODBC to a PostgreSQL server, a read-only run's own READ ONLY transaction on
    // readingConnection(), with the time limit as the server's statement_timeout: the one
    // statement it runs cannot leave it or make it read-write, whatever the session's defaults
    // say. endOdbcReading() rolls it back. Elsewhere both do nothing.
    static bool beginOdbcReading(DatabaseFailure* failure);
    static void endOdbcReading();
    // Runs one of the service's own fixed statements (transaction control, SET LOCAL ...) on
    // the service's connection.
    static bool command(const QString& statement, DatabaseFailure* failure);
    // The same on the connection of the read-only objects (postgresForReading()).
    static bool commandForReading(const QString& statement, DatabaseFailure* failure);
    static Dialect dialect();
    // Increases whenever the connection is closed, so that statements prepared on an earlier
    // connection are dropped instead of used.
    static quint64 generation();

    // Transactions on the shared connection. They nest: an inner one is a savepoint. On
    // SQLite the outer one takes the file's write lock at once (BEGIN IMMEDIATE), so that two
    // programs' writers queue instead of failing half-way; a lock that another program holds
    // for longer than the busy timeout refuses the begin.
    static bool begin();
    static bool commit();
    static void rollback();
    static int transactionDepth();
    // What the engine said when the last begin, commit or rollback was refused.
    static DatabaseFailure lastFailure();

    // Writers that take numbers or rename case rows queue behind each other: inside a
    // transaction, until it ends, only one transaction at a time holds a lock of one kind and
    // key. PostgreSQL takes a transaction-scoped advisory lock; on SQLite every transaction holds
    // the file's write lock already; on DB2 for i the writers' key violations are retried.
    enum class SerialLock {
        AddressNumber = 1,  // key: the registration number
        PaymentNumber = 2,  // key: 0 (receipt numbers are the court's, not an account's)
        CaseNames = 3       // key: 0 (a rename touches other attorneys' case rows too)
    };
    static bool serialise(SerialLock lock, qint32 key);

    // While a transaction that could not begin is in scope, every statement of the service is
    // refused with the begin's failure, so that a writer that went on regardless writes nothing
    // (each statement would otherwise be committed on its own). DatabaseTransaction keeps these.
    static void refuseStatements(const DatabaseFailure& failure);
    static void allowStatements();
    static bool refusesStatements(DatabaseFailure* failure);

    // A lost connection (a restart, a failover, a session the server ended): the failure carries
    // kConnectionLostNumber. On PostgreSQL a lost connection is made again at the next use; a
    // transaction it was in is over: until every level of it has ended (committed or rolled
    // back here), its statements, savepoints and commit are refused with the text of
    // lostDuringTransaction, and nothing of it is sent on the new connection. A BEGIN that finds
    // the connection lost begins again on a new one. A COMMIT whose connection was lost is asked
    // after on a new connection (the server keeps whether the transaction committed); when it
    // did, commit() succeeds and lastCommitRecovered() tells so.
    static bool isConnectionLost(const DatabaseFailure& failure);
    static QString lostDuringTransaction(const QString& detail);
    static bool lastCommitRecovered();

    // A deadlock or a serialisation failure, which the engine gave up to let another clerk's
    // transaction through: run again whole, the work may well succeed. PostgreSQL's SQLSTATE
    // 40P01 (in the text, as it is not all digits) and 40001, DB2 for i's SQL0911 and SQL0913.
    static bool isTransient(const DatabaseFailure& failure);

    // A busy database (another program holds the write lock past the busy timeout, or a lock
    // wait ran out) is told in words a clerk can act on; the engine's number is kept.
    static bool isBusy(const DatabaseFailure& failure);
    static DatabaseFailure explained(const DatabaseFailure& failure);

    // How long a statement waits for another program's write lock on SQLite before it is
    // refused as busy: the environment variable ZANTO_BUSY_TIMEOUT_MS, else 10 seconds. Takes
    // effect at the next open.
    static int busyTimeout();
    static void setBusyTimeout(int milliseconds);

    // How long a read-only object's statement (the user's own condition) may run before the
    // engine stops it: 30 seconds.
    static int readOnlyTimeLimit();
    static void setReadOnlyTimeLimit(int milliseconds);
    // The most a read-only object's rows may take in this process, on every engine: 256 MiB. A
    // result past it is stopped as needing more memory than the search may use.
    static qint64 readOnlyResultLimit();
    static void setReadOnlyResultLimit(qint64 bytes);

    // Fault injection for tests: the nth statement run from now (1 = the next) fails with the
    // given text as if the engine had refused it. 0 turns injection off.
    static void failStatement(int nth, const QString& text = QStringLiteral("Injected failure"));
    // Called once per statement by the service; true (with the error) when this one must fail.
    static bool takeInjectedFailure(qint32* number, QString* text);
};

}  // namespace zanto
