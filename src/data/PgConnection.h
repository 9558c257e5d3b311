#pragma once

#include <libpq-fe.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "ConnectionSettings.h"
#include "PreparedStatement.h"

namespace zanto {

class PgStatement;

// A statement prepared on the server under a name of its own, shared by every PgStatement of
// the same text. An entry that the cache evicted is no longer live; its statements prepare the
// text again on their next run.
struct PgPrepared {
    QString text;
    QByteArray name;
    // The type the server gave each marker from its place in the statement.
    QList<Oid> parameterTypes;
    QStringList columns;
    bool live = true;
    quint64 lastUse = 0;
};

// One connection to a PostgreSQL server through libpq. Statements go through the extended
// protocol: a text holding a second statement is refused by the server before any of it runs.
// Every statement prepared is kept on the server, by its text, in a bounded cache (the least
// recently used is deallocated first), so a statement run many times is parsed and planned once.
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

    // Connects to the server of s (host: a socket folder or a host name). No password is ever
    // passed: libpq takes it from ~/.pgpass or PGPASSWORD. On failure returns false with libpq's
    // message in *error.
    bool open(const ConnectionSettings& s, QString* error);
    // Closes the connection; statements prepared on it fail from then on.
    void close();
    bool isOpen() const;
    PGconn* handle() const { return conn_; }
    PGTransactionStatusType transactionStatus() const;

    // Runs one of the service's own fixed texts (BEGIN, COMMIT, ROLLBACK, SAVEPOINT x,
    // SET LOCAL ..., BEGIN TRANSACTION READ ONLY), never one holding a value.
    bool command(const char* text, Failure* failure);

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
    void evictBeyond(int limit);
    void deallocatePending();
    // The failure of a result (nullptr: the connection's message); records its SQLSTATE.
    Failure failureOf(const PGresult* result);
    Failure closedFailure();
    void succeeded() { lastSqlState_.clear(); }
    // Alive while the connection is open; statements hold it weakly to know.
    std::weak_ptr<void> token() const { return token_; }

    PGconn* conn_ = nullptr;
    std::shared_ptr<int> token_;
    QHash<QString, std::shared_ptr<PgPrepared>> cache_;
    QList<QByteArray> toDeallocate_;
    int cacheLimit_ = 128;
    quint64 useClock_ = 0;
    quint64 nameCounter_ = 0;
    qint64 preparesSent_ = 0;
    QString lastSqlState_;
};

}  // namespace zanto
