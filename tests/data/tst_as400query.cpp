// The database service as the windows use it: results, rows affected, the error event,
// transactions on the shared connection and the statement-failure hook.

#include <QCoreApplication>
#include <QDate>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <memory>

#include "ServerFailures.h"
#include "TestDatabase.h"
#include "data/ConnectionSettings.h"
#include "data/Database.h"
#include "data/DatabaseTransaction.h"
#include "data/ErrorPresenter.h"
#include "data/PgConnection.h"
#include "data/SqliteStatementCache.h"
#include "data/clsAS400Query.h"

using namespace zanto;
using namespace zanto::test;

namespace {

// Drives the query object through whole statement lives and compares its results with what the
// database then holds. Before each test init lays down four addresses: two for attorney 1 and one
// each for attorneys 2 and 3, and the expected numbers follow from these. Query objects share one
// service connection, its transactions and its kept statements, so several tests run two objects
// in turn to show that neither disturbs the other. Failures arrive through the Error signal, which
// this log collects by reference to itself; it must therefore outlive the statements run on an
// attached object. Engine-specific tests skip themselves elsewhere.
struct ErrorLog {
    QList<qint32> numbers;
    QStringList texts;
    void attach(clsAS400Query& q) {
        QObject::connect(&q, &clsAS400Query::Error, [this](qint32& n, QString& t) {
            numbers << n;
            texts << t;
        });
    }
};

// Counts through the fixture instead of a query object under test. An empty answer turns into 0,
// so a count expected to be 0 does not by itself prove that the statement ran.
int countRows(const QString& table) {
    return TestDatabase::rows(QStringLiteral("SELECT COUNT(*) FROM LEXLIB.%1").arg(table))
        .value(0)
        .toInt();
}

// How many statements the engine has been given to prepare so far: compiled on SQLite, sent to
// the server on PostgreSQL.
qint64 preparesSoFar() {
    // Only differences between two readings mean anything, as the counter also holds what earlier
    // statements caused.
    if (currentEngine() == Engine::PostgreSql)
        return Database::postgres()->preparesSent();
    return SqliteStatementCache::compiles();
}

// The statements the connection keeps prepared, and its bound on them.
int statementsKept() {
    if (currentEngine() == Engine::PostgreSql)
        return Database::postgres()->cachedStatementCount();
    return SqliteStatementCache::cachedCount();
}
// Lets a test read the bound before lowering it, so that it can put the same number back
// afterwards.
int keptStatementLimit() {
    if (currentEngine() == Engine::PostgreSql)
        return Database::postgres()->statementCacheLimit();
    return SqliteStatementCache::limit();
}
void limitKeptStatements(int limit) {
    if (currentEngine() == Engine::PostgreSql)
        Database::postgres()->setStatementCacheLimit(limit);
    else
        SqliteStatementCache::setLimit(limit);
}

// The statement must name its count RCDCNT. The result of Execute is ignored: a failed run leaves
// no current row, the field is then invalid and the function gives 0, so tests that expect 0 and
// care about failures need an ErrorLog as well.
int countOf(clsAS400Query& q, const QString& statement, const QVariantList& values) {
    q.Execute(statement, values);
    return q.FieldValue(QStringLiteral("RCDCNT")).toInt();
}

}  // namespace

class AS400QueryTest : public QObject {
    Q_OBJECT

private slots:
    // The addresses are (1,1), (1,2), (2,1) and (3,1). A condition on LAWNUM=1 therefore finds
    // three rows, and one on LAWRGS=1 finds two.
    void init() {
        QVERIFY(TestDatabase::clear());
        QVERIFY(TestDatabase::exec(QStringLiteral(
            "INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM) VALUES (1,1,'ADAMS, AMY'),"
            "(1,2,'ADAMS, AMY'),(2,1,'BAKER, BOB'),(3,1,'CRUZ, CAL')")));
        // Zero leaves no statement chosen to fail, in case an earlier test stopped before its
        // armed failure was used up.
        Database::failStatement(0);
    }

    // For a SELECT, Execute answers 1 when there is a current row, not the number of rows: three
    // rows match here and the result is still 1. The object already stands on the first of them,
    // so the loop reads before it moves.
    void selectStandsOnFirstRowAndWalksToEof() {
        clsAS400Query q;
        QCOMPARE(q.Execute(QStringLiteral("Select * From LEXLIB.LAWADR Where LAWNUM=? Order By "
                                          "LAWRGS"),
                           {1}),
                 1);
        QStringList names;
        while (!q.EOF()) {
            names << q.FieldValue(QStringLiteral("LAWNAM")).toString();
            q.MoveNext();
        }
        QCOMPARE(names, (QStringList{"ADAMS, AMY", "BAKER, BOB", "CRUZ, CAL"}));
        q.MoveNext();  // past the end stays at the end
        QVERIFY(q.EOF());
        // With no current row a field gives an invalid variant, not the value of the last row
        // walked.
        QVERIFY(!q.FieldValue(QStringLiteral("LAWNAM")).isValid());
    }

    // A SELECT that finds nothing returns 0, the same as a failed one. Callers who must tell them
    // apart need the error number or the Error signal.
    void selectWithoutRowsReturnsZero() {
        clsAS400Query q;
        QCOMPARE(q.Execute(QStringLiteral("Select * From LEXLIB.LAWADR Where LAWRGS=?"), {99}), 0);
        QVERIFY(q.EOF());
    }

    // The outer result is walked while the inner object updates and reads the very rows it covers.
    // The order (1,1), (1,2), (2,1), (3,1) gives attorney 1 twice in the expected list, and a walk
    // cut short or restarted by the inner statements would show up there.
    void resultsStayOpenWhileOtherStatementsRun() {
        clsAS400Query outer;
        clsAS400Query inner;
        QStringList seen;
        for (outer.Execute(QStringLiteral("Select LAWRGS,LAWNUM From LEXLIB.LAWADR Order By "
                                          "LAWRGS,LAWNUM"));
             !outer.EOF(); outer.MoveNext()) {
            inner.Execute(QStringLiteral("Update LEXLIB.LAWADR Set LAWFRM=? Where LAWRGS=? And "
                                         "LAWNUM=?"),
                          {"SEEN", outer.FieldValue(QStringLiteral("LAWRGS")),
                           outer.FieldValue(QStringLiteral("LAWNUM"))});
            inner.Execute(QStringLiteral("Select LAWFRM From LEXLIB.LAWADR Where LAWRGS=? And "
                                         "LAWNUM=?"),
                          {outer.FieldValue(QStringLiteral("LAWRGS")),
                           outer.FieldValue(QStringLiteral("LAWNUM"))});
            seen << outer.FieldValue(QStringLiteral("LAWRGS")).toString() + QLatin1Char('/') +
                        inner.FieldValue(QStringLiteral("LAWFRM")).toString();
        }
        QCOMPARE(seen, (QStringList{"1/SEEN", "1/SEEN", "2/SEEN", "3/SEEN"}));
    }

    // Attorney 1 has two addresses, hence the count of 2. An unknown column name is not an error:
    // it gives an invalid variant, which toInt would quietly turn into 0, so the check is on
    // isValid.
    void fieldValueIgnoresCaseAndUnknownNamesAreInvalid() {
        clsAS400Query q;
        q.Execute(QStringLiteral("Select LAWRGS, Count(*) As RCDCNT From LEXLIB.LAWADR Where "
                                 "LAWRGS=? Group By LAWRGS"),
                  {1});
        QCOMPARE(q.FieldValue(QStringLiteral("RCDCNT")).toInt(), 2);
        QCOMPARE(q.FieldValue(QStringLiteral("rcdcnt")).toInt(), 2);
        QCOMPARE(q.FieldValue(QStringLiteral("LawRgs")).toInt(), 1);
        QVERIFY(!q.FieldValue(QStringLiteral("NOSUCH")).isValid());
    }

    // Names are remembered by the address of their text: many more name objects than there is
    // room to remember, asked for in turn and again, each still find their own column.
    void everyNameFindsItsColumnAmongMany() {
        // Column C0 holds 0, C1 holds 1 and so on up to C39, so the value read back tells which
        // column was really found.
        QStringList columns;
        for (int i = 0; i < 40; ++i)
            columns << QStringLiteral("%1 As C%2").arg(i).arg(i);
        clsAS400Query q;
        q.Execute(QStringLiteral("Select %1 From LEXLIB.LAWADR Where LAWRGS=? And LAWNUM=?")
                      .arg(columns.join(QStringLiteral(", "))),
                  {1, 1});
        QVERIFY(!q.EOF());
        // Six rounds of 40 names make 240 separate strings, built at run time so that each has
        // text of its own. Odd rounds are in lower case, which also tests that letter case is
        // ignored. The vector keeps them all alive, so their addresses stay distinct during the
        // passes.
        std::vector<QString> names;
        for (int copy = 0; copy < 6; ++copy)
            for (int i = 0; i < 40; ++i)
                names.push_back(copy % 2 ? QStringLiteral("c%1").arg(i)
                                         : QStringLiteral("C%1").arg(i));
        for (int pass = 0; pass < 3; ++pass)
            for (size_t n = 0; n < names.size(); ++n) {
                // Seven shares no factor with 240, so each pass visits every name once but in a
                // scattered order, and each pass starts 13 places further on. For pass 1 and n =
                // 10 the place is 70 + 13 = 83, which is C3 in the third round, and 83 % 40 gives
                // 3.
                const size_t at = (n * 7 + static_cast<size_t>(pass) * 13) % names.size();
                QCOMPARE(q.FieldValue(names[at]).toInt(), static_cast<int>(at % 40));
            }
    }

    void writesReturnRowsAffected_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<int>("affected");
        QTest::newRow("update of two addresses")
            << QStringLiteral("Update LEXLIB.LAWADR Set LAWFRM=? Where LAWRGS=?")
            << QVariantList{"FIRM", 1} << 2;
        QTest::newRow("update of nothing") << QStringLiteral(
                                                  "Update LEXLIB.LAWADR Set LAWFRM=? "
                                                  "Where LAWRGS=?")
                                           << QVariantList{"FIRM", 42} << 0;
        QTest::newRow("insert") << QStringLiteral(
                                       "Insert Into LEXLIB.LAWADR (LAWRGS,LAWNUM,"
                                       "LAWNAM) Values (?,?,?)")
                                << QVariantList{4, 1, "DIAZ, DEE"} << 1;
        QTest::newRow("delete of all addresses")
            << QStringLiteral("Delete From LEXLIB.LAWADR Where LAWRGS=?") << QVariantList{1} << 2;
    }

    // For a write, Execute returns the number of rows changed, so 0 is an ordinary answer when
    // nothing matches. The empty error log is what separates that case from a failure, and EOF
    // holds because a write leaves no rows to walk.
    void writesReturnRowsAffected() {
        QFETCH(QString, statement);
        QFETCH(QVariantList, params);
        QFETCH(int, affected);
        clsAS400Query q;
        ErrorLog log;
        log.attach(q);
        QCOMPARE(q.Execute(statement, params), affected);
        QVERIFY(log.texts.isEmpty());
        QVERIFY(q.EOF());
    }

    // The expected rows follow from the fixture: LAWNUM=1 matches three addresses, and the
    // subquery finds attorney 1, who has two. The semicolon inside quotes must run and find
    // nothing, which is why the runs column is needed beside the rows column.
    void readOnlyObjectOnlyReads_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<int>("rows");
        QTest::newRow("a condition reads")
            << "Select * From LEXLIB.LAWADR Where LAWNUM = 1" << true << 3;
        QTest::newRow("a subquery reads")
            << "Select * From LEXLIB.LAWADR Where LAWRGS In (Select LAWRGS From LEXLIB.LAWADR "
               "Where LAWNUM = 2)"
            << true << 2;
        QTest::newRow("a semicolon inside a text is only text")
            << "Select * From LEXLIB.LAWADR Where LAWNAM = 'A;B'" << true << 0;
        QTest::newRow("a second statement is refused")
            << "Select * From LEXLIB.LAWADR Where 1=1; Delete From LEXLIB.LAWADR" << false << 0;
        QTest::newRow("a trailing semicolon is refused")
            << "Select * From LEXLIB.LAWADR Where 1=1;" << false << 0;
        QTest::newRow("a write is refused")
            << "Delete From LEXLIB.LAWADR Where LAWRGS = 1" << false << 0;
        QTest::newRow("a write in a common table expression is refused")
            << "With D As (Delete From LEXLIB.LAWADR Returning *) Select * From D" << false << 0;
    }

    void readOnlyObjectOnlyReads() {
        QFETCH(QString, statement);
        QFETCH(bool, runs);
        QFETCH(int, rows);
        clsAS400Query q;
        q.setReadOnly(true);
        ErrorLog log;
        log.attach(q);
        q.Execute(statement);
        // The log must be empty exactly when the statement is allowed. Without this check, a
        // refused statement and one that finds no row would look alike, as both give 0 rows.
        QCOMPARE(log.texts.isEmpty(), runs);
        int seen = 0;
        for (; !q.EOF(); q.MoveNext())
            ++seen;
        QCOMPARE(seen, rows);
        // Checked for each case, the allowed ones too, since no text run by a read-only object may
        // change the four addresses.
        QCOMPARE(countRows(QStringLiteral("LAWADR")), 4);
        // The connection is left as it was: writes go on elsewhere.
        clsAS400Query writer;
        QCOMPARE(writer.Execute(QStringLiteral("Update LEXLIB.LAWADR Set LAWFRM='X' Where "
                                               "LAWRGS=?"),
                                {1}),
                 2);
        QCOMPARE(Database::transactionDepth(), 0);
    }

    // The text is set once and then run by passing an empty statement, which means the text
    // already held. The registrations go 3, 2, 1 so that a value left over from the previous run
    // would give the wrong name.
    void heldStatementRunsWithNewValues() {
        clsAS400Query q;
        q.setPrepared(true);
        q.setSQL(QStringLiteral("Select LAWNAM From LEXLIB.LAWADR Where LAWRGS=? And LAWNUM=1"));
        QStringList names;
        for (int regis : {3, 2, 1}) {
            QCOMPARE(q.Execute(QString(), {regis}), 1);
            names << q.FieldValue(QStringLiteral("LAWNAM")).toString();
        }
        QCOMPARE(names, (QStringList{"CRUZ, CAL", "BAKER, BOB", "ADAMS, AMY"}));
        QCOMPARE(q.SQL(),
                 QStringLiteral("Select LAWNAM From LEXLIB.LAWADR Where LAWRGS=? And LAWNUM=1"));
        // Omitting the values leaves the marker empty; it never reuses the last run's value.
        QCOMPARE(q.Execute(QString()), 0);
    }

    // Texts bound one run after another: each run finds by its own text, a null text is an
    // empty one, and a run without values never finds by the last run's text.
    void heldStatementRunsWithNewTexts() {
        clsAS400Query q;
        q.setPrepared(true);
        q.setSQL(QStringLiteral("Select LAWRGS From LEXLIB.LAWADR Where LAWNAM=? And LAWNUM=1"));
        // The number is the registration to be found, or 0 for no match. The accented name has as
        // many characters as BAKER, BOB and must not match it, and the last text repeats the first
        // to show that nothing from the runs between them lingers.
        const QList<QPair<QString, int>> runs{{QStringLiteral("CRUZ, CAL"), 3},
                                              {QStringLiteral("ADAMS, AMY"), 1},
                                              {QString(), 0},
                                              {QStringLiteral("BAKER, BOB"), 2},
                                              {QStringLiteral("B\u00c4KER, B\u00d6B"), 0},
                                              {QStringLiteral("CRUZ, CAL"), 3}};
        for (const auto& [name, regis] : runs) {
            QCOMPARE(q.Execute(QString(), {name}), regis ? 1 : 0);
            // Works for the misses as well: with no current row the invalid field converts to 0,
            // the number those runs carry.
            QCOMPARE(q.FieldValue(QStringLiteral("LAWRGS")).toInt(), regis);
        }
        QCOMPARE(q.Execute(QString()), 0);
    }

    void failureRaisesErrorBeforeExecuteReturns() {
        clsAS400Query q;
        bool raisedInside = false;
        bool returned = false;
        connect(&q, &clsAS400Query::Error, [&](qint32&, QString& text) {
            // True only if the handler runs while Execute is still under way, because the flag it
            // looks at is set on the line after the call. A signal delivered later through the
            // event loop would find it already set and fail the test.
            raisedInside = !returned;
            QVERIFY(!text.isEmpty());
        });
        const qint32 result = q.Execute(QStringLiteral("Select * From LEXLIB.NOSUCHTABLE"));
        returned = true;
        QVERIFY(raisedInside);
        QCOMPARE(result, 0);
        QVERIFY(q.EOF());
        QVERIFY(!q.lastErrorText().isEmpty());
        // The object stays usable.
        QCOMPARE(q.Execute(QStringLiteral("Select * From LEXLIB.LAWADR Where LAWRGS=?"), {2}), 1);
        // A successful run clears the number of the failure before it, so callers can read it
        // straight after any Execute.
        QCOMPARE(q.lastErrorNumber(), 0);
    }

    void engineErrorCarriesItsNumber() {
        clsAS400Query q;
        ErrorLog log;
        log.attach(q);
        // A second address 1 for the same attorney breaks the key.
        q.Execute(QStringLiteral("Insert Into LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM) Values (?,?,?)"),
                  {1, 1, "AGAIN"});
        QCOMPARE(log.numbers.size(), 1);
        // SQLite: SQLITE_CONSTRAINT_PRIMARYKEY; PostgreSQL: SQLSTATE 23505.
        QCOMPARE(log.numbers.first(), currentEngine() == Engine::Sqlite ? 1555 : 23505);
        // The refused row must not be there, and the original address 1 must not have been
        // replaced by it.
        QCOMPARE(countRows(QStringLiteral("LAWADR")), 4);
    }

    void showErrorGoesToThePresenter() {
        qint32 shownNumber = 0;
        QString shownText;
        QObject* shownParent = nullptr;
        // The handler writes to this test's local variables by reference, so it has to be taken
        // out again before the function ends. That is done below ahead of the comparisons, since a
        // failing comparison returns at once.
        ErrorPresenter::install([&](QObject* parent, qint32 n, const QString& t) {
            shownParent = parent;
            shownNumber = n;
            shownText = t;
        });
        QObject window;
        clsAS400Query q;
        // Makes the very next statement fail with this text. The object keeps the failure, with
        // the number -901, until ShowError passes it on together with the window given as parent.
        Database::failStatement(1, QStringLiteral("The system is down."));
        q.Execute(QStringLiteral("Select * From LEXLIB.LAWADR"));
        q.ShowError(&window);
        ErrorPresenter::install({});
        QCOMPARE(shownParent, &window);
        QCOMPARE(shownNumber, -901);
        QCOMPARE(shownText, QStringLiteral("The system is down."));
    }

    // The count starts at the call: the updates to A and B succeed, the third statement is refused
    // and the fourth runs again, so the failure happens once. Attorney 3 therefore goes straight
    // from an empty firm to D and C is never written.
    void nthStatementFails() {
        clsAS400Query q;
        ErrorLog log;
        log.attach(q);
        Database::failStatement(3);
        QCOMPARE(q.Execute(QStringLiteral("Update LEXLIB.LAWADR Set LAWFRM='A' Where LAWRGS=1")),
                 2);
        QCOMPARE(q.Execute(QStringLiteral("Update LEXLIB.LAWADR Set LAWFRM='B' Where LAWRGS=2")),
                 1);
        QCOMPARE(q.Execute(QStringLiteral("Update LEXLIB.LAWADR Set LAWFRM='C' Where LAWRGS=3")),
                 0);
        QCOMPARE(q.Execute(QStringLiteral("Update LEXLIB.LAWADR Set LAWFRM='D' Where LAWRGS=3")),
                 1);
        QCOMPARE(log.texts.size(), 1);
        QCOMPARE(TestDatabase::rows(QStringLiteral("SELECT LAWFRM FROM LEXLIB.LAWADR WHERE "
                                                   "LAWNUM=1 ORDER BY LAWRGS")),
                 (QStringList{"A", "B", "D"}));
    }

    // Leaving the block without a commit is what undoes the work; there is no explicit rollback
    // call. The count goes from 4 to 2 inside the first block, back to 4 after it, and to 2 for
    // good after the second.
    void transactionRollsBackUnlessCommitted() {
        clsAS400Query q;
        {
            DatabaseTransaction t;
            QVERIFY(t.isActive());
            q.Execute(QStringLiteral("Delete From LEXLIB.LAWADR Where LAWRGS=?"), {1});
            // The fixture's count already sees the deletion before anything is committed, so it
            // reads on the connection that holds the transaction.
            QCOMPARE(countRows(QStringLiteral("LAWADR")), 2);
        }
        QCOMPARE(countRows(QStringLiteral("LAWADR")), 4);
        {
            DatabaseTransaction t;
            q.Execute(QStringLiteral("Delete From LEXLIB.LAWADR Where LAWRGS=?"), {1});
            QVERIFY(t.commit());
        }
        QCOMPARE(countRows(QStringLiteral("LAWADR")), 2);
        QCOMPARE(Database::transactionDepth(), 0);
    }

    // Rolling back the inner transaction must undo only its own deletion. Attorney 1 goes with the
    // outer commit and attorney 2 comes back, which leaves 2 and 3. If the inner rollback reached
    // the outer work, registration 1 would still be listed.
    void innerTransactionIsASavepoint() {
        clsAS400Query q;
        DatabaseTransaction outer;
        q.Execute(QStringLiteral("Delete From LEXLIB.LAWADR Where LAWRGS=?"), {1});
        {
            DatabaseTransaction inner;
            q.Execute(QStringLiteral("Delete From LEXLIB.LAWADR Where LAWRGS=?"), {2});
            inner.rollback();
        }
        QVERIFY(outer.commit());
        QCOMPARE(TestDatabase::rows(QStringLiteral("SELECT LAWRGS FROM LEXLIB.LAWADR ORDER BY "
                                                   "LAWRGS")),
                 (QStringList{"2", "3"}));
    }

    // The first deletion succeeds and would stand on its own. It disappears only because the block
    // ends without a commit, so code that saves in several steps has to check each step before it
    // commits.
    void failedStatementInTransactionRollsAllBack() {
        clsAS400Query q;
        ErrorLog log;
        log.attach(q);
        {
            DatabaseTransaction t;
            q.Execute(QStringLiteral("Delete From LEXLIB.LAWADR Where LAWRGS=?"), {1});
            Database::failStatement(1);
            q.Execute(QStringLiteral("Delete From LEXLIB.LAWADR Where LAWRGS=?"), {2});
            QCOMPARE(log.texts.size(), 1);
            // The caller sees the failure and does not commit.
        }
        QCOMPARE(countRows(QStringLiteral("LAWADR")), 4);
    }

    // A text holding a second statement runs nothing, whatever the object and however the
    // second statement hides from the service's own ";" check: the engine refuses it whole.
    void secondStatementRunsNothing_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("text");
        // Attorney 1 exists, so the first half is a perfectly good query; only the second half
        // makes the text unacceptable.
        const QString plain =
            QStringLiteral("Select * From LEXLIB.LAWADR Where LAWRGS=1; Delete From LEXLIB.LAWADR");
        // PostgreSQL reads E'\'' as one quote; a scanner of plain '...' literals reads the
        // rest of the text as one literal and sees no ";".
        const QString escaped = QStringLiteral(
            "Select * From LEXLIB.LAWADR Where LAWNAM = E'\\'' ; Delete From LEXLIB.LAWADR ; "
            "Select ''");
        QTest::newRow("plain object, after a semicolon") << false << plain;
        QTest::newRow("plain object, behind an escape string") << false << escaped;
        QTest::newRow("read-only object, behind an escape string") << true << escaped;
    }
    void secondStatementRunsNothing() {
        QFETCH(bool, readOnly);
        QFETCH(QString, text);
        clsAS400Query q;
        q.setReadOnly(readOnly);
        ErrorLog log;
        log.attach(q);
        // The result 0 alone would also fit a query without rows, so the next two checks matter:
        // exactly one error was raised, and all four addresses are still there.
        QCOMPARE(q.Execute(text), 0);
        QCOMPARE(log.numbers.size(), 1);
        QCOMPARE(countRows(QStringLiteral("LAWADR")), 4);
        // The connection is fit for the next statement (no transaction left open or aborted).
        QCOMPARE(q.Execute(QStringLiteral("Select * From LEXLIB.LAWADR Where LAWRGS=?"), {2}), 1);
        QCOMPARE(Database::transactionDepth(), 0);
    }

    // A read-only object's statement is stopped by the engine itself once it runs past the
    // time limit or needs a value past the length limit; it is told with one number and one
    // text, and the object runs the next statement as usual.
    void readOnlyRunsAreStopped_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint32>("number");
        QTest::addColumn<bool>("sqliteOnly");
        // The recursion has no end condition, so only the time limit can end it. It needs no table
        // and writes nothing, which makes it a valid read-only statement on both engines.
        QTest::newRow("a never-ending recursion")
            << QStringLiteral(
                   "With Recursive C(X) As (Select 1 Union All Select X + 1 From C) "
                   "Select Count(*) As RCDCNT From C")
            << clsAS400Query::kStoppedNumber << false;
        // Asks for a blob of 2,000,000 bytes in a single value. ZeroBlob is a function of SQLite,
        // which is one more reason why this row runs there only.
        QTest::newRow("a value past the length limit")
            << QStringLiteral("Select Length(ZeroBlob(2000000)) As RCDCNT")
            << clsAS400Query::kTooLargeNumber << true;
    }
    void readOnlyRunsAreStopped() {
        QFETCH(QString, text);
        QFETCH(qint32, number);
        QFETCH(bool, sqliteOnly);
        if (sqliteOnly && currentEngine() != Engine::Sqlite)
            QSKIP("the value limit is SQLite's own; the server bounds its values itself");
        // Lowered so that the endless recursion stops soon. It is raised to 30000 directly after
        // the run and before the comparisons, because a failing comparison leaves the function and
        // later tests would inherit the short limit.
        Database::setReadOnlyTimeLimit(300);
        clsAS400Query q;
        q.setReadOnly(true);
        ErrorLog log;
        log.attach(q);
        QCOMPARE(q.Execute(text), 0);
        Database::setReadOnlyTimeLimit(30000);
        QCOMPARE(log.numbers, QList<qint32>{number});
        QVERIFY2(log.texts.first().endsWith(QLatin1String("and was stopped.")),
                 qPrintable(log.texts.first()));
        QCOMPARE(q.Execute(QStringLiteral("Select * From LEXLIB.LAWADR Where LAWRGS=?"), {2}), 1);
        // Still one error in the log: the stopped run was reported once and the ordinary query
        // after it caused none.
        QCOMPARE(log.numbers.size(), 1);
        // Nothing of the limits stays behind for the statements that write.
        clsAS400Query writer;
        // The time limit and the length limit belong to read-only runs, so another object's write
        // on the service connection has to go through right after one was stopped.
        QCOMPARE(writer.Execute(QStringLiteral("Update LEXLIB.LAWADR Set LAWFRM=? Where LAWRGS=?"),
                                {QString(1500, QLatin1Char('F')).left(35), 2}),
                 1);
    }

    // A second address for the read-only objects, with a role that may only select from
    // LEXLIB: what the READ ONLY transaction lets through (ending another clerk's session,
    // moving a sequence) is refused by the role's rights, and ordinary reading works.
    void secondAddressForReadingMayOnlySelect() {
        if (currentEngine() != Engine::PostgreSql)
            QSKIP("a second address is for a PostgreSQL server");
        ConnectionSettings reading;
        QString error;
        QVERIFY(ConnectionSettings::parse(TestDatabase::address(), &reading, &error));
        // Roles belong to the whole server and not to one database, so the name is built from the
        // database's own name to keep apart test programs that run at the same time.
        const QString role = reading.pgDatabase + QStringLiteral("_reader");
        // The role needs USAGE on the schema before its SELECT right on the tables has any effect.
        // It gets no right on sequences, which is what the nextval check further down relies on.
        for (const QString& statement :
             {QStringLiteral("CREATE ROLE %1 LOGIN"),
              QStringLiteral("GRANT USAGE ON SCHEMA "
                             "LEXLIB TO %1"),
              QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA LEXLIB TO %1")})
            QVERIFY(TestDatabase::execOnFixtureSession(statement.arg(role)));
        reading.pgUser = role;
        // From here on read-only objects log in as the new role, while ordinary objects stay on
        // the court's own address.
        Database::configureReading(reading);

        clsAS400Query clerk;
        clerk.Execute(QStringLiteral("Select pg_backend_pid() As PID"));
        // The process id of the ordinary session, taken so that the restricted role can be asked
        // to end precisely that one.
        const QVariant clerkSession = clerk.FieldValue(QStringLiteral("PID"));
        clsAS400Query sqlTab;
        sqlTab.setReadOnly(true);
        ErrorLog log;
        log.attach(sqlTab);
        QCOMPARE(sqlTab.Execute(QStringLiteral("Select * From LEXLIB.LAWADR Where LAWRGS=?"), {2}),
                 1);
        // PostgreSQL lets a role end another role's session only with special membership or
        // superuser rights, and this role has neither.
        QCOMPARE(sqlTab.Execute(QStringLiteral("Select pg_terminate_backend(?) As RCDCNT"),
                                {clerkSession}),
                 0);
        // A sequence can be moved even in a READ ONLY transaction, so here the role's lack of a
        // right on the sequence is what stops it.
        QCOMPARE(sqlTab.Execute(QStringLiteral("Select nextval('lexlib.aryagn_agnrrn_seq') As "
                                               "RCDCNT")),
                 0);
        QCOMPARE(log.numbers.size(), 2);
        // The clerk's own session goes on.
        QCOMPARE(clerk.Execute(QStringLiteral("Select * From LEXLIB.LAWADR Where LAWRGS=?"), {3}),
                 1);

        // Empty settings take the second address away again, before the role it logs in with is
        // dropped. DROP OWNED comes first in the list because PostgreSQL refuses to drop a role
        // that still holds granted rights.
        Database::configureReading(ConnectionSettings());
        for (const QString& statement :
             {QStringLiteral("DROP OWNED BY %1"), QStringLiteral("DROP ROLE %1")})
            QVERIFY(TestDatabase::execOnFixtureSession(statement.arg(role)));
    }

    // The rows come from a helper shared with the write lock test below. It has to supply the bool
    // column ownProcess, which both tests fetch.
    void otherProgramsWritesAreSeenWhileARowIsKeptCurrent_data() { addOtherProgramRows(); }
    // A window keeps a row current for its whole life (the user's security row, a list it
    // walks); other programs' writes must still be seen, and this program must still write.
    void otherProgramsWritesAreSeenWhileARowIsKeptCurrent() {
        if (currentEngine() != Engine::Sqlite)
            QSKIP("the read snapshot is SQLite's");
        QFETCH(bool, ownProcess);
        clsAS400Query kept;
        ErrorLog log;
        log.attach(kept);
        // Leaves the object standing on the first of four rows. In SQLite a SELECT that has not
        // been finished keeps its read transaction open, and with it the view of the file as it
        // was at that moment.
        kept.Execute(QStringLiteral("Select * From LEXLIB.LAWADR Order By LAWRGS,LAWNUM"));
        QVERIFY(!kept.EOF());
        QVERIFY(otherSqliteProgramRuns(
            ownProcess,
            QStringLiteral("INSERT INTO LAWADR (LAWRGS,LAWNUM,LAWNAM) VALUES (4,1,'DIAZ, DEE')")));

        clsAS400Query other;
        log.attach(other);
        other.Execute(QStringLiteral("Select Count(*) As RCDCNT From LEXLIB.LAWADR"));
        // Four addresses from init and the one written by the other program. A connection still
        // reading its old snapshot would count 4.
        QCOMPARE(other.FieldValue(QStringLiteral("RCDCNT")).toInt(), 5);
        kept.Execute(QStringLiteral("Select LAWNAM From LEXLIB.LAWADR Where LAWRGS=?"), {4});
        QCOMPARE(kept.FieldValue(QStringLiteral("LAWNAM")).toString(), QStringLiteral("DIAZ, DEE"));
        // The write is the harder half: SQLite refuses to turn a read transaction into a write
        // when another program has written since it began.
        QCOMPARE(other.Execute(QStringLiteral("Update LEXLIB.LAWADR Set LAWFRM=? Where LAWRGS=?"),
                               {"FIRM", 4}),
                 1);
        QCOMPARE(log.numbers, QList<qint32>());
    }

    void writeLockHeldByAnotherProgramRefusesTheTransaction_data() { addOtherProgramRows(); }
    // While the lock is held, the transaction cannot begin. The object still exists, so a caller
    // has to ask isActive, and the reason waits in failure().
    void writeLockHeldByAnotherProgramRefusesTheTransaction() {
        if (currentEngine() != Engine::Sqlite)
            QSKIP("the file-wide write lock is SQLite's");
        QFETCH(bool, ownProcess);
        clsAS400Query q;
        ErrorLog log;
        log.attach(q);
        SqliteWriteLock lock(ownProcess);
        QVERIFY(lock.held());
        {
            DatabaseTransaction transaction;
            QVERIFY(!transaction.isActive());
            QCOMPARE(transaction.failure().number, 5);  // SQLITE_BUSY
            QVERIFY2(
                transaction.failure().text.startsWith(QLatin1String("The court database is busy")),
                qPrintable(transaction.failure().text));
            // A writer that goes on regardless writes nothing: every statement is refused.
            QCOMPARE(q.Execute(QStringLiteral("Delete From LEXLIB.LAWADR Where LAWRGS=?"), {1}), 0);
            QCOMPARE(q.Execute(QStringLiteral("Select * From LEXLIB.LAWADR")), 0);
            // Both statements are refused with the busy number, even the SELECT that needs no
            // write lock. Letting statements through here would run them outside any transaction,
            // where each write is committed on its own.
            QCOMPARE(log.numbers, (QList<qint32>{5, 5}));
            QVERIFY(!transaction.commit());
        }
        // Released before the second half so that a new transaction can begin. The deletion of
        // attorney 1 then works and leaves two addresses, which shows that the refusal left
        // nothing behind on the connection.
        lock.release();
        QCOMPARE(countRows(QStringLiteral("LAWADR")), 4);
        DatabaseTransaction again;
        QVERIFY(again.isActive());
        q.Execute(QStringLiteral("Delete From LEXLIB.LAWADR Where LAWRGS=?"), {1});
        QVERIFY(again.commit());
        QCOMPARE(countRows(QStringLiteral("LAWADR")), 2);
    }

    // A connection lost inside a transaction ends it: the statement that finds it out says so,
    // nothing more of it runs (least of all on the new connection, where each statement would be
    // committed on its own), its commit is refused, and the next transaction starts afresh.
    void lostConnectionEndsItsTransaction_data() {
        QTest::addColumn<bool>("foundByCommit");
        QTest::newRow("found by the next statement") << false;
        QTest::newRow("found by the commit") << true;
    }
    void lostConnectionEndsItsTransaction() {
        if (currentEngine() != Engine::PostgreSql)
            QSKIP("a server's session");
        QFETCH(bool, foundByCommit);
        clsAS400Query q;
        ErrorLog log;
        log.attach(q);
        {
            // The scope is part of the test: the depth is 1 while this object lives and must be 0
            // once it has been destroyed, lost connection or not.
            DatabaseTransaction transaction;
            QVERIFY(transaction.isActive());
            QCOMPARE(q.Execute(QStringLiteral("Update LEXLIB.LAWADR Set LAWFRM=? Where LAWRGS=?"),
                               {"LOST FIRM", 1}),
                     2);
            // Ends the service's session from outside after the update has run but before it is
            // committed. The program is not told, so the loss comes to light only with its next
            // call to the server.
            QVERIFY(endSession(serviceSession()));
            if (!foundByCommit) {
                QCOMPARE(q.Execute(QStringLiteral("Delete From LEXLIB.LAWADR Where LAWRGS=?"), {2}),
                         0);
                // The second deletion has to fail like the first. Had the service reconnected
                // quietly, this one would run on the new session and be committed at once, without
                // the update it belongs with.
                QCOMPARE(q.Execute(QStringLiteral("Delete From LEXLIB.LAWADR Where LAWRGS=?"), {3}),
                         0);
                QCOMPARE(log.numbers,
                         (QList<qint32>{kConnectionLostNumber, kConnectionLostNumber}));
                QVERIFY2(
                    log.texts.last().contains(QLatin1String("nothing of this save was written")),
                    qPrintable(log.texts.last()));
                // A savepoint of the lost transaction is refused too.
                DatabaseTransaction inner;
                QVERIFY(!inner.isActive());
            }
            // The lost transaction still counts as open until its owner finishes it, and the
            // refused inner one has not raised the depth.
            QCOMPARE(Database::transactionDepth(), 1);
            QVERIFY(!transaction.commit());
            // Holds in both rows of the test, so the writer gets the same kind of failure whether
            // a statement or the commit found the loss.
            QVERIFY(Database::isConnectionLost(transaction.failure()));
        }
        QCOMPARE(Database::transactionDepth(), 0);
        QCOMPARE(countRows(QStringLiteral("LAWADR")), 4);
        QCOMPARE(TestDatabase::rows(
                     QStringLiteral("SELECT COUNT(*) FROM LEXLIB.LAWADR WHERE LAWFRM='LOST FIRM'")),
                 QStringList{"0"});
        // No session may be left sitting in an open transaction on the server, where it would go
        // on holding its locks.
        QCOMPARE(sessionsIdleInTransaction(), 0);

        // Starts on a fresh connection. Attorney 3 has one address, and its deletion brings the
        // count from 4 to 3, so the refused deletions above really did nothing.
        DatabaseTransaction next;
        QVERIFY(next.isActive());
        QCOMPARE(q.Execute(QStringLiteral("Delete From LEXLIB.LAWADR Where LAWRGS=?"), {3}), 1);
        QVERIFY(next.commit());
        QCOMPARE(Database::transactionDepth(), 0);
        QCOMPARE(countRows(QStringLiteral("LAWADR")), 3);
        QCOMPARE(sessionsIdleInTransaction(), 0);
    }

    // A COMMIT whose session ends before it is done (a deferred check that the administrator's
    // hand ends) is asked after on a new connection: the server did not keep it, so the writer
    // is told nothing was written.
    void commitThatLostItsConnectionIsAskedAfter() {
        if (currentEngine() != Engine::PostgreSql)
            QSKIP("a server's session");
        // The trigger is a deferred constraint trigger, so its function does not run with the
        // UPDATE but at the COMMIT. There it ends its own session, and the sleep keeps the
        // function busy until the signal takes effect, so that the commit cannot finish first.
        for (const QString& statement :
             {QStringLiteral("CREATE FUNCTION zt_end_own_session() RETURNS trigger LANGUAGE "
                             "plpgsql AS $$ BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); "
                             "PERFORM pg_sleep(5); RETURN NULL; END $$"),
              QStringLiteral("CREATE CONSTRAINT TRIGGER zt_end_at_commit AFTER UPDATE ON "
                             "LEXLIB.LAWADR DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE "
                             "FUNCTION zt_end_own_session()")})
            QVERIFY(TestDatabase::exec(statement));
        clsAS400Query q;
        {
            DatabaseTransaction transaction;
            // Succeeds normally, as the deferred trigger has only been queued at this point.
            QCOMPARE(q.Execute(QStringLiteral("Update LEXLIB.LAWADR Set LAWFRM=? Where LAWRGS=?"),
                               {"LOST FIRM", 2}),
                     1);
            QVERIFY(!transaction.commit());
            QCOMPARE(transaction.failure().number, kConnectionLostNumber);
            QVERIFY2(transaction.failure().text.contains(
                         QLatin1String("nothing of this save was written")),
                     qPrintable(transaction.failure().text));
            // The flag must stay false here, since the question put on the new connection showed
            // that the commit had not been kept.
            QVERIFY(!Database::lastCommitRecovered());
        }
        QCOMPARE(Database::transactionDepth(), 0);
        // The trigger goes before the function, because PostgreSQL will not drop a function that a
        // trigger still uses.
        QVERIFY(
            TestDatabase::exec(QStringLiteral("DROP TRIGGER zt_end_at_commit ON LEXLIB.LAWADR")));
        QVERIFY(TestDatabase::exec(QStringLiteral("DROP FUNCTION zt_end_own_session()")));
        QCOMPARE(TestDatabase::rows(
                     QStringLiteral("SELECT COUNT(*) FROM LEXLIB.LAWADR WHERE LAWFRM='LOST FIRM'")),
                 QStringList{"0"});
        QCOMPARE(sessionsIdleInTransaction(), 0);
    }

    // A session that the server ended while the program was idle (a restart, the administrator,
    // idle_session_timeout) costs the clerk nothing: a read runs once more on a new connection,
    // a save begins on one, and the SQL tab's read-only run opens no session of Qt's driver.
    void idleSessionEndedIsMadeAgain_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("service object") << false;
        QTest::newRow("read-only object") << true;
    }
    void idleSessionEndedIsMadeAgain() {
        if (currentEngine() != Engine::PostgreSql)
            QSKIP("a server's session");
        QFETCH(bool, readOnly);
        clsAS400Query q;
        q.setReadOnly(readOnly);
        ErrorLog log;
        log.attach(q);
        const QString select = QStringLiteral("Select LAWNAM From LEXLIB.LAWADR Where LAWRGS=?");
        QCOMPARE(q.Execute(select, {2}), 1);
        // The server process id of the service's session. It is kept to end that session and to
        // show later that another one has taken its place.
        const qint64 before = serviceSession();
        QVERIFY(endSession(before));
        // Succeeds at the first call with no error logged, so the retry happens inside Execute.
        // That is acceptable only because the session was idle: there was no open transaction
        // whose earlier work could have been lost.
        QCOMPARE(q.Execute(select, {3}), 1);
        QCOMPARE(q.FieldValue(QStringLiteral("LAWNAM")).toString(), QStringLiteral("CRUZ, CAL"));
        QCOMPARE(log.numbers, QList<qint32>());
        QVERIFY(serviceSession() != before);

        // The new session is ended as well, this time to be found by the start of a transaction.
        // Nothing has been written in it yet, so beginning again on a new connection loses
        // nothing.
        QVERIFY(endSession(serviceSession()));
        {
            DatabaseTransaction transaction;
            QVERIFY(transaction.isActive());
            clsAS400Query writer;
            QCOMPARE(
                writer.Execute(QStringLiteral("Delete From LEXLIB.LAWADR Where LAWRGS=?"), {3}), 1);
            QVERIFY(transaction.commit());
        }
        QCOMPARE(countRows(QStringLiteral("LAWADR")), 3);
        // One session for the service (and the fixtures' own, which asks): the read-only
        // run used the service's.
        QList<QVariantList> sessions;
        QVERIFY(TestDatabase::execOnFixtureSession(
            QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                           "current_database() AND pid <> pg_backend_pid()"),
            {}, &sessions));
        // The query leaves out the session that asks, so 1 means the service alone. A read-only
        // run that had opened a connection of its own would make it 2.
        QCOMPARE(sessions.value(0).value(0).toInt(), 1);
    }

    // The editor's save runs its updates through one object, the hub its searches, each window
    // many objects over its life: each text is prepared once, and every run binds its own
    // values.
    void textsRunInTurnArePreparedOnce_data() {
        QTest::addColumn<bool>("oneObject");
        QTest::newRow("one object running three texts in turn") << true;
        QTest::newRow("a new object for every run") << false;
    }
    // Four rounds run the same three texts. Rounds 0 to 3 take registrations 1, 2, 3 and 1, each
    // with a new firm name, so a value kept from the round before would give a wrong name or
    // count. Attorney 1 has two addresses and the others one, hence the 2 or 1 expected.
    void textsRunInTurnArePreparedOnce() {
        QFETCH(bool, oneObject);
        const QString name =
            QStringLiteral("Select LAWNAM From LEXLIB.LAWADR Where LAWRGS=? And LAWNUM=?");
        const QString rename = QStringLiteral("Update LEXLIB.LAWADR Set LAWFRM=? Where LAWRGS=?");
        const QString count =
            QStringLiteral("Select Count(*) As RCDCNT From LEXLIB.LAWADR Where LAWFRM=?");
        const QStringList names{"ADAMS, AMY", "BAKER, BOB", "CRUZ, CAL"};
        auto held = std::make_unique<clsAS400Query>();
        qint64 afterFirstRound = 0;
        for (int round = 0; round < 4; ++round) {
            // Assigning a new object destroys the one before it, so in this case the prepared
            // statements must live with the connection and not with the object that first ran
            // them.
            if (!oneObject)
                held = std::make_unique<clsAS400Query>();
            clsAS400Query& q = *held;
            const int regis = round % 3 + 1;
            const QString firm = QStringLiteral("FIRM %1").arg(round);
            QCOMPARE(q.Execute(name, {regis, qint16(1)}), 1);
            QCOMPARE(q.FieldValue(QStringLiteral("LAWNAM")).toString(), names.at(regis - 1));
            QCOMPARE(q.Execute(rename, {firm, regis}), regis == 1 ? 2 : 1);
            QCOMPARE(countOf(q, count, {firm}), regis == 1 ? 2 : 1);
            // Only round 3 asks for a name that was once written: FIRM 0, given to attorney 1 in
            // round 0 and just overwritten by FIRM 3. The earlier rounds ask for FIRM -3 to FIRM
            // -1, which never existed.
            QCOMPARE(countOf(q, count, {QStringLiteral("FIRM %1").arg(round - 3)}), 0);
            if (round == 0)
                afterFirstRound = preparesSoFar();
        }
        // Read once after round 0, when each of the three texts had been prepared, and again here:
        // nine more runs must not have added a single prepare.
        QCOMPARE(preparesSoFar(), afterFirstRound);
    }

    // Objects running one text share its prepared statement; no run may see the values of
    // another run, of its own object or another's.
    void sharedStatementRunsOnlyWithItsOwnValues_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QVariantList>("first");
        QTest::addColumn<int>("firstCount");
        QTest::addColumn<QVariantList>("second");
        QTest::addColumn<int>("secondCount");
        const QString either = QStringLiteral(
            "Select Count(*) As RCDCNT From LEXLIB.LAWADR Where LAWRGS=? Or LAWNAM=?");
        const QString like =
            QStringLiteral("Select Count(*) As RCDCNT From LEXLIB.LAWADR Where LAWNAM Like ?");
        // Attorney 1 gives two rows and BAKER, BOB one more, so the first run counts 3. In the
        // second run the name marker has no value and only the two rows remain; a leftover name
        // would make it 3 again.
        QTest::newRow("markers left without a value are NULL")
            << either << QVariantList{1, QStringLiteral("BAKER, BOB")} << 3 << QVariantList{1} << 2;
        QTest::newRow("no values after two")
            << either << QVariantList{1, QStringLiteral("BAKER, BOB")} << 3 << QVariantList{} << 0;
        // The pattern has no wildcard. CRUZ alone matches nobody, but it would find CRUZ, CAL if
        // the tail of the longer text were still in the buffer.
        QTest::newRow("a shorter text after a longer one")
            << like << QVariantList{QStringLiteral("CRUZ, CAL")} << 1
            << QVariantList{QStringLiteral("CRUZ")} << 0;
        QTest::newRow("an ASCII text after a longer one that is not")
            << like << QVariantList{QStringLiteral("B\u00c4KER, B\u00d6B%")} << 0
            << QVariantList{QStringLiteral("BAKER%")} << 1;
        // LAWRGS=2 finds one address and no name equals 1, so the count is 1. A name left from the
        // first run would add CRUZ, CAL and make it 2.
        QTest::newRow("a number where a text was")
            << either << QVariantList{1, QStringLiteral("CRUZ, CAL")} << 3 << QVariantList{2, 1}
            << 1;
    }
    // The four runs alternate both the objects and the values. Each set of values is therefore run
    // by both objects, and the longer first set also comes back after the shorter one.
    void sharedStatementRunsOnlyWithItsOwnValues() {
        QFETCH(QString, statement);
        QFETCH(QVariantList, first);
        QFETCH(int, firstCount);
        QFETCH(QVariantList, second);
        QFETCH(int, secondCount);
        clsAS400Query a;
        clsAS400Query b;
        QCOMPARE(countOf(a, statement, first), firstCount);
        QCOMPARE(countOf(b, statement, second), secondCount);
        QCOMPARE(countOf(a, statement, second), secondCount);
        QCOMPARE(countOf(b, statement, first), firstCount);
    }

    // Rows are held by the object that ran the statement: later runs of the same text by other
    // objects, writes to those rows and a closed connection leave them as they were read.
    void heldRowsOutliveTheStatementsLaterRuns() {
        const QString select = QStringLiteral(
            "Select LAWRGS, LAWNUM, LAWNAM From LEXLIB.LAWADR Where LAWRGS=? Order By LAWNUM");
        clsAS400Query kept;
        clsAS400Query other;
        // Matches two addresses, but only the first is current. The second has to survive
        // everything done below before it is read.
        QCOMPARE(kept.Execute(select, {1}), 1);
        QCOMPARE(other.Execute(select, {3}), 1);
        QCOMPARE(other.Execute(QStringLiteral("Update LEXLIB.LAWADR Set LAWNAM=? Where LAWRGS=?"),
                               {QStringLiteral("ZEBRA, ZOE"), 1}),
                 2);
        QCOMPARE(other.Execute(select, {1}), 1);
        QCOMPARE(other.FieldValue(QStringLiteral("LAWNAM")).toString(),
                 QStringLiteral("ZEBRA, ZOE"));
        // Closed on purpose before the rows are walked, so what the loop reads can come only from
        // the object itself and not from a statement still open in the engine.
        Database::close();
        QStringList seen;
        for (; !kept.EOF(); kept.MoveNext())
            seen << kept.FieldValue(QStringLiteral("LAWNUM")).toString() + QLatin1Char(' ') +
                        kept.FieldValue(QStringLiteral("LAWNAM")).toString();
        QCOMPARE(seen, (QStringList{"1 ADAMS, AMY", "2 ADAMS, AMY"}));
        // Running the text again reconnects and shows the new name, so the old rows were a held
        // copy and not a sign that the update had failed.
        QCOMPARE(kept.Execute(select, {1}), 1);
        QCOMPARE(kept.FieldValue(QStringLiteral("LAWNAM")).toString(),
                 QStringLiteral("ZEBRA, ZOE"));
    }

    // More texts than the connection keeps: it never keeps more than its bound, and a statement
    // that lost its place runs on, prepared again when need be.
    void keptStatementsStayWithinTheirBound() {
        const int limit = keptStatementLimit();
        // Small enough that the eleven different texts of this test cannot all be kept, which
        // forces statements out again and again.
        limitKeptStatements(3);
        clsAS400Query steady;
        const QString first =
            QStringLiteral("Select Count(*) As RCDCNT From LEXLIB.LAWADR Where LAWRGS=?");
        QCOMPARE(countOf(steady, first, {1}), 2);
        for (int i = 0; i < 10; ++i) {
            // The added condition, 0=0 up to 9=9, is always true and changes only the text. Each
            // round thus needs a statement of its own, while the counts stay the same: two
            // addresses do not belong to attorney 1 and three do not belong to attorney 2.
            const QString text = QStringLiteral(
                                     "Select Count(*) As RCDCNT From LEXLIB.LAWADR Where LAWRGS<>?"
                                     " And %1=%1")
                                     .arg(i);
            clsAS400Query q;
            QCOMPARE(countOf(q, text, {1}), 2);
            // The lasting object runs the same text with another value right after the short-lived
            // one, so the two share a statement while places are being given up.
            QCOMPARE(countOf(steady, text, {2}), 3);
            QVERIFY2(statementsKept() <= 3, qPrintable(QString::number(statementsKept())));
        }
        // Ten other texts have run since this one with only three places to go round. The object
        // must manage without the statement it used at first.
        QCOMPARE(countOf(steady, first, {3}), 1);
        QCOMPARE(countOf(steady, first, {1}), 2);
        // The bound belongs to the shared connection, not to this test, so the number read at the
        // start is put back.
        limitKeptStatements(limit);
        QVERIFY(statementsKept() <= limit);
    }

    // A statement that failed is prepared afresh (SQLite: compiled again) and then runs.
    void failedStatementIsPreparedAfresh() {
        clsAS400Query q;
        ErrorLog log;
        log.attach(q);
        const QString insert =
            QStringLiteral("Insert Into LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM) Values (?,?,?)");
        QCOMPARE(q.Execute(insert, {4, 1, QStringLiteral("DIAZ, DEE")}), 1);
        // Taken after the first insert, when the text has already been prepared once, so that only
        // what the failure causes is counted.
        const qint64 before = preparesSoFar();
        // The same key (4,1) again, refused by the primary key. The next insert uses (4,2) with
        // the same text, which shows that the failure did not spoil the statement.
        QCOMPARE(q.Execute(insert, {4, 1, QStringLiteral("DIAZ, DEE")}), 0);
        QVERIFY(q.lastErrorIsKeyViolation());
        QCOMPARE(q.Execute(insert, {4, 2, QStringLiteral("DIAZ, DEE")}), 1);
        // Exactly one more compilation on SQLite. On PostgreSQL the count is not compared, as the
        // comparison would not hold for the way statements are kept there.
        if (currentEngine() == Engine::Sqlite)
            QCOMPARE(preparesSoFar(), before + 1);
        QCOMPARE(log.numbers.size(), 1);
        QCOMPARE(countRows(QStringLiteral("LAWADR")), 6);
    }

    // Closing the connection finalizes every statement, also those objects still keep; they are
    // prepared again on the next connection.
    void closingTheConnectionReleasesKeptStatements() {
        clsAS400Query a;
        clsAS400Query b;
        const QString byNumber =
            QStringLiteral("Select Count(*) As RCDCNT From LEXLIB.LAWADR Where LAWRGS=?");
        const QString byName =
            QStringLiteral("Select Count(*) As RCDCNT From LEXLIB.LAWADR Where LAWNAM=?");
        QCOMPARE(countOf(a, byNumber, {1}), 2);
        QCOMPARE(countOf(a, byName, {QStringLiteral("CRUZ, CAL")}), 1);
        QCOMPARE(countOf(b, byNumber, {2}), 1);
        Database::close();
        // SQLite does not fully close a connection while any statement on it is unfinalized, so
        // the statements that both objects still refer to must be gone as well.
        QCOMPARE(SqliteStatementCache::unfinalizedCount(), 0);
        QCOMPARE(countOf(a, byNumber, {3}), 1);
        QCOMPARE(countOf(a, byName, {QStringLiteral("ADAMS, AMY")}), 2);
        // This object never ran the text by name before the close, while the other one did. Both
        // have to find their way to statements of the new connection.
        QCOMPARE(countOf(b, byName, {QStringLiteral("BAKER, BOB")}), 1);
    }

    // Callers that walk many rows find a column's place once and read by it; the place answers
    // to the name in any case and to an alias, and follows the object's next statement.
    void fieldsReadByPlace() {
        clsAS400Query q;
        q.Execute(QStringLiteral("Select LAWNAM, LAWRGS As REGIS From LEXLIB.LAWADR Where "
                                 "LAWNUM=? Order By LAWRGS"),
                  {1});
        const int name = q.fieldIndex(QStringLiteral("LAWNAM"));
        QCOMPARE(name, 0);
        QCOMPARE(q.fieldIndex(QStringLiteral("lawnam")), 0);
        QCOMPARE(q.fieldIndex(QStringLiteral("Regis")), 1);
        // Once a column has an alias, only the alias counts: the table's own name gives -1. That
        // value can be passed straight to fieldAt, which answers with an invalid variant for any
        // place outside the row.
        QCOMPARE(q.fieldIndex(QStringLiteral("LAWRGS")), -1);
        QVERIFY(!q.fieldAt(-1).isValid());
        QVERIFY(!q.fieldAt(2).isValid());
        QStringList rows;
        for (; !q.EOF(); q.MoveNext()) {
            QCOMPARE(q.fieldAt(name), q.FieldValue(QStringLiteral("LAWNAM")));
            rows << q.fieldAt(1).toString() + QLatin1Char(' ') + q.fieldAt(name).toString();
        }
        QCOMPARE(rows, (QStringList{"1 ADAMS, AMY", "2 BAKER, BOB", "3 CRUZ, CAL"}));
        // The place is still right for this result, but after the last row there is nothing to
        // read, so the value is invalid just as it is by name.
        QVERIFY(!q.fieldAt(name).isValid());

        q.Execute(QStringLiteral("Select LAWNUM, LAWNAM From LEXLIB.LAWADR Where LAWRGS=? Order "
                                 "By LAWNUM"),
                  {1});
        // LAWNAM was at place 0 in the first statement and is at 1 now. A place kept by a caller
        // is good for one statement only and must be looked up again after the next Execute.
        QCOMPARE(q.fieldIndex(QStringLiteral("LAWNAM")), 1);
        QCOMPARE(q.fieldAt(q.fieldIndex(QStringLiteral("LAWNUM"))).toInt(), 1);
    }

    // A name asked for by the same text again and again, and by other texts of the same name,
    // finds its column every time, also after the statement gained a column (db init widening
    // an older court's table while a window keeps the statement).
    void keptStatementFollowsItsTable() {
        QVERIFY(TestDatabase::exec(QStringLiteral("Create Table LEXLIB.ZTSHAPE (A integer)")));
        QVERIFY(TestDatabase::exec(QStringLiteral("Insert Into LEXLIB.ZTSHAPE (A) Values (5)")));
        clsAS400Query q;
        const QString all = QStringLiteral("Select * From LEXLIB.ZTSHAPE");
        // One string object is used for several lookups, so the remembered place for its text is
        // tried again after the table has changed. The lower case name below is built separately
        // and has text of its own.
        const QString a = QStringLiteral("A");
        QCOMPARE(q.Execute(all), 1);
        QCOMPARE(q.FieldValue(a).toInt(), 5);
        QCOMPARE(q.FieldValue(QString(QLatin1String("a"))).toInt(), 5);
        // Asked for while the column does not exist yet. This miss must not be remembered, since
        // the same name has to be found once the column has been added.
        QVERIFY(!q.FieldValue(QStringLiteral("B")).isValid());
        QVERIFY(TestDatabase::exec(
            QStringLiteral("Alter Table LEXLIB.ZTSHAPE Add Column B integer Default 7")));
        QCOMPARE(q.Execute(all), 1);
        QCOMPARE(q.FieldValue(a).toInt(), 5);
        // The row was inserted before the column existed and shows the default, 7. The statement
        // text is unchanged, so the object must have taken up the new column list.
        QCOMPARE(q.FieldValue(QStringLiteral("B")).toInt(), 7);
        QCOMPARE(q.fieldIndex(QStringLiteral("b")), 1);
        // Gives up the current row first, because SQLite will not drop a table while a SELECT on
        // it is still under way.
        q.CloseQuery();
        QVERIFY(TestDatabase::exec(QStringLiteral("Drop Table LEXLIB.ZTSHAPE")));
    }

    // Text comes back as it was written, whatever its characters and length, by name and by
    // place.
    void textsReadBackAsWritten_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString(QLatin1String(""));
        QTest::newRow("one letter") << QStringLiteral("A");
        QTest::newRow("eight letters") << QStringLiteral("ABCDEFGH");
        QTest::newRow("ASCII name") << QStringLiteral("O'CONNOR, BENJAMIN Z");
        QTest::newRow("accents at the start") << QStringLiteral("\u00c4RLIG, J\u00d6RG");
        // The first accent comes after 26 plain letters and two more characters, so code that
        // looks only at the beginning of a text to decide whether it is plain ASCII would garble
        // it.
        QTest::newRow("accent past sixteen bytes")
            << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ, \u00c9MILE");
        // This character takes two UTF-16 units in a QString and four bytes in UTF-8, so a
        // conversion that goes unit by unit would break it.
        QTest::newRow("outside the first plane") << QStringLiteral("SMITH \U0001F600");
        QTest::newRow("thirty-five letters") << QString(35, QLatin1Char('Z'));
    }
    void textsReadBackAsWritten() {
        QFETCH(QString, text);
        clsAS400Query q;
        QCOMPARE(q.Execute(QStringLiteral("Update LEXLIB.LAWADR Set LAWNAM=? Where LAWRGS=?"),
                           {text, 2}),
                 1);
        QCOMPARE(q.Execute(QStringLiteral("Select LAWRGS, LAWNAM From LEXLIB.LAWADR Where "
                                          "LAWRGS=? Order By LAWNUM"),
                           {2}),
                 1);
        const QVariant byName = q.FieldValue(QStringLiteral("LAWNAM"));
        // The type is checked as well as the text, since an invalid variant also converts to an
        // empty string and would pass for the empty case.
        QCOMPARE(byName.typeId(), QMetaType::QString);
        QCOMPARE(byName.toString(), text);
        QCOMPARE(q.fieldAt(q.fieldIndex(QStringLiteral("LAWNAM"))).toString(), text);
    }

    // On SQLite each value is bound in SQLite's own type, as its QVariant holds it.
    void valuesReachSqliteInItsOwnTypes_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("stored");
        QTest::newRow("16-bit") << QVariant(qint16(-12)) << "integer"
                                << "-12";
        QTest::newRow("32-bit") << QVariant(qint32(123456789)) << "integer"
                                << "123456789";
        // This is 2 to the power of 53 plus 1, the first whole number a double cannot hold. Bound
        // by way of a double, it would come back ending in 992.
        QTest::newRow("64-bit") << QVariant(qint64(9007199254740993)) << "integer"
                                << "9007199254740993";
        // The largest unsigned 32-bit number. Taken as a signed 32-bit value it would be stored as
        // -1, so it has to be widened to 64 bits first.
        QTest::newRow("unsigned 32-bit") << QVariant(quint32(4294967295u)) << "integer"
                                         << "4294967295";
        QTest::newRow("boolean") << QVariant(true) << "integer"
                                 << "1";
        QTest::newRow("double") << QVariant(2.5) << "real"
                                << "2.5";
        QTest::newRow("text") << QVariant(QStringLiteral("05122024")) << "text"
                              << "05122024";
        // A null QString is still a text and is bound as an empty one. The two rows after it hold
        // no value at all and must become NULL, even where the variant knows its type.
        QTest::newRow("null text is the empty text") << QVariant(QString()) << "text"
                                                     << "";
        QTest::newRow("no value") << QVariant() << "null"
                                  << "";
        QTest::newRow("a number without its value")
            << QVariant(QMetaType::fromType<int>()) << "null"
            << "";
        QTest::newRow("bytes") << QVariant(QByteArray("ab")) << "blob"
                               << "ab";
        QTest::newRow("a date, as its text") << QVariant(QDate(2024, 5, 12)) << "text"
                                             << "2024-05-12";
    }
    // The value is bound twice, once to ask for its storage class and once for its content as
    // text. Coalesce turns a NULL into an empty text, so the content alone cannot tell NULL from
    // the empty string and the class has to be compared too.
    void valuesReachSqliteInItsOwnTypes() {
        if (currentEngine() != Engine::Sqlite)
            QSKIP("SQLite's storage classes");
        QFETCH(QVariant, value);
        QFETCH(QString, type);
        QFETCH(QString, stored);
        clsAS400Query q;
        q.setPrepared(true);
        QCOMPARE(q.Execute(QStringLiteral("Select typeof(?) As T, Coalesce(Cast(? As Text), '') "
                                          "As V"),
                           {value, value}),
                 1);
        QCOMPARE(q.FieldValue(QStringLiteral("T")).toString(), type);
        QCOMPARE(q.FieldValue(QStringLiteral("V")).toString(), stored);
    }

    // The object is used again with the text it had before the close. Execute has to open the
    // connection and prepare the statement by itself, since nothing here reconnects.
    void statementsSurviveAReconnect() {
        clsAS400Query q;
        q.Execute(QStringLiteral("Select * From LEXLIB.LAWADR Where LAWRGS=?"), {2});
        Database::close();
        QCOMPARE(q.Execute(QStringLiteral("Select * From LEXLIB.LAWADR Where LAWRGS=?"), {3}), 1);
        QCOMPARE(q.FieldValue(QStringLiteral("LAWNAM")).toString(), QStringLiteral("CRUZ, CAL"));
    }
};

ZANTO_DATABASE_TEST_MAIN(AS400QueryTest)
#include "tst_as400query.moc"
