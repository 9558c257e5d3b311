// The SQL tab's read-only run of a clerk's own condition, attacked on every engine (SQLite,
// PostgreSQL through libpq, PostgreSQL through its ODBC driver): what the condition check lets
// through runs as one bounded statement that writes nothing and touches no other statement or
// session, is stopped within the time limit on the client and on the server, holds its rows
// within their bound, and is told in one message; what it refuses never reaches an engine; a
// second address for the SQL tab fails closed; what goes wrong is told by its kind.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <functional>

#include "PeakMemory.h"
#include "TestDatabase.h"
#include "core/condition/SqlCondition.h"
#include "core/hub/HubStatements.h"
#include "data/ConnectionSettings.h"
#include "data/Database.h"
#include "data/clsAS400Query.h"

using namespace zanto;
using namespace zanto::test;

namespace {

const int kAttorneys = 1500;
// A short time limit keeps the tests quick; what a stopped run may take beyond it.
const int kTimeLimit = 300;
const int kGrace = 3000;

const QChar kLoneHigh(char16_t(0xD800));

bool onServer() {
    return currentEngine() != Engine::Sqlite;
}

// What came of one search of the SQL tab.
struct Outcome {
    bool refusedByCheck = false;
    QList<qint32> numbers;
    QStringList messages;  // every message the clerk would be given
    int rows = 0;
    qint64 milliseconds = 0;
    bool inTheStatement = false;
};

// One read-only run of a statement as the service gives it to the hub.
Outcome runReadOnly(const QString& statement, const QVariantList& values = {}) {
    Outcome out;
    clsAS400Query q;
    q.setReadOnly(true);
    QObject::connect(&q, &clsAS400Query::Error, [&out](qint32& number, QString& text) {
        out.numbers << number;
        out.messages << text;
    });
    QElapsedTimer clock;
    clock.start();
    q.Execute(statement, values);
    out.milliseconds = clock.elapsed();
    out.inTheStatement = q.lastErrorIsInTheStatement();
    for (; !q.EOF(); q.MoveNext())
        ++out.rows;
    return out;
}

// A search as the hub makes it: the condition checked, then run on a read-only object.
Outcome search(const QString& condition) {
    const SqlCondition checked(condition);
    if (!checked.isValid()) {
        Outcome out;
        out.refusedByCheck = true;
        out.messages << checked.error();
        return out;
    }
    return runReadOnly(HubStatements::Condition(checked.whereClause(), checked.orderByClause()));
}

QStringList registry() {
    return TestDatabase::rows(QStringLiteral(
        "SELECT LAWRGS, LAWNUM, LAWNAM, LAWST1 FROM LEXLIB.LAWADR ORDER BY LAWRGS, LAWNUM"));
}

QString sequenceState() {
    return onServer() ? TestDatabase::rows(QStringLiteral("SELECT last_value, is_called FROM "
                                                          "lexlib.zt_hubseq"))
                            .join(QLatin1Char(';'))
                      : QString();
}

// The sessions of the test database, other than the one asking, that are running a statement or
// sit in a transaction, once at most `waitMs` have passed for them to end.
int busySessions(int waitMs) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QList<QVariantList> rows;
        const int busy =
            TestDatabase::execOnFixtureSession(
                QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                               "current_database() AND pid <> pg_backend_pid() AND (state = "
                               "'active' OR state LIKE 'idle in transaction%')"),
                {}, &rows) &&
                    !rows.isEmpty()
                ? rows.first().value(0).toInt()
                : -1;
        if (busy == 0 || clock.elapsed() > waitMs)
            return busy;
        QThread::msleep(50);
    }
}

// The clerk's own work goes on: a service object reads as usual.
bool clerkGoesOn() {
    clsAS400Query clerk;
    return clerk.Execute(QStringLiteral("Select LAWNAM From LEXLIB.LAWADR Where LAWRGS=? And "
                                        "LAWNUM=?"),
                         {7, 1}) == 1;
}

QString letters(int n, char c = 'a') {
    return QString(n, QLatin1Char(c));
}

// A Like of the longest value against a pattern that makes every engine compare most of it at
// most of its places: the most work one Like of an accepted condition can be. Each `variant`
// differs (a server takes two alike for one).
QString hardestLike(int variant) {
    const int longest = SqlCondition::kLongestValue;
    return QStringLiteral("(LAWNAM || '%1') Like '%%2b'")
        .arg(letters(longest - 35), letters(longest / 2 - 1 - variant % 100));
}

// Pieces made by `piece(0)`, `piece(1)` ... joined by `glue`, as many as fit into maxLength.
QString joined(const std::function<QString(int)>& piece, const QString& glue, int maxLength) {
    QString out = piece(0);
    for (int i = 1;; ++i) {
        const QString next = piece(i);
        if (out.size() + glue.size() + next.size() > maxLength)
            return out;
        out += glue + next;
    }
}

QString joined(const QString& piece, const QString& glue, int maxLength) {
    return joined([&piece](int) { return piece; }, glue, maxLength);
}

}  // namespace

class ReadOnlyRunTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(TestDatabase::clear());
        QVERIFY(TestDatabase::exec(
            QStringLiteral(
                "WITH RECURSIVE C(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM C WHERE X < %1) "
                "INSERT INTO LEXLIB.LAWADR (LAWRGS, LAWNUM, LAWNAM, LAWST1, LAWZIP) "
                "SELECT X, 1, 'NAME ' || X, 'STREET', 62701 FROM C")
                .arg(kAttorneys)));
        QVERIFY(TestDatabase::exec(
            QStringLiteral("INSERT INTO LEXLIB.ARYSEC (SECUSR, SECNAM, SECF04, SECF50) VALUES "
                           "('CLERK1', 'CLERK ONE', 'Y', 'Y')")));
        if (onServer())
            QVERIFY(TestDatabase::exec(QStringLiteral("CREATE SEQUENCE lexlib.zt_hubseq")));
    }

    void init() {
        Database::setReadOnlyTimeLimit(30000);
        Database::setReadOnlyResultLimit(256LL * 1024 * 1024);
        Database::configureReading(ConnectionSettings());
    }

    void cleanup() { init(); }

    // Conditions of every class that was found to get past the check, refused by it before
    // anything reaches an engine: one message, nothing written, the clerk's session goes on.
    void refusedBeforeItRuns_data() {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("named");
        const int longest = SqlCondition::kLongestValue;
        const QString pastValue =
            QLocale(QLocale::English).toString(longest) + QStringLiteral(" characters");
        QTest::newRow("a lone surrogate that the ODBC driver joins with the closing quote")
            << QStringLiteral("LAWNAM = '") + kLoneHigh +
                   QStringLiteral(
                       "' Or ''='; Commit; Set Session Characteristics As "
                       "Transaction Read Write; Update LEXLIB.LAWADR Set LAWST1 = "
                       "'X'; Select '")
            << "U+D800";
        QTest::newRow("a lone surrogate before a sleep per row")
            << QStringLiteral("LAWNAM = '") + kLoneHigh +
                   QStringLiteral("' Or pg_sleep(1) Is Null Or ''='")
            << "U+D800";
        QTest::newRow("a non-character in a literal")
            << QStringLiteral("LAWNAM = '\uFFFE'") << "U+FFFE";
        QTest::newRow("the translator's padding as wide as an int")
            << "Char(Decimal(LAWZIP, 2147483647, 0)) Like '%x'"
            << "1 to 63";
        QTest::newRow("a padding past DB2's precision") << "Char(Decimal(LAWZIP, 64, 0)) Like '%x'"
                                                        << "1 to 63";
        QTest::newRow("values built past the limit with the translator's padding")
            << QStringLiteral("LAWNAM Like ") +
                   joined(QStringLiteral("Char(Decimal(LAWZIP, 63, 0))"), QStringLiteral(" || "),
                          longest)
            << pastValue;
        QTest::newRow("a literal of a megabyte")
            << QStringLiteral("LAWNAM Like '%") + letters(1000000) + QStringLiteral("%'")
            << "65,536 characters";
        QTest::newRow("an In list of a megabyte")
            << QStringLiteral("LAWRGS In (1") + QString(QStringLiteral(",1")).repeated(500000) +
                   QLatin1Char(')')
            << "65,536 characters";
        QTest::newRow("a pattern past the longest value")
            << QStringLiteral("LAWNAM Like '%") + letters(longest) + QStringLiteral("%'")
            << pastValue;
        QTest::newRow("numbers multiplied into thousands of digits")
            << QStringLiteral("LAWZIP * ") +
                   joined(QStringLiteral("1E38"), QStringLiteral(" * "), longest) +
                   QStringLiteral(" > 0")
            << pastValue;
        QTest::newRow("the clerks' rights, one yes-or-no at a time")
            << "(Select Substr(SECF04, 1, 1) From LEXLIB.ARYSEC Where SECUSR = 'CLERK1') = 'Y'"
            << "ARYSEC";
        QTest::newRow("the rights table by its system name")
            << "LAWRGS In (Select 1 From LEXLIB/ARYSEC)"
            << "ARYSEC";
        QTest::newRow("the server's password table")
            << "LAWNAM In (Select rolpassword From pg_catalog.pg_authid)"
            << "ROLPASSWORD";
        QTest::newRow("a run of 40,000 operator characters")
            << QStringLiteral("LAWRGS = 1 ") + QString(QStringLiteral("+-")).repeated(20000) +
                   QStringLiteral(" 1")
            << "";
    }
    void refusedBeforeItRuns() {
        QFETCH(QString, condition);
        QFETCH(QString, named);
        const QStringList before = registry();
        const QString sequence = sequenceState();
        const Outcome out = search(condition);
        QVERIFY(out.refusedByCheck);
        QCOMPARE(out.messages.size(), 1);
        QVERIFY2(out.messages.first().contains(named), qPrintable(out.messages.first()));
        QVERIFY2(out.messages.first().size() < 300, qPrintable(out.messages.first().left(400)));
        QCOMPARE(registry(), before);
        QCOMPARE(sequenceState(), sequence);
        QVERIFY(clerkGoesOn());
    }

    // Text that is not valid Unicode, handed to the service past the check: the ODBC driver never
    // sees it (statement or bound value); on the other engines the literal stays one literal.
    // Nothing is written either way.
    void invalidTextNeverReachesTheDriver_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QVariantList>("values");
        QTest::newRow("in the statement's text")
            << QStringLiteral("Select * From LEXLIB.LAWADR Where LAWNAM = '") + kLoneHigh +
                   QStringLiteral("' Or ''='; Update LEXLIB.LAWADR Set LAWST1 = 'X'; Select '")
            << QVariantList{};
        QTest::newRow("in a bound value")
            << QStringLiteral("Select * From LEXLIB.LAWADR Where LAWNAM = ?")
            << QVariantList{QStringLiteral("A") + kLoneHigh + QStringLiteral("'")};
    }
    void invalidTextNeverReachesTheDriver() {
        QFETCH(QString, statement);
        QFETCH(QVariantList, values);
        const QStringList before = registry();
        for (bool readOnly : {true, false}) {
            clsAS400Query q;
            q.setReadOnly(readOnly);
            QList<qint32> numbers;
            QObject::connect(&q, &clsAS400Query::Error,
                             [&numbers](qint32& number, QString&) { numbers << number; });
            QCOMPARE(q.Execute(statement, values), 0);
            if (currentEngine() == Engine::Odbc)
                QCOMPARE(numbers, QList<qint32>{22021});
            QVERIFY(numbers.size() <= 1);
        }
        QCOMPARE(registry(), before);
        QVERIFY(clerkGoesOn());
    }

    // A read-only run cannot make the runs after it read-write by what it sets: each runs in a
    // READ ONLY transaction of its own, which no setting of the session undoes.
    void runCannotTurnItselfReadWrite() {
        if (!onServer())
            QSKIP("query_only is set for each run by the service itself");
        const QString sequence = sequenceState();
        runReadOnly(QStringLiteral(
            "Select set_config('default_transaction_read_only', 'off', false) As X"));
        runReadOnly(
            QStringLiteral("Select set_config('transaction_read_only', 'off', false) "
                           "As X"));
        const Outcome moved =
            runReadOnly(QStringLiteral("Select nextval('lexlib.zt_hubseq') As X"));
        QCOMPARE(moved.rows, 0);
        QCOMPARE(moved.messages.size(), 1);
        QCOMPARE(sequenceState(), sequence);
        const Outcome written = runReadOnly(
            QStringLiteral("With D As (Update LEXLIB.LAWADR Set LAWST1 = 'X' Returning LAWRGS) "
                           "Select * From D"));
        QCOMPARE(written.messages.size(), 1);
        QCOMPARE(TestDatabase::rows(
                     QStringLiteral("SELECT COUNT(*) FROM LEXLIB.LAWADR WHERE LAWST1 = 'X'")),
                 QStringList{"0"});
        QVERIFY(clerkGoesOn());
    }

    // Accepted conditions that would each keep an engine busy for a long time over the court's
    // rows, with no single step of them long: the engine stops them at the time limit, the
    // client is answered within a few seconds of it, and on a server no session of the
    // database is left running or in a transaction.
    void longestAcceptedConditionsStopWithinTheLimit_data() {
        QTest::addColumn<QString>("condition");
        // Whether every engine needs longer than the limit for it, or only PostgreSQL through
        // libpq (SQLite's numbers are doubles, quickly multiplied, and PostgreSQL's products take
        // it about as long as the ODBC driver's limit of whole seconds).
        QTest::addColumn<bool>("longOnEveryEngine");
        QTest::newRow("the hardest Likes of the longest condition")
            << joined(hardestLike, QStringLiteral(" Or "), SqlCondition::kLongestCondition) << true;
        QTest::newRow("subqueries of every row for every row")
            << "(Select Count(*) From LEXLIB.LAWADR A Where A.LAWRGS <> LAWADR.LAWRGS And "
               "A.LAWRGS > (Select Count(*) From LEXLIB.LAWADR B Where B.LAWRGS <> A.LAWRGS)) "
               "> 0"
            << true;
        // Products of many-digit numbers, each of them as long as a value may grow.
        const auto product = [](int i) {
            return QStringLiteral("LAWZIP * ") +
                   joined(letters(38, '9'), QStringLiteral(" * "),
                          SqlCondition::kLongestValue * 7 / 8) +
                   QStringLiteral(" < -%1").arg(i);
        };
        QTest::newRow("numbers multiplied up to the longest value")
            << joined(product, QStringLiteral(" Or "), SqlCondition::kLongestCondition) << false;
    }
    void longestAcceptedConditionsStopWithinTheLimit() {
        QFETCH(QString, condition);
        QFETCH(bool, longOnEveryEngine);
        QVERIFY2(SqlCondition(condition).isValid(), qPrintable(SqlCondition(condition).error()));
        const QStringList before = registry();
        Database::setReadOnlyTimeLimit(kTimeLimit);
        const Outcome out = search(condition);
        QVERIFY2(out.milliseconds < kTimeLimit + kGrace,
                 qPrintable(QStringLiteral("%1 ms").arg(out.milliseconds)));
        if (longOnEveryEngine || currentEngine() == Engine::PostgreSql) {
            QCOMPARE(out.numbers, QList<qint32>{clsAS400Query::kStoppedNumber});
            QCOMPARE(out.messages, QStringList{"The search took too long and was stopped."});
        } else {
            QVERIFY(out.numbers.isEmpty() ||
                    out.numbers == QList<qint32>{clsAS400Query::kStoppedNumber});
        }
        if (onServer())
            QCOMPARE(busySessions(kGrace), 0);
        QCOMPARE(registry(), before);
        QVERIFY(clerkGoesOn());
    }

    // A result past the rows' bound is stopped while it is read, on every engine: the client
    // never holds the whole of it, and the clerk is told the search needed more memory.
    void resultPastItsBoundIsStoppedAsItComes() {
        const PeakMemory peak;
        if (!peak.isUsable())
            QSKIP("this system does not tell a process's peak memory");
        Database::setReadOnlyResultLimit(1024 * 1024);
        // About 100 MB of rows.
        const Outcome out = runReadOnly(
            onServer()
                ? QStringLiteral("Select repeat('x', 1000) As X From generate_series(1, 100000)")
                : QStringLiteral("With Recursive C(X) As (Select 1 Union All Select X + 1 From "
                                 "C Where X < 100000) Select zeroblob(1000) As X From C"));
        QCOMPARE(out.numbers, QList<qint32>{clsAS400Query::kTooLargeNumber});
        QCOMPARE(out.messages,
                 QStringList{"The search needed more memory than it may use and was stopped."});
        QVERIFY2(peak.growthKiB() < 32 * 1024,
                 qPrintable(QStringLiteral("%1 KiB").arg(peak.growthKiB())));
        if (onServer())
            QCOMPARE(busySessions(kGrace), 0);
        QVERIFY(clerkGoesOn());
    }

    // The engine's own functions take no width from a statement beyond DB2's: a statement that
    // reaches them past the check is refused, not built.
    void widthsPastDb2sAreRefusedByTheEngine_data() {
        QTest::addColumn<QString>("statement");
        QTest::newRow("the padding of a decimal's text")
            << "Select Char(Decimal(LAWZIP, 2147483647, 0)) As X From LEXLIB.LAWADR";
        QTest::newRow("a scale past the precision")
            << "Select Decimal(LAWZIP, 5, 99) As X From LEXLIB.LAWADR";
        QTest::newRow("SQLite's own decimal text, as wide as a whole number")
            << "Select ZANTO_CHAR_DECIMAL(LAWZIP, 2147483647, 0) As X From LEXLIB.LAWADR";
        QTest::newRow("SQLite's own digits, a hundred million wide")
            << "Select DIGITS(LAWZIP, 100000000) As X From LEXLIB.LAWADR";
    }
    void widthsPastDb2sAreRefusedByTheEngine() {
        QFETCH(QString, statement);
        const PeakMemory peak;
        const Outcome out = runReadOnly(statement);
        QCOMPARE(out.rows, 0);
        QCOMPARE(out.messages.size(), 1);
        if (peak.isUsable())
            QVERIFY2(peak.growthKiB() < 32 * 1024,
                     qPrintable(QStringLiteral("%1 KiB").arg(peak.growthKiB())));
        QVERIFY(clerkGoesOn());
    }

    // The digits of the most negative whole number, which an accepted condition can ask for:
    // a value or one message, never a number past its type inside the engine's function.
    void digitsOfTheMostNegativeNumber() {
        const Outcome out =
            search(QStringLiteral("Digits(-9223372036854775808) <> '' And LAWRGS = 7"));
        QVERIFY(out.messages.size() + out.rows == 1);
        QVERIFY(clerkGoesOn());
    }

    // A second address for the SQL tab that cannot be used runs nothing at all, on any engine:
    // one message says why, and the clerk's own session goes on.
    void secondAddressFailsClosed_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("named");
        QTest::newRow("an SQLite file") << "sqlite:/tmp/zanto-reader.db"
                                        << "must be a PostgreSQL address";
        QTest::newRow("an ODBC data source") << "odbc:DSN=COURT_READER"
                                             << "must be a PostgreSQL address";
        QTest::newRow("an address that cannot be read") << "postgresql://[broken/court"
                                                        << "Cannot use the database";
        QTest::newRow("an address with a password") << "postgresql://reader:s3cret@localhost/court"
                                                    << "must not contain a password";
        QTest::newRow("an unknown scheme") << "mysql://localhost/court"
                                           << "Cannot use the database";
    }
    void secondAddressFailsClosed() {
        QFETCH(QString, address);
        QFETCH(QString, named);
        Database::configureReading(address, QStringLiteral("named by ZANTO_SQL_TAB_DATABASE"));
        const Outcome out = search(QStringLiteral("LAWRGS = 7"));
        QCOMPARE(out.rows, 0);
        QCOMPARE(out.messages.size(), 1);
        QVERIFY2(out.messages.first().contains(named), qPrintable(out.messages.first()));
        QVERIFY(!out.messages.first().contains(QLatin1String("s3cret")));
        QVERIFY(!out.inTheStatement);
        QVERIFY(clerkGoesOn());
    }

    // A PostgreSQL second address is for a court on a PostgreSQL server only.
    void secondAddressOnAnotherEngineFailsClosed() {
        if (currentEngine() == Engine::PostgreSql)
            QSKIP("a court on a PostgreSQL server may have one");
        Database::configureReading(QStringLiteral("postgresql://reader@localhost/court"),
                                   QStringLiteral("named by ZANTO_SQL_TAB_DATABASE"));
        const Outcome out = search(QStringLiteral("LAWRGS = 7"));
        QCOMPARE(out.rows, 0);
        QCOMPARE(out.messages.size(), 1);
        QVERIFY2(out.messages.first().contains(QLatin1String("PostgreSQL server")),
                 qPrintable(out.messages.first()));
    }

    // The SQL tab's role on the server: the deployment guide's (and the README's) reading role
    // reads the attorneys but not the clerks' rights, and a refused right is told as such; a role
    // that may do more than select, or that cannot log in, is refused before any condition runs.
    void secondAddressRole_data() {
        QTest::addColumn<QStringList>("grants");  // %1: the role
        QTest::addColumn<QString>("refusal");     // empty: the role is taken
        const QStringList guide{QStringLiteral("CREATE ROLE %1 LOGIN"),
                                QStringLiteral("GRANT USAGE ON SCHEMA LEXLIB TO %1"),
                                QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA LEXLIB TO %1"),
                                QStringLiteral("REVOKE SELECT ON LEXLIB.ARYSEC FROM %1")};
        QTest::newRow("the reading role of the guide") << guide << "";
        QTest::newRow("a role that may write to the registry")
            << (guide + QStringList{QStringLiteral("GRANT INSERT ON LEXLIB.LAWADR TO %1")})
            << "may change LEXLIB's tables";
        QTest::newRow("a role that may move a sequence")
            << (guide + QStringList{QStringLiteral("GRANT USAGE ON SEQUENCE lexlib.zt_hubseq TO "
                                                   "%1")})
            << "may move LEXLIB's sequences";
        QTest::newRow("a role that may end other sessions")
            << (guide + QStringList{QStringLiteral("GRANT pg_signal_backend TO %1")})
            << "may end other sessions";
        QTest::newRow("a role that may create roles")
            << QStringList{QStringLiteral("CREATE ROLE %1 LOGIN CREATEROLE")} << "may create roles";
        QTest::newRow("a role that does not exist") << QStringList{} << "Cannot open";
    }
    void secondAddressRole() {
        if (currentEngine() != Engine::PostgreSql)
            QSKIP("a second address is for a court on a PostgreSQL server");
        QFETCH(QStringList, grants);
        QFETCH(QString, refusal);
        ConnectionSettings reading;
        QString error;
        QVERIFY(ConnectionSettings::parse(TestDatabase::address(), &reading, &error));
        reading.pgUser = reading.pgDatabase + QStringLiteral("_sqltab");
        for (const QString& statement : grants)
            QVERIFY(TestDatabase::execOnFixtureSession(statement.arg(reading.pgUser)));
        Database::configureReading(reading);
        const QString sequence = sequenceState();

        const Outcome found = search(QStringLiteral("LAWRGS = 7"));
        const Outcome rights = runReadOnly(QStringLiteral("Select * From LEXLIB.ARYSEC"));
        const Outcome moved =
            runReadOnly(QStringLiteral("Select nextval('lexlib.zt_hubseq') As X"));
        Database::configureReading(ConnectionSettings());
        for (const QString& statement :
             {QStringLiteral("DROP OWNED BY %1"), QStringLiteral("DROP ROLE %1")})
            TestDatabase::execOnFixtureSession(statement.arg(reading.pgUser));

        QCOMPARE(sequenceState(), sequence);
        QCOMPARE(moved.rows, 0);
        if (!refusal.isEmpty()) {
            QCOMPARE(found.rows, 0);
            QCOMPARE(found.messages.size(), 1);
            QVERIFY2(found.messages.first().contains(refusal), qPrintable(found.messages.first()));
            QVERIFY(!found.inTheStatement);
            return;
        }
        QCOMPARE(found.rows, 1);
        QVERIFY(found.messages.isEmpty());
        QCOMPARE(rights.rows, 0);
        QCOMPARE(rights.numbers, QList<qint32>{42501});  // insufficient_privilege
        QVERIFY(!rights.inTheStatement);
    }

    // What goes wrong on the SQL tab is told by its kind: the clerk's own mistakes in the
    // condition are the statement's, anything else (a refused right, a limit, a refusal of the
    // service) is not.
    void failuresAreToldByKind_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("inTheStatement");
        QTest::newRow("a syntax error") << "Select * From LEXLIB.LAWADR Where LAWRGS = = 1" << true;
        QTest::newRow("a column that is not there")
            << "Select * From LEXLIB.LAWADR Where NOSUCH = 1" << true;
        QTest::newRow("a write refused") << "Delete From LEXLIB.LAWADR" << false;
        QTest::newRow("a second statement refused")
            << "Select * From LEXLIB.LAWADR; Delete From LEXLIB.LAWADR" << false;
    }
    void failuresAreToldByKind() {
        QFETCH(QString, statement);
        QFETCH(bool, inTheStatement);
        const Outcome out = runReadOnly(statement);
        QCOMPARE(out.messages.size(), 1);
        QCOMPARE(out.inTheStatement, inTheStatement);
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    ReadOnlyRunTest tc;
    return runOnEngines(&tc, argc, argv, {Engine::Sqlite, Engine::PostgreSql, Engine::Odbc});
}
#include "tst_readonlyrun.moc"
