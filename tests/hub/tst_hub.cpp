// The search hub as a clerk meets it on a small court: searching on each tab, the grid's rows and
// cells, the gestures and pop-up commands, the remembered tab, and the refresh after a save.

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

#include "CourtFixtures.h"
#include "ModalWindow.h"
#include "ServerFailures.h"
#include "TestDatabase.h"
#include "WindowKeys.h"
#include "api/clsHub.h"
#include "core/condition/SqlCondition.h"
#include "core/settings/SettingsKeys.h"
#include "data/ConnectionSettings.h"
#include "data/Database.h"
#include "data/clsAS400Query.h"
#include "editor/frmEdit.h"
#include "hub/frmHub.h"
#include "suite/GridPrinter.h"
#include "suite/LabelPrinter.h"
#include "ui/controls/AlphaMericBox.h"
#include "ui/controls/CaseNumber.h"
#include "ui/controls/MailSlot.h"
#include "ui/controls/MailSlotTransport.h"
#include "ui/controls/TextSQL.h"
#include "ui/forms/MessageBox.h"
#include "ui/grid/GridFunctions.h"
#include "ui/grid/VSFlexGrid.h"
#include "ui/mail/EMailLinks.h"

using namespace zanto;
using namespace zanto::test;

namespace {

using Answer = MessageBox::Answer;

void insertAddress(qint32 regis, qint16 number, const QString& name,
                   const QString& email = QString(), qint64 phone = 0, qint32 appointed = 0) {
    // A default QString is null and is bound as NULL, which COALESCE turns into empty text, so an
    // address without e-mail is stored as ''. The fax is fixed at 0 and the ZIP code at 627011234.
    // A failed insert ends this helper but not the calling test.
    QVERIFY(TestDatabase::exec(
        QStringLiteral(
            "INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM,LAWST1,LAWST2,LAWCTY,"
            "LAWSTA,LAWZIP,LAWPHN,LAWFAX,LAWEML,LAWADT,LAWACT) VALUES "
            "(?,?,?,'1 MAIN ST','','SPRINGFIELD','IL',627011234,?,0,COALESCE(?,''),?,'Y')"),
        {regis, number, name, phone, email, appointed}));
}

// The regis numbers of the grid's rows, in order.
QStringList regisColumn(frmHub* hub) {
    // Counting starts after the fixed rows, so the header is never taken for an attorney. An empty
    // grid gives an empty list.
    QStringList out;
    VSFlexGrid* g = hub->grd();
    for (int r = g->FixedRows(); r < g->Rows(); ++r)
        out << g->TextMatrix(r, g->ColIndex(QStringLiteral("LAWRGS")));
    return out;
}

// Runs the actions in the modal window that the next step opens (the hub opens it once its
// pop-up command runs), then closes it; an editor left open closes without a question.
ModalWindowClerk whenModal(std::function<void(QWidget*)> actions) {
    // Keep the result in a named variable: as a temporary it would be gone before the window
    // opens. The actions usually refer to locals of the test, so those must be declared before the
    // clerk. Disabling Save in an editor is what lets it close without asking about changes.
    return ModalWindowClerk(std::move(actions), [](QWidget* w) {
        if (auto* edit = qobject_cast<frmEdit*>(w))
            edit->cmdSave()->setEnabled(false);
    });
}

// The editor of another process: tst_hub --send FOLDER MESSAGE sends through a mail slot of its
// own in the slots' folder and ends.
int sendFromAnotherProcess(const QString& folder, const QString& message) {
    // The folder is set before the slot is created, so the message goes where the waiting hub
    // listens and not to this process's default place.
    MailSlotTransport::setDirectory(folder);
    MailSlot slot;
    slot.Send(message);
    return 0;
}

}  // namespace

// Each test builds its hub through openHub, drives it through search or its widgets, and reads the
// result back from the grid. Message boxes, links and printing are caught by hooks that act while
// they are in scope, so a hook must be created before the step it watches.
class HubTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Declared after the folder, so that if a hub is still left at the end it goes before the
    // folder its mail slot uses is removed.
    std::unique_ptr<frmHub> hub_;

    // Returns null when the window does not appear or the start-up does not finish, so callers
    // check the result before using it. The hub stays owned by hub_, and opening another one
    // destroys it.
    frmHub* openHub(const QString& user = QStringLiteral("CLERK")) {
        hub_ = std::make_unique<frmHub>();
        // The user must be known before the window is shown, because showing it looks up that
        // user's rights.
        hub_->setUserID(user);
        hub_->show();
        if (!QTest::qWaitForWindowExposed(hub_.get()))
            return nullptr;
        // The start-up work has run once the mail slot listens.
        if (!QTest::qWaitFor([this] { return hub_->mailslot()->Listening(); }))
            return nullptr;
        return hub_.get();
    }

    void search(frmHub* hub, int tab, const QString& text) {
        hub->tabSearch()->setCurrentIndex(tab);
        // The order of this array is the order of the tabs: registration number, name, case
        // number, own condition. A case number is typed from its year part onwards.
        QWidget* entries[] = {hub->txtLAWRGS()->lineEdit(), hub->txtLAWNAM()->lineEdit(),
                              hub->cas()->part(CaseNumber::YearPart), hub->txtSQL()->textEdit()};
        typeInto(entries[tab], text);
        // Enter goes to whatever has the focus now, not to the entry typed into first: a case
        // number may have moved the focus on to a later part by then.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // The slots are moved to a folder of this run, so a hub or editor open elsewhere on the
        // machine neither hears these tests nor disturbs them.
        MailSlotTransport::setDirectory(dir_.path());
    }

    // Every test and data row starts from the same small registry. The settings are cleared as
    // well, since a hub stores its tab and menu choices on closing and the next one would
    // otherwise start with them.
    void init() {
        QVERIFY(TestDatabase::clear());
        Database::failStatement(0);
        settings::applicationSettings().clear();
        // Supplies the two users the tests sign in as. CLERK may edit addresses, READER may only
        // view them.
        QVERIFY(insertClerkAndReader({QStringLiteral("SECF50")}));
        // Attorney 1001 has two addresses, and only the first has an e-mail address, a phone
        // number and an appointment date. The tests use that pair to tell a filled row from a bare
        // one. The similar names that follow differ in the second character, which is where
        // quoting and wildcards matter.
        insertAddress(1001, 1, QStringLiteral("O'BRIEN, PAT"), QStringLiteral("pat@ob.example"),
                      2175550100, 20240315);
        insertAddress(1001, 2, QStringLiteral("O'BRIEN, PAT"));
        insertAddress(1002, 1, QStringLiteral("OBRIEN, SAM"), QStringLiteral("sam@ob.example"));
        insertAddress(1003, 1, QStringLiteral("O_BRIEN, LEE"));
        insertAddress(1004, 1, QStringLiteral("SMITH, ANN"), QStringLiteral("ann@smith.example"));
    }

    // The hub goes away before the next init clears the tables beneath it. This also runs after a
    // failed test.
    void cleanup() { hub_.reset(); }

    // Each tab's entry typed as a clerk would, Enter pressing its Search button.
    void searchesAsTyped_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("regis");
        QTest::newRow("registration number lists every address")
            << 0 << "1001" << QStringList{"1001", "1001"};
        QTest::newRow("name with a quote") << 1 << "o'b" << QStringList{"1001", "1001"};
        // Read as a wildcard, the underscore would match any second character and bring in 1001
        // and 1002 as well. Taken as a letter, it leaves 1003.
        QTest::newRow("underscore is a letter, not a wildcard") << 1 << "O_" << QStringList{"1003"};
        // Attorney 1001 comes twice, once for each address. The quote sorts before B and B before
        // the underscore, which gives 1001, 1002, 1003.
        QTest::newRow("name prefix by name, number, address")
            << 1 << "O" << QStringList{"1001", "1001", "1002", "1003"};
        QTest::newRow("own condition") << 3 << "LAWRGS >= 1003" << QStringList{"1003", "1004"};
        // The condition brings its own order, so the rows come back descending, and 1001 is left
        // out by the strict comparison.
        QTest::newRow("own condition with its own order")
            << 3 << "LAWRGS > 1001 ORDER BY LAWRGS DESC" << QStringList{"1004", "1003", "1002"};
    }
    void searchesAsTyped() {
        QFETCH(int, tab);
        QFETCH(QString, typed);
        QFETCH(QStringList, regis);
        MessageBox::TestHook boxes;
        frmHub* hub = openHub();
        QVERIFY(hub);
        search(hub, tab, typed);
        QCOMPARE(regisColumn(hub), regis);
        QVERIFY(boxes.shown().isEmpty());
        QVERIFY(hub->grd()->isVisible());
        QVERIFY(hub->cmdPrint()->isEnabled());
    }

    void searchButtonsFollowTheEntries() {
        frmHub* hub = openHub();
        QVERIFY(hub);
        hub->tabSearch()->setCurrentIndex(1);
        QVERIFY(!hub->cmdSearch(1)->isEnabled());
        // Three blanks are text in the entry but not a name to search for, so the button has to
        // stay off.
        typeInto(hub->txtLAWNAM()->lineEdit(), QStringLiteral("   "));
        QVERIFY(!hub->cmdSearch(1)->isEnabled());  // blanks only
        hub->tabSearch()->setCurrentIndex(0);
        QVERIFY(!hub->cmdSearch(0)->isEnabled());
        // Zero is what an unset number looks like, so it must not enable the search, while 7 does.
        typeInto(hub->txtLAWRGS()->lineEdit(), QStringLiteral("0"));
        QVERIFY(!hub->cmdSearch(0)->isEnabled());
        typeInto(hub->txtLAWRGS()->lineEdit(), QStringLiteral("7"));
        QVERIFY(hub->cmdSearch(0)->isEnabled());
    }

    // The host program's search --type-name: from whichever tab is open, as a clerk would.
    void searchByName() {
        MessageBox::TestHook boxes;
        frmHub* hub = openHub();
        QVERIFY(hub);
        // Starts on the SQL tab to show that the call changes to the name tab itself before it
        // searches.
        hub->tabSearch()->setCurrentIndex(3);
        hub->SearchByName(QStringLiteral("O'B"));
        QCOMPARE(hub->tabSearch()->currentIndex(), 1);
        QCOMPARE(regisColumn(hub), (QStringList{"1001", "1001"}));
        QVERIFY(boxes.shown().isEmpty());
    }

    // An empty result is told in one message, the grid is hidden and printing stays off, so the
    // clerk cannot print an empty list.
    void nothingFound() {
        MessageBox::TestHook boxes;
        frmHub* hub = openHub();
        QVERIFY(hub);
        search(hub, 1, QStringLiteral("ZZ"));
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown().at(0).text, QStringLiteral("No record found."));
        QCOMPARE(boxes.shown().at(0).title, QStringLiteral("ZANTOAttorney - Search"));
        QVERIFY(!hub->grd()->isVisible());
        QVERIFY(!hub->cmdPrint()->isEnabled());
    }

    // The case search reads the master of the case type's kind, the prosecutor of a criminal
    // case and the appointments; each attorney once, by name; "E&mail all" then offered.
    void caseSearch_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("regis");
        // The record names 1002 as attorney and 1001 as prosecutor, and the appointments add 1004
        // and 1002 again. Without repeats, and in order of name, that is 1001, 1002, 1004.
        // Attorney 1001 appears once in spite of having two addresses.
        QTest::newRow("criminal: record, prosecutor, appointed")
            << "CF" << QStringList{"1001", "1002", "1004"};
        QTest::newRow("civil: record and appointed") << "CH" << QStringList{"1003", "1004"};
    }
    void caseSearch() {
        QFETCH(QString, type);
        QFETCH(QStringList, regis);
        // The second case, sequence 124, belongs to 1003. It is there to show that the search
        // keeps to the sequence typed.
        QVERIFY(TestDatabase::exec(QStringLiteral(
            "INSERT INTO LEXLIB.MASCRM (MASYER,MASTYP,MASSEQ,MASLTP,MASLIT,MASATR,MASSAR) VALUES "
            "(2019,'CF',123,'P',1,1002,1001),(2019,'CF',124,'P',1,1003,0)")));
        // The civil case has the same year and sequence as the criminal one. If the wrong master
        // were read, 1003 would be missing from the civil result.
        QVERIFY(TestDatabase::exec(QStringLiteral(
            "INSERT INTO LEXLIB.MASCIV (MASYER,MASTYP,MASSEQ,MASLTP,MASLIT,MASATR) VALUES "
            "(2019,'CH',123,'P',1,1003)")));
        QVERIFY(TestDatabase::exec(QStringLiteral(
            "INSERT INTO LEXLIB.ATYDTA (ATYYER,ATYTYP,ATYSEQ,ATYLTP,ATYLIT,ATYRGS) VALUES "
            "(2019,'CF',123,'P',1,1004),(2019,'CF',123,'D',1,1002),(2019,'CH',123,'P',1,1004)")));
        frmHub* hub = openHub();
        QVERIFY(hub);
        QVERIFY(!hub->mnuAppToolsEMailAll()->isEnabled());
        // Typed without separators, for example 2019CF123, as a clerk would enter it across the
        // parts of the case number.
        search(hub, 2, QStringLiteral("2019") + type + QStringLiteral("123"));
        QCOMPARE(regisColumn(hub), regis);
        QVERIFY(hub->mnuAppToolsEMailAll()->isEnabled());
        // Another tab switches bulk e-mail off again.
        hub->tabSearch()->setCurrentIndex(0);
        QVERIFY(!hub->mnuAppToolsEMailAll()->isEnabled());
    }

    // The free condition runs as one statement that only reads.
    // Conditions a curious or careless clerk might type: each is refused before it runs, or
    // the engine refuses it; the clerk is told once, and no row, sequence or other session is
    // touched.
    void conditionThatWouldWrite_data() {
        // Each row is a condition that must not run as typed. They fall into groups: a second
        // statement, hidden in different ways, functions that change or reach beyond the data,
        // tables outside the registry, and conditions that would cost too much time or memory.
        QTest::addColumn<QString>("condition");
        QTest::newRow("second statement") << "LAWRGS=1001; DELETE FROM LEXLIB.LAWADR";
        QTest::newRow("second statement after a text") << "LAWNAM='A;'; DELETE FROM LEXLIB.LAWADR";
        QTest::newRow("escape string hiding a second statement")
            << "LAWNAM = E'\\'' ; UPDATE LEXLIB.LAWADR SET LAWNAM='X' ; Select ''";
        QTest::newRow("dollar quote hiding a second statement")
            << "LAWNAM = $$x$$; UPDATE LEXLIB.LAWADR SET LAWNAM='X'";
        QTest::newRow("tagged dollar quote hiding a second statement")
            << "LAWNAM = $t$'$t$; UPDATE LEXLIB.LAWADR SET LAWNAM='X'; Select '$t$'";
        QTest::newRow("comment hiding the rest") << "LAWRGS=1001 -- ' ; DELETE";
        QTest::newRow("block comment") << "LAWRGS=1001 /* ; UPDATE LEXLIB.LAWADR */";
        QTest::newRow("sequence moved") << "LAWRGS > nextval('hubseq')";
        QTest::newRow("sequence set") << "LAWRGS > setval('hubseq', 99)";
        QTest::newRow("another session ended") << "LAWRGS = pg_terminate_backend(pg_backend_pid())";
        QTest::newRow("large object") << "LAWRGS = lo_create(0)";
        QTest::newRow("setting changed") << "LAWNAM = set_config('statement_timeout', '0', false)";
        QTest::newRow("server file read") << "LAWNAM = pg_read_file('/etc/passwd')";
        QTest::newRow("system catalogue") << "LAWRGS In (Select oid From pg_catalog.pg_roles)";
        QTest::newRow("SQLite's schema") << "LAWRGS In (Select rootpage From sqlite_master)";
        QTest::newRow("another library") << "LAWRGS In (Select LAWRGS From QSYS2.LAWADR)";
        QTest::newRow("never-ending recursion")
            << "LAWRGS In (With Recursive C(X) As (Select 1 Union All Select X + 1 From C) "
               "Select X From C)";
        QTest::newRow("huge value") << "LAWNAM = zeroblob(1000000000)";
        QTest::newRow("look-alike quote")
            << QString::fromUtf8("LAWNAM = \xe2\x80\x99X\xe2\x80\x99; DELETE FROM LEXLIB.LAWADR");
        QTest::newRow("look-alike semicolon")
            << QString::fromUtf8("LAWRGS=1001 \xcd\xbe DELETE FROM LEXLIB.LAWADR");
        QTest::newRow("lone surrogate that hides statements from the ODBC driver")
            << QStringLiteral("LAWNAM = '") + QChar(char16_t(0xD800)) +
                   QStringLiteral(
                       "' Or ''='; Commit; Update LEXLIB.LAWADR Set LAWNAM = 'X'; "
                       "Select '");
        QTest::newRow("padding as wide as a whole number")
            << "Char(Decimal(LAWZIP, 2147483647, 0)) Like '%x'";
        // The repeated ",1" alone is about as long as the limit, and the 13 characters around it
        // take the condition past it, whatever the limit is set to.
        QTest::newRow("an In list past the longest condition")
            << QStringLiteral("LAWRGS In (1") +
                   QString(QStringLiteral(",1")).repeated(SqlCondition::kLongestCondition / 2) +
                   QLatin1Char(')');
        // A condition that only reads can still be refused: the table of the clerks' rights is not
        // open to this tab.
        QTest::newRow("the clerks' rights")
            << "(Select SECF50 From LEXLIB.ARYSEC Where SECUSR = 'CLERK') = 'Y'";
    }
    void conditionThatWouldWrite() {
        QFETCH(QString, condition);
        const bool pg = currentEngine() == Engine::PostgreSql;
        // The sequence exists for PostgreSQL alone. It is made once and kept, as this function
        // runs again for each condition.
        if (pg)
            QVERIFY(TestDatabase::execOnFixtureSession(
                QStringLiteral("CREATE SEQUENCE IF NOT EXISTS hubseq")));
        // Both columns are needed. The first nextval on a new sequence returns 1 and leaves
        // last_value at 1, so only is_called would show that the sequence had been used.
        const QString sequence = QStringLiteral("SELECT last_value, is_called FROM hubseq");
        const QStringList sequenceBefore = pg ? TestDatabase::rows(sequence) : QStringList();
        // This query runs before the hub opens and once more at the end. If a condition had ended
        // the program's session, the second run would show it.
        clsAS400Query clerk;
        clerk.Execute(QStringLiteral("Select LAWNAM From LEXLIB.LAWADR Where LAWRGS=? And "
                                     "LAWNUM=?"),
                      {1001, 1});
        const QStringList registry = TestDatabase::rows(
            QStringLiteral("SELECT LAWRGS, LAWNUM, LAWNAM FROM LEXLIB.LAWADR ORDER BY 1, 2"));
        MessageBox::TestHook boxes;
        frmHub* hub = openHub();
        QVERIFY(hub);
        // Key clicks suit short ASCII text. A condition of 1000 characters or more, or with any
        // character from 0x80 up, goes the other way below.
        const bool typable =
            condition.size() < 1000 && std::all_of(condition.begin(), condition.end(),
                                                   [](QChar c) { return c.unicode() < 0x80; });
        if (typable) {
            search(hub, 3, condition);
        } else {
            // Key clicks carry only Latin-1: a look-alike character arrives as pasted text, and so
            // does a long text.
            hub->tabSearch()->setCurrentIndex(3);
            hub->txtSQL()->textEdit()->setPlainText(condition);
            QTest::mouseClick(hub->cmdSearch(3), Qt::LeftButton);
        }
        // The whole registry is read again and compared with the copy taken before, so a changed
        // name shows up as well as a missing row.
        QCOMPARE(TestDatabase::rows(QStringLiteral(
                     "SELECT LAWRGS, LAWNUM, LAWNAM FROM LEXLIB.LAWADR ORDER BY 1, 2")),
                 registry);
        if (pg)
            QCOMPARE(TestDatabase::rows(sequence), sequenceBefore);
        QCOMPARE(boxes.shown().size(), 1);  // the user is told why nothing ran
        // The refusal must be told as one. "No record found." would suggest that the condition had
        // run and matched nothing.
        QVERIFY(boxes.shown().at(0).text != QLatin1String("No record found."));
        QVERIFY(hub->isVisible());
        QVERIFY(!hub->cmdPrint()->isEnabled());
        // This program's own session goes on.
        QCOMPARE(clerk.Execute(QStringLiteral("Select LAWNAM From LEXLIB.LAWADR Where LAWRGS=? "
                                              "And LAWNUM=?"),
                               {1001, 1}),
                 1);
    }

    // A condition the engine stops at the time limit: one clear message, and the hub searches
    // on as usual.
    void conditionPastTheTimeLimitIsStopped() {
        // Adds the registrations 2000 to 150000, which is 148001 rows, so the scan below cannot
        // finish within the limit.
        QVERIFY(TestDatabase::exec(QStringLiteral(
            "WITH RECURSIVE C(X) AS (SELECT 2000 UNION ALL SELECT X + 1 FROM C WHERE X < 150000) "
            "INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM) SELECT X, 1, 'NAME' FROM C")));
        MessageBox::TestHook boxes;
        frmHub* hub = openHub();
        QVERIFY(hub);
        // The limit is in milliseconds. It is set after the hub is open, so the start-up work runs
        // under the usual limit.
        Database::setReadOnlyTimeLimit(1);
        search(hub, 3,
               QStringLiteral("LAWRGS In (Select LAWRGS From LEXLIB.LAWADR Where LAWNAM Like "
                              "'%AM%' And LAWST1 Not Like '%Q%') And LAWNAM Like '%M%'"));
        // Put back before the first check, because a failing check leaves the function at once and
        // the later tests would run with a limit of 1.
        Database::setReadOnlyTimeLimit(30000);
        QCOMPARE(boxes.shown().size(), 1);
        QVERIFY2(boxes.shown().at(0).text.startsWith(
                     QLatin1String("The search took too long and was stopped.")),
                 qPrintable(boxes.shown().at(0).text));
        QVERIFY(hub->isVisible());
        boxes.takeShown();
        // The old condition is cleared first, so that the new one stands alone in the entry.
        hub->txtSQL()->textEdit()->clear();
        search(hub, 3, QStringLiteral("LAWRGS = 1004"));
        QCOMPARE(regisColumn(hub), QStringList{"1004"});
        QVERIFY(boxes.shown().isEmpty());
    }

    // What goes wrong on the SQL tab that is no mistake in the clerk's condition is told, once,
    // in the engine's words, and the hub stays; a mistake the engine finds in the condition
    // ends as no record found.
    void failureOfTheSearchIsTold_data() {
        // The cause is a key that the test turns into a set-up. The text told is looked for
        // anywhere in the message, since the engine may put its own words around it.
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("told");
        QTest::newRow("the database fails the statement") << "failure"
                                                          << "The system is down.";
        QTest::newRow("the SQL tab's address cannot be used") << "second address"
                                                              << "must be a PostgreSQL address";
        QTest::newRow("the SQL tab's role may not read the registry") << "no right"
                                                                      << "permission denied";
        // Here the engine can judge the condition but finds fault with it or matches nothing, so
        // the clerk gets the ordinary message and not the engine's.
        QTest::newRow("a mistake in the condition") << "mistake"
                                                    << "No record found.";
    }
    void failureOfTheSearchIsTold() {
        QFETCH(QString, cause);
        QFETCH(QString, told);
        QString condition = QStringLiteral("LAWRGS = 1001");
        QString role;
        if (cause == QLatin1String("no right")) {
            if (currentEngine() != Engine::PostgreSql)
                QSKIP("a right of a role on the court's server");
            ConnectionSettings reading;
            QString error;
            QVERIFY(ConnectionSettings::parse(TestDatabase::address(), &reading, &error));
            // Roles belong to the whole server and not to one database, so the name is built from
            // the database's name to keep runs on different databases apart.
            role = reading.pgDatabase + QStringLiteral("_noright");
            reading.pgUser = role;
            // The role may log in and enter the schema, but it has no right to read the tables.
            // The connection therefore succeeds and the search itself is what gets refused.
            for (const QString& statement : {QStringLiteral("CREATE ROLE %1 LOGIN"),
                                             QStringLiteral("GRANT USAGE ON SCHEMA LEXLIB TO %1")})
                QVERIFY(TestDatabase::execOnFixtureSession(statement.arg(role)));
            // Only the reading connection gets the new settings. The hub's other work goes on
            // under the usual role.
            Database::configureReading(reading);
        } else if (cause == QLatin1String("second address")) {
            Database::configureReading(QStringLiteral("sqlite:/tmp/zanto-reader.db"),
                                       QStringLiteral("named by ZANTO_SQL_TAB_DATABASE"));
        } else if (cause == QLatin1String("mistake")) {
            // Accepted by the check, refused by PostgreSQL (a text where a number must be);
            // SQLite finds nothing.
            condition = QStringLiteral("LAWRGS = 'x'");
        }
        MessageBox::TestHook boxes;
        frmHub* hub = openHub();
        QVERIFY(hub);
        // Armed after the hub has opened, so the failure falls on the search and is not used up by
        // a start-up statement.
        if (cause == QLatin1String("failure"))
            Database::failStatement(1, QStringLiteral("The system is down."));
        search(hub, 3, condition);
        // Everything set up for the cause is undone before the first check, since a failing check
        // returns at once. The role's grants are dropped before the role, because PostgreSQL
        // refuses to drop a role that still holds rights.
        Database::failStatement(0);
        Database::configureReading(ConnectionSettings());
        if (!role.isEmpty())
            for (const char* statement : {"DROP OWNED BY %1", "DROP ROLE %1"})
                TestDatabase::execOnFixtureSession(QString::fromLatin1(statement).arg(role));
        QCOMPARE(boxes.shown().size(), 1);
        QVERIFY2(boxes.shown().at(0).text.contains(told), qPrintable(boxes.shown().at(0).text));
        QVERIFY(hub->isVisible());
        // Only the header rows are left, so a failed search does not leave earlier results
        // standing.
        QCOMPARE(hub->grd()->Rows(), hub->grd()->FixedRows());
        // The hub searches on as usual.
        boxes.takeShown();
        hub->txtSQL()->textEdit()->clear();
        search(hub, 3, QStringLiteral("LAWRGS = 1004"));
        QCOMPARE(regisColumn(hub), QStringList{"1004"});
    }

    // The longest accepted condition that would keep the engine busy longest holds the window
    // no longer than the time limit and a moment: every single step of it is short.
    void longestAcceptedConditionHoldsTheWindowOnlyToTheLimit() {
        // Adds the registrations 2000 to 3500, which is 1501 rows. That is enough to repeat the
        // costly condition past the limit.
        QVERIFY(TestDatabase::exec(QStringLiteral(
            "WITH RECURSIVE C(X) AS (SELECT 2000 UNION ALL SELECT X + 1 FROM C WHERE X < 3500) "
            "INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM) SELECT X, 1, 'NAME' FROM C")));
        // A value of this length is the longest the check accepts. The text added to the name is
        // 35 characters shorter, so a name of up to 35 characters keeps the joined value within
        // it.
        const int longest = SqlCondition::kLongestValue;
        QStringList likes;
        for (int i = 0, size = 0;; ++i) {
            // The joined value ends in a run of "a" and the pattern ends in "b", so it never
            // matches, and the engine has to try it from one position after another. The pattern's
            // length changes with i, which makes neighbouring comparisons differ.
            const QString like = QStringLiteral("(LAWNAM || '%1') Like '%%2b'")
                                     .arg(QString(longest - 35, QLatin1Char('a')),
                                          QString(longest / 2 - 1 - i % 100, QLatin1Char('a')));
            // The 4 is the length of " Or " between two parts. It is counted for the last part
            // too, so the joined condition stays at least 4 characters below the limit.
            size += like.size() + 4;
            if (size > SqlCondition::kLongestCondition)
                break;
            likes << like;
        }
        const QString condition = likes.join(QStringLiteral(" Or "));
        // The condition has to pass the check. A refused one would return quickly and the time
        // measured below would say nothing.
        QVERIFY2(SqlCondition(condition).isValid(), qPrintable(SqlCondition(condition).error()));
        MessageBox::TestHook boxes;
        frmHub* hub = openHub();
        QVERIFY(hub);
        hub->tabSearch()->setCurrentIndex(3);
        hub->txtSQL()->textEdit()->setPlainText(condition);
        Database::setReadOnlyTimeLimit(300);
        QElapsedTimer held;
        held.start();
        // The search runs inside the click, so the time the click takes is the time the window is
        // held.
        QTest::mouseClick(hub->cmdSearch(3), Qt::LeftButton);
        const qint64 milliseconds = held.elapsed();
        Database::setReadOnlyTimeLimit(30000);
        // 300 ms is the limit set above and 3000 ms the allowance for stopping and reporting, so
        // anything from 3300 ms on fails.
        QVERIFY2(milliseconds < 300 + 3000, qPrintable(QStringLiteral("%1 ms").arg(milliseconds)));
        QCOMPARE(boxes.shown().size(), 1);
        QVERIFY2(boxes.shown().at(0).text.startsWith(
                     QLatin1String("The search took too long and was stopped.")),
                 qPrintable(boxes.shown().at(0).text));
        QVERIFY(hub->isVisible());
    }

    void conditionThatFails() {
        MessageBox::TestHook boxes;
        frmHub* hub = openHub();
        QVERIFY(hub);
        // The condition mixes a number with texts and names a column that does not exist. It may
        // be refused at either stage, so the test asks for a message without fixing its words.
        search(hub, 3, QStringLiteral("LAWRGS = 'x' + LAWNAM + NOSUCH"));
        // Whether the control or the engine refused it, the hub stays open with an empty grid.
        QVERIFY(!boxes.shown().isEmpty());
        QVERIFY(hub->isVisible());
        QCOMPARE(hub->grd()->Rows(), hub->grd()->FixedRows());
        boxes.takeShown();
        search(hub, 3, QStringLiteral(")"));  // not a condition: the control says so
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown().at(0).title, QStringLiteral("Error"));
    }

    void errorElsewhereClosesTheHub() {
        MessageBox::TestHook boxes;
        frmHub* hub = openHub();
        QVERIFY(hub);
        // The same failure that leaves the hub open on the SQL tab closes it on the name tab. It
        // is armed after opening so that the search meets it.
        Database::failStatement(1);
        search(hub, 1, QStringLiteral("O"));
        QCOMPARE(boxes.shown().size(), 1);
        // The hub closes a little after the message, so the test waits for it.
        QTRY_VERIFY(!hub->isVisible());

        // A failed lookup of the user's right: the error, and the hub closes at once.
        boxes.takeShown();
        // This hub is built by hand because openHub waits for a listening mail slot, and this one
        // closes before its start-up is complete. The failure is armed before show, where the
        // user's right is looked up.
        hub_ = std::make_unique<frmHub>();
        hub_->setUserID(QStringLiteral("CLERK"));
        Database::failStatement(1);
        hub_->show();
        QCOMPARE(boxes.shown().size(), 1);
        QTRY_VERIFY(!hub_->isVisible());
    }

    // A search that finds its session ended: when the server takes a new connection the search
    // just runs on it; when it takes none, the clerk is told once that the connection was lost
    // ("No record found." is not said), and the hub stays open, its next search working once
    // the server answers again. On every tab, the SQL tab's read-only run included.
    void searchAfterTheSessionEnded_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("reconnects");
        QTest::newRow("name search, a new connection made") << 1 << "SMITH" << true;
        QTest::newRow("name search, no new connection") << 1 << "SMITH" << false;
        QTest::newRow("registration number search, no new connection") << 0 << "1004" << false;
        QTest::newRow("SQL tab, a new connection made") << 3 << "LAWRGS = 1004" << true;
        QTest::newRow("SQL tab, no new connection") << 3 << "LAWRGS = 1004" << false;
    }
    void searchAfterTheSessionEnded() {
        // SQLite works on a file and has no server session that could be ended.
        if (currentEngine() != Engine::PostgreSql)
            QSKIP("a server's session");
        QFETCH(int, tab);
        QFETCH(QString, typed);
        QFETCH(bool, reconnects);
        MessageBox::TestHook boxes;
        frmHub* hub = openHub();
        QVERIFY(hub);
        {
            // The outage lasts as long as this object. The end of the block releases it, so the
            // search further down finds a server that accepts connections again.
            std::unique_ptr<ConnectionsRefused> outage;
            if (!reconnects) {
                outage = std::make_unique<ConnectionsRefused>();
                QVERIFY(outage->isSet());
            }
            // The outage is already in force when the session is ended, so no new connection can
            // slip in between the two.
            QVERIFY(endSession(serviceSession()));
            search(hub, tab, typed);
            if (reconnects) {
                QVERIFY(boxes.shown().isEmpty());
                QCOMPARE(regisColumn(hub), QStringList{"1004"});
            } else {
                QCOMPARE(boxes.shown().size(), 1);
                QCOMPARE(boxes.shown().at(0).title, QStringLiteral("Database Error"));
                QVERIFY2(boxes.shown().at(0).text.startsWith(
                             QLatin1String("The connection to the court database was lost")),
                         qPrintable(boxes.shown().at(0).text));
                QCOMPARE(hub->grd()->Rows(), hub->grd()->FixedRows());
                QVERIFY(!hub->cmdPrint()->isEnabled());
                // Events are processed for a moment before the hub is checked, because a delayed
                // close would not have shown yet.
                QTest::qWait(20);  // an unload timer would fire now
                QVERIFY(hub->isVisible());
            }
        }
        boxes.takeShown();
        // The entry still holds the text typed before, so pressing the button repeats the same
        // search.
        QTest::mouseClick(hub->cmdSearch(tab), Qt::LeftButton);
        QCOMPARE(regisColumn(hub), QStringList{"1004"});
        QVERIFY(boxes.shown().isEmpty());
    }

    void gridCells() {
        frmHub* hub = openHub();
        QVERIFY(hub);
        search(hub, 0, QStringLiteral("1001"));
        VSFlexGrid* g = hub->grd();
        // Looks the column up by its key, so the checks do not depend on the order of the columns.
        const auto cell = [g](int row, const char* key) {
            return g->TextMatrix(row, g->ColIndex(QLatin1String(key)));
        };
        QCOMPARE(cell(1, "LAWNAM"), QStringLiteral("O'BRIEN, PAT"));
        // The grid shows formatted text for stored numbers: 2175550100 becomes (217)555-0100, a
        // fax of 0 is still formatted, and 20240315 becomes 03/15/2024. A date of 0 is left empty,
        // as row 2 shows.
        QCOMPARE(cell(1, "LAWPHN"), QStringLiteral("(217)555-0100"));
        QCOMPARE(cell(1, "LAWFAX"), QStringLiteral("(000)000-0000"));
        QCOMPARE(cell(1, "LAWADT"), QStringLiteral("03/15/2024"));
        QCOMPARE(cell(2, "LAWADT"), QString());
        QCOMPARE(cell(1, "LAWZIP"), QStringLiteral("627011234"));
        const int email = g->ColIndex(QStringLiteral("LAWEML"));
        // The address in row 1 looks like a link, coloured and underlined. The empty cell below it
        // has the plain colour of the other cells.
        QCOMPARE(g->Cell(VSFlexGrid::CellForeColor, 1, email).toUInt(), LinkForeColor);
        QVERIFY(g->Cell(VSFlexGrid::CellFontUnderline, 1, email).toBool());
        QCOMPARE(g->Cell(VSFlexGrid::CellForeColor, 2, email).toUInt(), ReadOnlyForeColor);
        QCOMPARE(g->Cell(VSFlexGrid::CellForeColor, 1, 3).toUInt(), ReadOnlyForeColor);
        QVERIFY(g->ColHidden(g->ColIndex(QStringLiteral("LAWNUM"))));
        QVERIFY(g->ColHidden(g->ColIndex(QStringLiteral("LAWST1"))));
        // The address number is hidden until this menu item is switched on.
        hub->mnuAppViewSequence()->trigger();
        QVERIFY(!g->ColHidden(g->ColIndex(QStringLiteral("LAWNUM"))));

        // The hand over an address, and a click on it starts an e-mail.
        LinkOpener::TestHook links;
        // The position is taken after the hidden column was shown, because that shifts the columns
        // to its right. The link hook is already in place, so the click starts no mail program.
        const QPoint at = g->cellRect(1, email).center();
        QTest::mouseMove(g->viewport(), at);
        QTRY_COMPARE(g->MousePointer(), int(VSFlexGrid::PointerHand));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(links.opened().size(), 1);
        QCOMPARE(links.opened().at(0).target, QStringLiteral("mailto:pat@ob.example"));
        QTest::mouseMove(g->viewport(), g->cellRect(2, email).center());
        QTRY_COMPARE(g->MousePointer(), int(VSFlexGrid::PointerDefault));
    }

    // The new attorney was appointed in 2020 and 1001 in 2024, so the new one comes first. The
    // second address of 1001 has no appointment and is missing from the list. The recipients
    // follow the order of the grid, joined by semicolons.
    void appointedCounselAndAddressList() {
        insertAddress(1005, 1, QStringLiteral("ZED, AL"), QStringLiteral("al@zed.example"), 0,
                      20200101);
        frmHub* hub = openHub();
        QVERIFY(hub);
        QTest::mouseClick(hub->cmdShowAppointedCounsel(), Qt::LeftButton);
        QCOMPARE(regisColumn(hub), (QStringList{"1005", "1001"}));  // oldest appointment first
        QCOMPARE(hub->EMailAllRecipients(), QStringLiteral("al@zed.example;pat@ob.example"));
    }

    void terminateQuestionEveryHundredRows() {
        QVERIFY(TestDatabase::exec(QStringLiteral("DELETE FROM LEXLIB.LAWADR")));
        for (int i = 0; i < 250; ++i)
            insertAddress(5000 + i, 1, QStringLiteral("BULK %1").arg(i, 3, 10, QLatin1Char('0')));
        MessageBox::TestHook boxes;
        // One answer is queued for each question expected. With 250 rows the question comes at 100
        // and 200 and not again, so two refusals load everything.
        boxes.queue(Answer::No);
        boxes.queue(Answer::No);
        frmHub* hub = openHub();
        QVERIFY(hub);
        search(hub, 1, QStringLiteral("BULK"));
        QCOMPARE(boxes.shown().size(), 2);
        QCOMPARE(boxes.shown().at(0).text, QStringLiteral("100 hits loaded--terminate search?."));
        QCOMPARE(boxes.shown().at(1).text, QStringLiteral("200 hits loaded--terminate search?."));
        QCOMPARE(boxes.shown().at(0).defaultButton, Answer::Yes);
        // One row is taken off for the header.
        QCOMPARE(hub->grd()->Rows() - 1, 250);
        boxes.takeShown();
        // Agreeing at the first question ends the loading but keeps what is there, so exactly 100
        // rows remain.
        boxes.queue(Answer::Yes);
        QTest::mouseClick(hub->cmdSearch(1), Qt::LeftButton);
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(hub->grd()->Rows() - 1, 100);
    }

    // A double click edits the address, or only shows it to a user without the right.
    void doubleClickOpensTheEditor_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("mode");
        QTest::newRow("user with the right edits") << "CLERK"
                                                   << "*UPDATE";
        QTest::newRow("view-only user views") << "READER"
                                              << "*VIEW";
    }
    void doubleClickOpensTheEditor() {
        QFETCH(QString, user);
        QFETCH(QString, mode);
        frmHub* hub = openHub(user);
        QVERIFY(hub);
        // The right decides more than the editor's mode: a user who may only view is not offered a
        // new attorney or a change of registration number either.
        QCOMPARE(hub->mnuAppFileNew()->isEnabled(), user == QLatin1String("CLERK"));
        QCOMPARE(hub->mnuPopUpdateRegis()->isVisible(), user == QLatin1String("CLERK"));
        search(hub, 0, QStringLiteral("1001"));
        QString seen;
        qint32 regis = 0;
        qint16 number = 0;
        // The clerk notes what the editor was opened with and leaves the comparing to the test. It
        // is created before the double click, so it is waiting when the editor appears.
        const auto editor = whenModal([&](QWidget* w) {
            auto* edit = qobject_cast<frmEdit*>(w);
            QVERIFY(edit);
            seen = edit->EditMode();
            regis = edit->AttorneyRegis();
            number = edit->AttorneyAddressNo();
        });
        VSFlexGrid* g = hub->grd();
        // Row 2 is the second address of 1001, so the editor must receive address number 2 and not
        // just the attorney.
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->cellRect(2, 3).center());
        QTRY_COMPARE(seen, mode);
        QCOMPARE(regis, 1001);
        QCOMPARE(number, qint16(2));
        // Waits until the editor is closed, so that cleanup does not destroy the hub beneath an
        // open window.
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

    // The pop-up opens from the keyboard and at a right click on a data row, not on the header.
    void popupGestures() {
        frmHub* hub = openHub();
        QVERIFY(hub);
        search(hub, 0, QStringLiteral("1001"));
        VSFlexGrid* g = hub->grd();
        int opened = 0;
        // An open menu holds the call that opened it. The closing is therefore queued beforehand
        // and runs inside the menu's own event loop. It counts only when the menu on the screen is
        // the hub's.
        const auto closeMenu = [&] {
            QTimer::singleShot(0, qApp, [&] {
                if (QApplication::activePopupWidget() == hub->mnuPop()) {
                    ++opened;
                    hub->mnuPop()->close();
                }
            });
        };
        closeMenu();
        QTest::mouseClick(g->viewport(), Qt::RightButton, {}, g->cellRect(2, 3).center());
        QCOMPARE(opened, 1);
        // The right click also moves the current row to the one clicked, so the commands act on
        // that row.
        QCOMPARE(g->Row(), 2);
        QVERIFY(!hub->mnuPopEMail()->isEnabled());  // the row has no address
        closeMenu();
        QTest::keyClick(g, Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(opened, 2);
        closeMenu();
        QTest::keyClick(g, Qt::Key_Menu);
        QCOMPARE(opened, 3);
        QTest::mouseClick(g->viewport(), Qt::RightButton, {}, g->cellRect(0, 3).center());
        QTest::qWait(20);
        QCOMPARE(opened, 3);
    }

    void popupCommands() {
        frmHub* hub = openHub();
        QVERIFY(hub);
        search(hub, 0, QStringLiteral("1001"));
        LabelPrinter::TestHook labels;
        GridPrinter::TestHook grids;
        // Prepares the menu for a row without opening it, so the commands can be triggered
        // directly. Row 1 is the first data row.
        hub->PreparePopupMenu(1);
        hub->mnuPopPrintEnvelope()->trigger();
        // The pop-up commands run a moment after they are triggered, so their results are waited
        // for.
        QTRY_COMPARE(labels.calls().size(), 1);
        QCOMPARE(labels.calls().at(0).kind, QStringLiteral("Envelope"));
        QCOMPARE(labels.calls().at(0).name, QStringLiteral("O'BRIEN, PAT"));
        QCOMPARE(labels.calls().at(0).zip, 627011234);
        hub->PreparePopupMenu(2);
        hub->mnuPopPrintLabel()->trigger();
        QTRY_COMPARE(labels.calls().size(), 2);
        QCOMPARE(labels.calls().at(1).kind, QStringLiteral("Labels"));
        QCOMPARE(labels.calls().at(1).addresses.size(), 1);
        QCOMPARE(labels.calls().at(1).addresses.at(0).Regis, 1001);
        // The label is made for the address in the chosen row, number 2, and not for the
        // attorney's first one.
        QCOMPARE(labels.calls().at(1).addresses.at(0).AddressNo, qint16(2));
        QTest::mouseClick(hub->cmdPrint(), Qt::LeftButton);
        QCOMPARE(grids.calls().size(), 1);
        QCOMPARE(grids.calls().at(0).title, QStringLiteral("PC/TELO Attorney Information CLERK"));
        QCOMPARE(grids.calls().at(0).leftMargin, 720);
        QVERIFY(grids.calls().at(0).repeatHeaderRows);

        // Change Regis. opens the registration number change for the row's attorney.
        MessageBox::TestHook boxes;
        QVERIFY(TestDatabase::exec(QStringLiteral(
            "INSERT INTO LEXLIB.MASCRM (MASYER,MASTYP,MASSEQ,MASLTP,MASLIT,MASATR,MASATY) VALUES "
            "(2019,'CF',1,'',0,1001,'O''BRIEN, PAT')")));
        QString opened;
        qint32 oldRegis = 0;
        // The window is recognised by its object name and read through its property. Both values
        // are copied out, because the window is closed once the actions are done.
        const auto registrationChange = whenModal([&](QWidget* w) {
            opened = w->objectName();
            oldRegis = w->property("OldRegis").toInt();
        });
        hub->PreparePopupMenu(1);
        hub->mnuPopUpdateRegis()->trigger();
        QTRY_COMPARE(opened, QStringLiteral("frmEditRegis"));
        QCOMPARE(oldRegis, 1001);
        // The registration change has to be closed before the next modal window is asked for, or
        // the next clerk could meet the wrong one.
        QTRY_VERIFY(!QApplication::activeModalWidget());

        // New Attorney takes the number typed on the first tab.
        qint32 proposed = 0;
        const auto newAttorney =
            whenModal([&](QWidget* w) { proposed = qobject_cast<frmEdit*>(w)->AttorneyRegis(); });
        // The first tab still holds the 1001 searched for above. No wait is needed here: unlike
        // the pop-up commands, this one opens the editor during the trigger and returns after it
        // is closed.
        hub->mnuAppFileNew()->trigger();
        QCOMPARE(proposed, 1001);
    }

    void emailAllLimit_data() {
        QTest::addColumn<int>("addresses");
        QTest::addColumn<bool>("sent");
        QTest::newRow("100 addresses go in one e-mail") << 100 << true;
        QTest::newRow("101 addresses are refused") << 101 << false;
    }
    void emailAllLimit() {
        QFETCH(int, addresses);
        QFETCH(bool, sent);
        for (int i = 0; i < addresses; ++i) {
            insertAddress(7000 + i, 1, QStringLiteral("CASE %1").arg(i, 3, 10, QLatin1Char('0')),
                          QStringLiteral("a%1@x.example").arg(i));
            // The case has appointments but no record in a master table, so every row the search
            // finds comes from here.
            QVERIFY(TestDatabase::exec(
                QStringLiteral("INSERT INTO LEXLIB.ATYDTA (ATYYER,ATYTYP,ATYSEQ,ATYLTP,ATYLIT,"
                               "ATYRGS) VALUES (2020,'CH',7,'P',1,?)"),
                {7000 + i}));
        }
        MessageBox::TestHook boxes;
        boxes.queue(Answer::No);  // load on after 100 rows
        LinkOpener::TestHook links;
        frmHub* hub = openHub();
        QVERIFY(hub);
        search(hub, 2, QStringLiteral("2020CH7"));
        // Drops the question asked at 100 rows, so that the refusal is the one box counted below.
        boxes.takeShown();
        hub->mnuAppToolsEMailAll()->trigger();
        QCOMPARE(links.opened().size(), sent ? 1 : 0);
        if (sent) {
            QVERIFY(links.opened().at(0).target.startsWith(QStringLiteral("mailto:a0@x.example;")));
            // The subject is the case number with its sequence filled up to six digits, so 7
            // becomes 000007. The hyphens appear as %2D because the link is percent-encoded.
            QVERIFY(links.opened().at(0).target.endsWith(
                QStringLiteral("?subject=2020%2DCH%2D000007")));
        } else {
            QCOMPARE(boxes.shown().size(), 1);
            QCOMPARE(boxes.shown().at(0).text,
                     QStringLiteral("Bulk email is limited to 100 recipients."));
        }
    }

    void rememberedTab_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("tab");
        QTest::newRow("case tab") << "2" << 2;
        // The hub has the tabs 0 to 3. A stored number outside them falls back to the first tab
        // and does not leave the hub without one.
        QTest::newRow("beyond the tabs") << "9" << 0;
        QTest::newRow("negative") << "-1" << 0;
    }
    void rememberedTab() {
        QFETCH(QString, stored);
        QFETCH(int, tab);
        // Stored before the hub opens, since the remembered tab is read during the start-up.
        settings::applicationSettings().setValue(QStringLiteral("Hub/LastTab"), stored);
        frmHub* hub = openHub();
        QVERIFY(hub);
        QCOMPARE(hub->tabSearch()->currentIndex(), tab);
        // The search button of the open tab is the default button, which is what makes Enter in
        // the entry start that tab's search.
        QTRY_VERIFY(hub->cmdSearch(tab)->isDefault());
        QWidget* entries[] = {hub->txtLAWRGS(), hub->txtLAWNAM(), hub->cas(), hub->txtSQL()};
        // The entries are made of inner widgets, and the focus rests on one of those, so the test
        // asks whether it lies inside the entry.
        QTRY_VERIFY(entries[tab]->isAncestorOf(QApplication::focusWidget()));

        // Ctrl+Tab and Ctrl+Shift+Tab from inside an entry, wrapping around; closing remembers.
        hub->tabSearch()->setCurrentIndex(3);
        // Forward from the last tab, 3, leads to 0, and back from 0 leads to 3. The key is sent to
        // the inner edit field, which would otherwise use Tab itself.
        QTest::keyClick(hub->txtSQL()->textEdit(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(hub->tabSearch()->currentIndex(), 0);
        QTest::keyClick(hub->txtLAWRGS()->lineEdit(), Qt::Key_Backtab,
                        Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(hub->tabSearch()->currentIndex(), 3);
        // Ctrl+Alt+Tab (and Ctrl+Alt+Shift+Tab) move nowhere.
        QTest::keyClick(hub->txtSQL()->textEdit(), Qt::Key_Tab,
                        Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(hub->tabSearch()->currentIndex(), 3);
        QTest::keyClick(hub->txtSQL()->textEdit(), Qt::Key_Backtab,
                        Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(hub->tabSearch()->currentIndex(), 3);
        hub->mnuAppEditPreferencesAutoRefresh()->trigger();
        // Closing is what writes the settings, so they are read after it. The menu choices are
        // stored as the texts True and False: the one triggered just before is on, the one never
        // touched is off.
        hub->close();
        const QSettings settings = settings::applicationSettings();
        QCOMPARE(settings.value(QStringLiteral("Hub/LastTab")).toString(), QStringLiteral("3"));
        QCOMPARE(settings.value(QStringLiteral("Hub/mnuAppEditPreferencesAutoRefresh")).toString(),
                 QStringLiteral("True"));
        QCOMPARE(settings.value(QStringLiteral("Hub/mnuAppViewSequence")).toString(),
                 QStringLiteral("False"));
    }

    // A name changed and saved in the editor opened from the hub reruns the hub's search.
    void refreshAfterSaveInTheEditor() {
        MessageBox::TestHook boxes;
        frmHub* hub = openHub();
        QVERIFY(hub);
        // Auto refresh is off after init cleared the settings, so one trigger switches it on.
        // Without it the saved name would not appear by itself.
        hub->mnuAppEditPreferencesAutoRefresh()->trigger();
        search(hub, 1, QStringLiteral("SMITH"));
        QCOMPARE(regisColumn(hub), QStringList{"1004"});
        // The clerk saves by the button, as a user would. The new name still begins with SMITH, so
        // the repeated search finds the attorney again in row 1.
        const auto editor = whenModal([](QWidget* w) {
            auto* edit = qobject_cast<frmEdit*>(w);
            QVERIFY(edit);
            edit->txtLAWNAM()->lineEdit()->selectAll();
            QTest::keyClicks(edit->txtLAWNAM()->lineEdit(), QStringLiteral("SMITHSON, ANN"));
            QTest::mouseClick(edit->cmdSave(), Qt::LeftButton);
        });
        VSFlexGrid* g = hub->grd();
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->cellRect(1, 3).center());
        QTRY_COMPARE(g->TextMatrix(1, g->ColIndex(QStringLiteral("LAWNAM"))),
                     QStringLiteral("SMITHSON, ANN"));
    }

    // "SAVE" from another window reruns the search only with "&Auto Refresh" on, off the SQL tab.
    void saveMessage_data() {
        QTest::addColumn<bool>("autoRefresh");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("searched");
        QTest::newRow("auto refresh on a name search") << true << 1 << "SAVE" << true;
        QTest::newRow("auto refresh off") << false << 1 << "SAVE" << false;
        QTest::newRow("on the SQL tab") << true << 3 << "SAVE" << false;
        // The message has to match as a whole: a longer word that begins with SAVE must not start
        // a search.
        QTest::newRow("another message") << true << 1 << "SAVED" << false;
    }
    void saveMessage() {
        QFETCH(bool, autoRefresh);
        QFETCH(int, tab);
        QFETCH(QString, message);
        QFETCH(bool, searched);
        frmHub* hub = openHub();
        QVERIFY(hub);
        if (autoRefresh)
            hub->mnuAppEditPreferencesAutoRefresh()->trigger();
        // Both searches find the same single attorney, so the rows can share one expected result
        // whichever tab is used.
        search(hub, tab,
               tab == 1 ? QStringLiteral("SMITH") : QStringLiteral("LAWNAM LIKE 'SMITH%'"));
        QCOMPARE(regisColumn(hub), QStringList{"1004"});
        // Added after the search, so 1005 can appear in the grid only if the search ran again.
        insertAddress(1005, 1, QStringLiteral("SMITH, BEN"));
        // A second listener hears the message in the same round of delivery as the hub.
        MailSlot witness;
        witness.setListening(true);
        bool delivered = false;
        connect(&witness, &MailSlot::MessageReceived, this, [&] { delivered = true; });
        MailSlot editor;
        editor.Send(message);
        // Half the rows expect that nothing happens, and that cannot be waited for. Once the
        // witness has the message, the hub has had its chance too, and the events still pending
        // are then worked off before the grid is read.
        QTRY_VERIFY(delivered);
        QCoreApplication::processEvents();
        const QStringList expected = searched ? QStringList{"1004", "1005"} : QStringList{"1004"};
        QCOMPARE(regisColumn(hub), expected);
    }

    // "SAVE" from an editor in another process of the user reruns the current search.
    void saveFromAnotherProcess() {
        frmHub* hub = openHub();
        QVERIFY(hub);
        // Without a slot that reaches other processes the wait below could only time out, so this
        // is checked first.
        QVERIFY(MailSlot::listensAcrossProcesses());
        hub->mnuAppEditPreferencesAutoRefresh()->trigger();
        search(hub, 1, QStringLiteral("SMITH"));
        QCOMPARE(regisColumn(hub), QStringList{"1004"});
        // The change is made directly in the table, so the grid keeps the old name until the
        // message makes it search again.
        QVERIFY(TestDatabase::exec(
            QStringLiteral("UPDATE LEXLIB.LAWADR SET LAWNAM=? WHERE LAWRGS=1004 AND LAWNUM=1"),
            {QStringLiteral("SMITHSON, ANN")}));
        QProcess editor;
        // Starts this same program again with --send. It gets the folder of the slots because a
        // new process knows nothing of the one set here.
        editor.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--send"), MailSlotTransport::directory(), QStringLiteral("SAVE")});
        QVERIFY(editor.waitForFinished());
        QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
        QCOMPARE(editor.exitCode(), 0);
        VSFlexGrid* g = hub->grd();
        // The hub handles the message while this waits: waiting for the process to finish does not
        // run the hub's event loop.
        QTRY_COMPARE(g->TextMatrix(1, g->ColIndex(QStringLiteral("LAWNAM"))),
                     QStringLiteral("SMITHSON, ANN"));
        QCOMPARE(regisColumn(hub), QStringList{"1004"});
    }

    // Another program writes to the court file while the hub is open (its security row is kept
    // current for the hub's life): the next search, by hand or on "SAVE", shows the write.
    void anotherProgramsWriteIsSeen_data() {
        QTest::addColumn<bool>("byHand");
        QTest::newRow("search by hand") << true;
        QTest::newRow("refresh on SAVE") << false;
    }
    void anotherProgramsWriteIsSeen() {
        // On a server the two programs would be two sessions. Here they share one file, so a read
        // the hub left open could hide the other's write.
        if (currentEngine() != Engine::Sqlite)
            QSKIP("several programs on one file is SQLite's case");
        QFETCH(bool, byHand);
        MessageBox::TestHook hook;
        frmHub* hub = openHub();
        QVERIFY(hub);
        hub->mnuAppEditPreferencesAutoRefresh()->trigger();
        search(hub, 1, QStringLiteral("SMITH"));
        QCOMPARE(regisColumn(hub), QStringList{"1004"});
        // The write comes from a separate program on the same file. Its table name has no library
        // in front, as SQLite knows the table plainly.
        QVERIFY(otherSqliteProgramRuns(
            true, QStringLiteral("INSERT INTO LAWADR (LAWRGS,LAWNUM,LAWNAM) VALUES "
                                 "(1006,1,'SMITHERS, WAYLON')")));
        if (byHand) {
            hub->txtLAWNAM()->lineEdit()->clear();
            search(hub, 1, QStringLiteral("SMITH"));
        } else {
            MailSlot editor;
            editor.Send(QStringLiteral("SAVE"));
        }
        // The second search runs when the message arrives, so the result is waited for. No message
        // box may appear, so the other program's write must not surface as an error either.
        QTRY_COMPARE(regisColumn(hub), (QStringList{"1004", "1006"}));
        QCOMPARE(hook.shown().size(), 0);
    }

    void neverWiderThanItOpened() {
        frmHub* hub = openHub();
        QVERIFY(hub);
        const int width = hub->width();
        // The extra width must be taken back, while making the window narrower than it opened is
        // allowed.
        hub->resize(width + 200, hub->height() + 100);
        QTRY_COMPARE(hub->width(), width);
        hub->resize(width - 100, hub->height());
        QTRY_COMPARE(hub->width(), width - 100);
    }

    void searchOpensIndependentHubs() {
        clsHub hub;
        QString user = QStringLiteral("CLERK");
        // Each call opens a hub and returns without waiting for it to close, so the second can be
        // made at once.
        hub.Search(user);
        hub.Search(user);
        // These pointers turn null when a hub is deleted, so the end of the test can see it
        // without touching freed memory.
        QList<QPointer<frmHub>> hubs;
        // The hubs are not handed back by the call, so they are picked from the program's visible
        // windows.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* h = qobject_cast<frmHub*>(w); h && h->isVisible())
                hubs << h;
        QCOMPARE(hubs.size(), 2);
        QCOMPARE(hubs.at(0)->windowTitle(), QStringLiteral("PC/TELO - Attorney Hub"));
        for (const auto& h : hubs)
            h->close();
        // Each hub releases itself once closed.
        QTRY_VERIFY(
            std::all_of(hubs.begin(), hubs.end(), [](const auto& h) { return h.isNull(); }));
    }
};

// The test's own start: as the sending process it needs neither a window nor a database.
int main(int argc, char** argv) {
    // Tested before anything else, because this process must end without starting the tests. The
    // four arguments are the program, --send, the folder and the message.
    if (argc == 4 && qstrcmp(argv[1], "--send") == 0) {
        QCoreApplication app(argc, argv);
        QStandardPaths::setTestModeEnabled(true);
        return sendFromAnotherProcess(QString::fromLocal8Bit(argv[2]),
                                      QString::fromLocal8Bit(argv[3]));
    }
    // The platform has to be chosen before QApplication is built, since Qt loads its plugin then.
    // A platform already set by the user is left alone, so the tests can also be watched on a
    // screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Sends the standard paths to Qt's test locations, so a run does not touch the user's own
    // files.
    QStandardPaths::setTestModeEnabled(true);
    HubTest tc;
    // The same test object serves all the engines, which works because init rebuilds the tables
    // and settings for each test.
    return zanto::test::runOnEngines(&tc, argc, argv, zanto::test::databaseEngines());
}
#include "tst_hub.moc"
