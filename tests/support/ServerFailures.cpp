/*
 * Brings about server failures over two connections. The service's own is asked only for its
 * backend number; the fixtures' session ends sessions, counts them, and sets up or removes the
 * trigger that fails a statement. ServerFailsOnce and ConnectionsRefused undo in their destructors
 * what their constructors did, and isSet() tells a test whether the setup worked.
 */
#include "ServerFailures.h"

#include "TestDatabase.h"
#include "data/Database.h"
#include "data/clsAS400Query.h"

namespace zanto::test {

namespace {

// The first value of a fixture query's one row, on the fixtures' own session, which stays
// whatever happens to the service's (invalid when it failed or found none).
QVariant fixtureValue(const QString& statement, const QVariantList& values = {}) {
    QList<QVariantList> rows;
    if (!TestDatabase::execOnFixtureSession(statement, values, &rows) || rows.isEmpty())
        return {};
    return rows.first().value(0);
}

// Gives the PL/pgSQL that goes between THEN and END IF in the trigger function, so each text must
// be whole statements ending in a semicolon.
QString failingStep(ServerFailsOnce::Failure failure) {
    switch (failure) {
        case ServerFailsOnce::Failure::SessionEnded:
            // The session takes its own end at the sleep's first check for interrupts.
            return QStringLiteral(
                "PERFORM pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(5);");
        case ServerFailsOnce::Failure::Deadlock:
            return QStringLiteral(
                "RAISE EXCEPTION 'deadlock detected' USING ERRCODE = 'deadlock_detected';");
        case ServerFailsOnce::Failure::SerialisationFailure:
            return QStringLiteral(
                "RAISE EXCEPTION 'could not serialize access due to concurrent "
                "update' USING ERRCODE = 'serialization_failure';");
    }
    return QString();
}

}  // namespace

qint64 serviceSession() {
    clsAS400Query q;
    q.Execute(QStringLiteral("Select pg_backend_pid() As PID"));
    return q.FieldValue(QStringLiteral("PID")).toLongLong();
}

bool endSession(qint64 pid) {
    // The server waits up to 10000 ms for the session to go. A failed query gives an invalid
    // value, which reads as false.
    return fixtureValue(QStringLiteral("SELECT pg_terminate_backend(?, 10000)"), {pid}).toBool();
}

int sessionsIdleInTransaction() {
    // The % also matches 'idle in transaction (aborted)'.
    const QVariant count =
        fixtureValue(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                    "current_database() AND state LIKE 'idle in transaction%'"));
    // -1 keeps a failed query apart from a count of zero.
    return count.isValid() ? count.toInt() : -1;
}

QString lostSaveText() {
    const QString detail = QStringLiteral("DETAIL");
    const QString text = Database::lostDuringTransaction(detail);
    // Cuts the message where the marker begins, then drops the two characters before it: 'Lost:
    // DETAIL' would give 'Lost'.
    return text.left(text.indexOf(detail)).chopped(2);
}

// The sequence counts the rows met; being outside any transaction, it keeps its count when the
// failed statement's transaction is rolled back.
ServerFailsOnce::ServerFailsOnce(Failure failure, const QString& table, const QString& event)
    : table_(table) {
    // The order matters: the function uses the sequence and the trigger names the function. The
    // first failed step stops the chain and leaves isSet() false. COALESCE(NEW, OLD) is needed for
    // DELETE, where NEW is null and returning null would silently skip the row.
    set_ = TestDatabase::execOnFixtureSession(
               QStringLiteral("CREATE SEQUENCE public.zt_fails_once")) &&
           TestDatabase::execOnFixtureSession(
               QStringLiteral("CREATE FUNCTION public.zt_fail_once() RETURNS trigger LANGUAGE "
                              "plpgsql AS $$ BEGIN IF nextval('public.zt_fails_once') = 1 THEN "
                              "%1 END IF; RETURN COALESCE(NEW, OLD); END $$")
                   .arg(failingStep(failure))) &&
           TestDatabase::execOnFixtureSession(
               QStringLiteral("CREATE TRIGGER zt_fail_once BEFORE %1 ON LEXLIB.%2 "
                              "FOR EACH ROW EXECUTE FUNCTION public.zt_fail_once()")
                   .arg(event, table));
}

// The trigger goes first, because the server refuses to drop a function a trigger still uses. IF
// EXISTS covers a setup that stopped halfway.
ServerFailsOnce::~ServerFailsOnce() {
    TestDatabase::execOnFixtureSession(
        QStringLiteral("DROP TRIGGER IF EXISTS zt_fail_once ON LEXLIB.%1").arg(table_));
    TestDatabase::execOnFixtureSession(
        QStringLiteral("DROP FUNCTION IF EXISTS public.zt_fail_once()"));
    TestDatabase::execOnFixtureSession(
        QStringLiteral("DROP SEQUENCE IF EXISTS public.zt_fails_once"));
}

bool ServerFailsOnce::sprung() const {
    // A new sequence has is_called false until its first nextval.
    return fixtureValue(QStringLiteral("SELECT is_called FROM public.zt_fails_once")).toBool();
}

ConnectionsRefused::ConnectionsRefused() : set_(TestDatabase::setConnectionsAllowed(false)) {}

ConnectionsRefused::~ConnectionsRefused() {
    end();
}

void ConnectionsRefused::end() {
    // Cleared only when the server accepted the change, so after a failed end() the destructor
    // tries again, and after a successful one it does nothing.
    if (set_)
        set_ = !TestDatabase::setConnectionsAllowed(true);
}

}  // namespace zanto::test
