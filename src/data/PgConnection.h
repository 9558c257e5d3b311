#pragma once

#include <libpq-fe.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "ConnectionSettings.h"
#include "PreparedStatement.h"

namespace zanto {

class PgStatement;

// A statement of the connection, shared by every PgStatement of the same text: prepared on the
// server under a name derived from its text, or (unnamed statements) only numbered here and sent
// with its values at every run. An entry that the cache evicted is no longer live; its
// statements prepare the text again on their next run.
struct PgPrepared {
    QString text;
    // The text as the server takes it ($1, $2 ... for the markers), UTF-8.
    QByteArray numbered;
    int markers = 0;
    // Empty for an unnamed statement.
    QByteArray name;
    // The columns of its rows, known after its first run.
    QStringList columns;
    bool columnsKnown = false;
    bool live = true;
    quint64 lastUse = 0;
};

// One connection to a PostgreSQL server through libpq. Statements go through the extended
// protocol: a text holding a second statement is refused by the server before any of it runs.
//
// A statement's name on the server is derived from its text (a SHA-256 of it), never from a
// counter, so no name can stand for another text on any server session: behind a pooler that
// hands this client another client's session, a name either means the same text or is missing
// there (and the statement is refused, never another run in its place). Every statement prepared
// is kept on the server, by its text, in a bounded cache (the least recently used is deallocated
// first), so a statement run many times is parsed and planned once. With unnamed statements
// (an address with zanto_pool_mode=transaction, for a pooler in transaction mode) nothing is
// kept on the server: each run sends its text and its values in one round trip.
//
// A lost connection is a known state: a failure that says the server is gone (libpq's
// CONNECTION_BAD, SQLSTATE class 08, 57P01 to 57P05, or libpq's own word of a broken connection,
// also where PQstatus still says CONNECTION_OK) closes the connection at once, forgets every
// statement prepared on it and tells the lost handler; every failure from then on carries
// kConnectionLostNumber, until open() makes a new connection.
//
// Failures carry PostgreSQL's SQLSTATE as their number when it is all digits (23505 for a key
// violation); otherwise the number is -1 and the text ends with " (SQLSTATE 40P01)".
// lastSqlState() keeps the SQLSTATE of the last operation that failed.
class PgConnection {
public:
    using Failure = PreparedStatement::Failure;

    PgConnection() = default;
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Connects to the server of s (host: a socket folder or a host name, or several in turn)
    // with every libpq parameter of its address. No password is ever passed: libpq takes it from
    // ~/.pgpass or PGPASSWORD. A server that is starting, stopping or at its limit of
    // connections is tried again for about two seconds. On failure returns false with the cause
    // in *error.
    bool open(const ConnectionSettings& s, QString* error);
    // Closes the connection; statements prepared on it fail from then on.
    void close();
    bool isOpen() const;
    PGconn* handle() const { return conn_; }
    // Increases with every connection made, so that what belonged to an earlier one is known.
    quint64 session() const { return session_; }
    bool unnamedStatements() const { return unnamed_; }
    // From now on every statement goes unnamed, with its values, and nothing is kept on the
    // server (what was kept is let go): for a session that changes tables inside a transaction,
    // where a kept statement's plan could no longer be used and its failure would abort the
    // transaction.
    void sendStatementsUnnamed();
    // Called once each time the connection is found lost, after it was closed.
    void setLostHandler(std::function<void(const Failure&)> handler) {
        lostHandler_ = std::move(handler);
    }
    // True when the failure is one of a lost connection.
    static bool isLost(const Failure& failure) { return failure.number == kConnectionLostNumber; }
    PGTransactionStatusType transactionStatus() const;

    // Runs one of the service's own fixed texts (BEGIN, COMMIT, ROLLBACK, SAVEPOINT x,
    // SET LOCAL ..., BEGIN TRANSACTION READ ONLY), never one holding a value.
    bool command(const char* text, Failure* failure);
    // Runs a fixed text without values and gives the first column of its first row (null:
    // *isNull).
    bool queryValue(const char* text, QByteArray* value, bool* isNull, Failure* failure);

    // Commits the open transaction, taking its transaction id in the same round trip:
    // Committed, Refused (the server answered with a failure; *failure), or Lost (the connection
    // went before the answer came; *transactionId is the id when the transaction had one, empty
    // when it had written nothing).
    enum class CommitOutcome { Committed, Refused, Lost };
    CommitOutcome commitTransaction(QByteArray* transactionId, Failure* failure);

    // Prepares text, with "?" markers (those inside literals, quoted names and comments stay
    // as written), or finds it in the cache.
    std::unique_ptr<PreparedStatement> prepare(const QString& text, Failure* failure);

    // At least 1; lowering it evicts at once.
    void setStatementCacheLimit(int limit);
    int statementCacheLimit() const { return cacheLimit_; }
    int cachedStatementCount() const { return static_cast<int>(cache_.size()); }
    // How many statements were sent to the server to be prepared.
    qint64 preparesSent() const { return preparesSent_; }
    // The SQLSTATE of the last failure (empty when the last operation succeeded or the failure
    // came from the client side).
    QString lastSqlState() const { return lastSqlState_; }

private:
    friend class PgStatement;

    // The cache entry for text, prepared now when there is none; nullptr on failure.
    std::shared_ptr<PgPrepared> prepared(const QString& text, Failure* failure);
    void touch(PgPrepared* entry) { entry->lastUse = ++useClock_; }
    // Drops an entry whose server statement can no longer be used (the table changed).
    void forget(const std::shared_ptr<PgPrepared>& entry);
    // Prepares entry's text on the server under its name; a name the server has already (a
    // session a pooler handed over, with the same text) is taken as prepared.
    bool prepareOnServer(const PgPrepared& entry, Failure* failure);
    // Whether a failed operation (result nullptr: no result at all) lost the connection; if so,
    // closes it and tells the handler. *failure becomes the lost connection's when it did.
    bool checkLost(const PGresult* result, Failure* failure);
    void evictBeyond(int limit);
    void deallocatePending();
    // The failure of a result (nullptr: the connection's message); records its SQLSTATE.
    Failure failureOf(const PGresult* result);
    Failure closedFailure();
    void succeeded() { lastSqlState_.clear(); }
    // Alive while the connection is open; statements hold it weakly to know.
    std::weak_ptr<void> token() const { return token_; }

    bool connectOnce(const ConnectionSettings& s, QString* error, bool* retry);

    PGconn* conn_ = nullptr;
    bool unnamed_ = false;
    quint64 session_ = 0;
    std::function<void(const Failure&)> lostHandler_;
    // Why the connection was last lost (its number is kConnectionLostNumber).
    Failure lostFailure_;
    std::shared_ptr<int> token_;
    QHash<QString, std::shared_ptr<PgPrepared>> cache_;
    QList<QByteArray> toDeallocate_;
    int cacheLimit_ = 128;
    quint64 useClock_ = 0;
    qint64 preparesSent_ = 0;
    QString lastSqlState_;
};

}  // namespace zanto
