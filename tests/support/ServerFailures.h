#pragma once

#include <QMetaType>
#include <QString>

namespace zanto::test {

// What a court's PostgreSQL server does to the service's session, made to happen when a test
// wants it (PostgreSQL only). The fixtures' own session (TestDatabase::fixtureSession()) is never
// the one that goes.

// The backend of the service's own connection.
qint64 serviceSession();
// Ends a session from the fixtures' session, as the court's administrator would, and waits
// until it is gone.
bool endSession(qint64 pid);
// Sessions of the test database left idle inside a transaction.
int sessionsIdleInTransaction();
// How the data layer tells a save that lost its connection, up to the engine's own words.
QString lostSaveText();

// For as long as it lives, the first row that a statement of one kind (event: "INSERT",
// "UPDATE" or "DELETE") touches in a LEXLIB table fails that statement, once, as the server
// itself would fail it; every later statement passes. The writer's next attempt, or the
// clerk's next Save, then goes through.
class ServerFailsOnce {
public:
    enum class Failure {
        SessionEnded,         // the session ends (pg_terminate_backend): a lost connection
        Deadlock,             // SQLSTATE 40P01
        SerialisationFailure  // SQLSTATE 40001
    };

    ServerFailsOnce(Failure failure, const QString& table, const QString& event);
    ~ServerFailsOnce();
    ServerFailsOnce(const ServerFailsOnce&) = delete;
    ServerFailsOnce& operator=(const ServerFailsOnce&) = delete;

    bool isSet() const { return set_; }
    // Whether a statement has met it.
    bool sprung() const;

private:
    QString table_;
    bool set_ = false;
};

// For as long as it lives the server takes no new connection to the test database: a lost
// connection cannot be made again. Sessions that are open stay.
class ConnectionsRefused {
public:
    ConnectionsRefused();
    ~ConnectionsRefused();
    ConnectionsRefused(const ConnectionsRefused&) = delete;
    ConnectionsRefused& operator=(const ConnectionsRefused&) = delete;

    bool isSet() const { return set_; }
    // Connections are taken again from now on.
    void end();

private:
    bool set_ = false;
};

}  // namespace zanto::test

Q_DECLARE_METATYPE(zanto::test::ServerFailsOnce::Failure)
