// The attorney editor's save: numbering, the written row, the name copies in the case tables,
// the one transaction around them, a number taken by another clerk, the firm-change reminder.

#include <QApplication>
#include <QDate>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "TestDatabase.h"
#include "core/format/Formatting.h"
#include "data/Database.h"
#include "editor/AttorneySave.h"
#include "ui/controls/MailSlot.h"
#include "ui/controls/MailSlotTransport.h"
#include "ui/forms/MessageBox.h"

using namespace zanto;
using namespace zanto::test;

namespace {

using Answer = MessageBox::Answer;

// The format goes through Latin-1, so it must hold plain characters such as "MMddyyyy". A caller
// that turns the result into a number loses a leading zero: 5 March 2024 gives "03052024", then
// 3052024.
QString today(const char* format) {
    return QDate::currentDate().toString(QString::fromLatin1(format));
}

// Writes straight to the table, around AttorneySave, so a row can stand there before the save
// under test runs. The user is OLDUSER, which lets a test tell an untouched row from one the save
// has stamped. A QVERIFY that fails here ends this helper alone: the calling test is marked failed
// but runs on.
void addAddress(qint32 regis, qint16 number, const QString& name,
                const QString& firm = QStringLiteral(""),
                const QString& email = QStringLiteral("")) {
    QVERIFY(TestDatabase::exec(
        QStringLiteral("INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM,LAWFRM,LAWEML,LAWST1,"
                       "LAWUSR) VALUES (?,?,?,?,?,?,?)"),
        {regis, number, name, firm, email, QStringLiteral("1 MAIN ST"),
         QStringLiteral("OLDUSER")}));
}

// A record as the editor hands it over, every value set.
AttorneyAddress fullRecord(qint32 regis, qint16 number) {
    // The values are distinct, so a value bound to the wrong column shows up in the row
    // comparison. Tests change single fields of the copy they get. Number 0 asks the save to pick
    // the address number; any other number names the row to update, or to insert if it is not on
    // file.
    AttorneyAddress r;
    r.LAWST1 = QStringLiteral("200 N LA SALLE ST");
    r.LAWST2 = QStringLiteral("SUITE 1400");
    r.LAWCTY = QStringLiteral("CHICAGO");
    r.LAWSTA = QStringLiteral("IL");
    r.LAWZIP = 606011234;
    r.LAWNAM = QStringLiteral("DOE, JANE");
    // Ten-digit phone numbers are above the 32-bit limit of 2147483647; a double holds them
    // exactly.
    r.LAWPHN = 3125551234.0;
    r.LAWFAX = 3125555678.0;
    r.LAWCEL = 7735550000.0;
    r.LAWEML = QStringLiteral("jane@doelaw.example");
    r.LAWADT = 20240315;
    r.LAWFRM = QStringLiteral("DOE AND PARTNERS");
    // Prefix and suffix make one nine-digit text: 5 and 12345 give 050012345, which the column
    // returns as 50012345.
    r.setFein(5, 12345);
    r.LAWSSN = 123456789;
    r.LAWFID = QStringLiteral("GRP-7");
    r.LAWACT = QStringLiteral("Y");
    r.LAWSRV = 2;
    // A complete bond. The written row must then also carry litigant type P and number 1, which no
    // line here sets directly.
    r.setBond(2019, QStringLiteral("NS"), 123);
    r.AttorneyRegis = regis;
    r.AttorneyAddressNo = number;
    r.UserID = QStringLiteral("CLERK7");
    return r;
}

// The order of the columns is the order of the values in the expected text of
// insertOrUpdateWritesEveryColumn, so change both together. RTRIM takes off the padding of
// fixed-width columns, which would otherwise be part of the compared text.
const QString kRowColumns = QStringLiteral(
    "SELECT LAWST1,LAWST2,LAWCTY,RTRIM(LAWSTA),LAWZIP,LAWNAM,LAWPHN,LAWFAX,LAWCEL,LAWEML,LAWADT,"
    "LAWFRM,LAWFEN,LAWSSN,LAWFID,RTRIM(LAWACT),LAWSRV,LAWBNDYER,RTRIM(LAWBNDTYP),LAWBNDSEQ,"
    "RTRIM(LAWBNDLTP),LAWBNDLIT,LAWUDT,LAWUSR,LAWRGS,LAWNUM FROM LEXLIB.LAWADR WHERE LAWRGS=? "
    "AND LAWNUM=?");

// One list for both case tables, told apart by the leading CIV or CRM. Ordering by MASSEQ keeps
// the result comparable between two calls, provided a test gives its cases different numbers
// within a table. The user and change date are read as well, so a cascade that stamped them would
// be noticed.
QStringList caseNames() {
    return TestDatabase::rows(QStringLiteral(
               "SELECT 'CIV', MASSEQ, MASATR, MASATY, MASUSR, MASUDT FROM LEXLIB.MASCIV ORDER BY "
               "MASSEQ")) +
           TestDatabase::rows(QStringLiteral(
               "SELECT 'CRM', MASSEQ, MASATR, MASATY, MASSAR, MASSA, MASUSR, MASUDT FROM "
               "LEXLIB.MASCRM ORDER BY MASSEQ"));
}

// Reads the whole table with no filter, so a stray row for another attorney or number also breaks
// a comparison. LAWUSR tells whose save wrote the row.
QStringList allAddresses() {
    return TestDatabase::rows(QStringLiteral(
        "SELECT LAWRGS, LAWNUM, LAWNAM, LAWUSR FROM LEXLIB.LAWADR ORDER BY LAWRGS, LAWNUM"));
}

}  // namespace

// Drives AttorneySave against the test database and checks four traces of a save: the stored rows,
// the message boxes, the mail slot messages and the state of the Save button. The window, button
// and mail slots are made once in initTestCase and shared by the tests, while init resets data and
// counters before each data row. A test therefore depends on no other test, but any new shared
// state needs a reset in init.
class AttorneySaveTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir slotDir_;
    // Parent, and so owner, of the button and both mail slots; the raw pointers below must not be
    // deleted. Members are destroyed in reverse order, so the spy goes before the slot it watches,
    // and the window before the temporary directory.
    QWidget window_;
    QPushButton* cmdSave_ = nullptr;
    MailSlot* sender_ = nullptr;
    MailSlot* listener_ = nullptr;
    std::unique_ptr<QSignalSpy> received_;
    // Status texts in the order the save reported them; the cascade test reads its steps from
    // here.
    QStringList statuses_;

    // Gives each test a fresh object wired to the shared window, slot and button. The status
    // function captures this, so the object must not outlive the test class.
    std::unique_ptr<AttorneySave> makeSave() {
        auto save = std::make_unique<AttorneySave>(&window_);
        save->setMailSlot(sender_);
        save->setSaveButton(cmdSave_);
        save->setStatusFunction([this](const QString& text) { statuses_ << text; });
        return save;
    }
    // Lets the event loop run first, since a message that has been sent is counted only once the
    // listener has received it. The count runs from the last init and is not reset by reading: a
    // refused save followed by a good one gives 0, then 1.
    int savesHeard() {
        QCoreApplication::processEvents();
        return static_cast<int>(received_->count());
    }

private slots:
    void initTestCase() {
        QVERIFY(slotDir_.isValid());
        // Set before either slot is created, so the messages of this run go through its own
        // temporary directory.
        MailSlotTransport::setDirectory(slotDir_.path());
        cmdSave_ = new QPushButton(QStringLiteral("&Save"), &window_);
        sender_ = new MailSlot(&window_);
        listener_ = new MailSlot(&window_);
        // Sending and listening are done by two separate slots, so a counted message has really
        // travelled through the transport.
        listener_->setListening(true);
        received_ = std::make_unique<QSignalSpy>(listener_, &MailSlot::MessageReceived);
    }

    void init() {
        QVERIFY(TestDatabase::clear());
        Database::failStatement(0);
        // Messages still under way from the previous row are delivered now and then dropped by the
        // clear below. With the two steps swapped they would be counted as saves of the next test.
        QCoreApplication::processEvents();
        received_->clear();
        statuses_.clear();
        // A successful save leaves the button disabled, and the button is shared; without this,
        // the check that a failed save keeps it enabled could fail because of an earlier test.
        cmdSave_->setEnabled(true);
    }

    // A new number is the highest one on file for the attorney plus 1, not the number of rows plus
    // 1: with 1 and 3 on file, counting would give 3, which is taken.
    void numbering_data() {
        QTest::addColumn<QList<int>>("existing");
        QTest::addColumn<int>("expected");
        QTest::newRow("first address of a registration number is 1") << QList<int>{} << 1;
        QTest::newRow("second address is 2") << QList<int>{1} << 2;
        QTest::newRow("gap left by deleting 2 of three is not filled") << QList<int>{1, 3} << 4;
        // The table keeps no memory of deleted numbers. Had 3 existed and been deleted, 1 and 2
        // remain and 3 is given out once more.
        QTest::newRow("number of a deleted highest address is given again")
            << QList<int>{1, 2} << 3;
    }

    void numbering() {
        QFETCH(QList<int>, existing);
        QFETCH(int, expected);
        for (int n : existing)
            addAddress(500, static_cast<qint16>(n), QStringLiteral("ROE, RICHARD"));
        // A higher number under another attorney. If the highest number were sought over the whole
        // table, the new address would get 10.
        addAddress(501, 9, QStringLiteral("OTHER, ATTORNEY"));
        MessageBox::TestHook hook;
        auto save = makeSave();
        // Address number 0 makes this a new address; the number chosen comes back in the result.
        const AttorneySave::Result result = save->SaveRecord(fullRecord(500, 0));
        QVERIFY(result.saved);
        QCOMPARE(result.AttorneyAddressNo, expected);
        QCOMPARE(result.AttorneyRegis, 500);
        QCOMPARE(result.AttorneyName, QStringLiteral("DOE, JANE"));
        QCOMPARE(TestDatabase::rows(QStringLiteral("SELECT LAWNAM FROM LEXLIB.LAWADR WHERE "
                                                   "LAWRGS=500 AND LAWNUM=?"),
                                    {expected}),
                 QStringList{"DOE, JANE"});
        // A new address replaces no name, so no box may appear. One save sends exactly one message
        // and leaves the Save button disabled.
        QVERIFY(hook.shown().isEmpty());
        QCOMPARE(savesHeard(), 1);
        QVERIFY(!cmdSave_->isEnabled());
    }

    void insertOrUpdateWritesEveryColumn_data() {
        QTest::addColumn<bool>("existing");
        QTest::newRow("address not on file is inserted") << false;
        QTest::newRow("address on file is updated, by another user than the last") << true;
    }

    // Runs the same record through both paths and expects the same row. The number is given as 2
    // in both cases, so an insert must keep it even though 3 is already on file and numbering
    // would have chosen 4.
    void insertOrUpdateWritesEveryColumn() {
        QFETCH(bool, existing);
        if (existing)
            addAddress(300, 2, QStringLiteral("OLD, NAME"), QStringLiteral("OLD FIRM"));
        // Shares the registration number. An update that matched on LAWRGS alone would overwrite
        // this row too.
        addAddress(300, 3, QStringLiteral("NEIGHBOUR, ROW"));
        MessageBox::TestHook hook;
        auto save = makeSave();
        QVERIFY(save->SaveRecord(fullRecord(300, 2)).saved);
        // Three parts are derived rather than copied from the record: 50012345 comes from
        // setFein(5, 12345), P and 1 from the complete bond, and the change date from today's date
        // as a number. LAWADT is year first (20240315), while LAWUDT is month first.
        const QString expected =
            QStringLiteral(
                "200 N LA SALLE ST|SUITE 1400|CHICAGO|IL|606011234|DOE, JANE|3125551234|"
                "3125555678|7735550000|jane@doelaw.example|20240315|DOE AND "
                "PARTNERS|50012345|123456789|GRP-7|Y|2|2019|NS|123|P|1|%1|CLERK7|300|2")
                .arg(today("MMddyyyy").toInt());
        QStringList row = TestDatabase::rows(kRowColumns, {300, 2});
        // Must stand before row[0] is used, as indexing an empty list is not allowed.
        QCOMPARE(row.size(), 1);
        // Numbers of the phone columns read back as whole numbers on either engine.
        row[0].replace(QStringLiteral(".0|"), QStringLiteral("|"));
        QCOMPARE(row.first(), expected);
        QCOMPARE(TestDatabase::rows(QStringLiteral("SELECT LAWNAM FROM LEXLIB.LAWADR WHERE "
                                                   "LAWRGS=300 AND LAWNUM=3")),
                 QStringList{"NEIGHBOUR, ROW"});
        QVERIFY(hook.shown().isEmpty());
    }

    // The litigant type and number depend on the bond being complete: year, type and sequence
    // together give P and 1, otherwise the type is empty and the number 0. The expected text ends
    // with the nine-digit FEIN read back as a number.
    void bondAndFeinValues_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("sequence");
        QTest::addColumn<int>("feinPrefix");
        QTest::addColumn<int>("feinSuffix");
        QTest::addColumn<QString>("expected");
        // FEIN parts 12 and 3456789 fill all nine digits, so nothing is lost: 123456789.
        QTest::newRow("no bond: litigant type empty and number 0")
            << 0 << "" << 0 << 12 << 3456789 << "0||0||0|123456789";
        QTest::newRow("complete bond: P and 1")
            << 2021 << "NS" << 77 << 0 << 0 << "2021|NS|77|P|1|0";
        // The year and type are still stored as given; just the litigant part stays empty. Parts 1
        // and 5 become 010000005, read back as 10000005.
        QTest::newRow("year without sequence is no complete bond")
            << 2021 << "NS" << 0 << 1 << 5 << "2021|NS|0||0|10000005";
    }

    void bondAndFeinValues() {
        QFETCH(int, year);
        QFETCH(QString, type);
        QFETCH(int, sequence);
        QFETCH(int, feinPrefix);
        QFETCH(int, feinSuffix);
        QFETCH(QString, expected);
        AttorneyAddress record = fullRecord(700, 0);
        // Replaces the complete bond that fullRecord has already set. The P and 1 belonging to
        // that bond must not survive when the new one is incomplete.
        record.setBond(static_cast<qint16>(year), type, sequence);
        record.setFein(feinPrefix, feinSuffix);
        // Both parts are padded with zeros, so even 0 and 0 give nine characters. Without the
        // padding, 1 and 5 would run together as 15.
        QCOMPARE(record.LAWFEN.size(), 9);
        MessageBox::TestHook hook;
        QVERIFY(makeSave()->SaveRecord(record).saved);
        QCOMPARE(TestDatabase::rows(
                     QStringLiteral("SELECT LAWBNDYER,RTRIM(LAWBNDTYP),LAWBNDSEQ,RTRIM(LAWBNDLTP),"
                                    "LAWBNDLIT,LAWFEN FROM LEXLIB.LAWADR WHERE LAWRGS=700")),
                 QStringList{expected});
    }

    // The cases follow address 1 alone, and only when its stored name differs from the new one.
    // The comparison is exact, so a change from capitals to small letters counts.
    void nameCascade_data() {
        QTest::addColumn<int>("addressNo");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<bool>("cascades");
        QTest::newRow("new name of address 1 is carried into the cases")
            << 1 << "SMITH-JONES, JOHN" << true;
        QTest::newRow("name differing only in case counts as changed")
            << 1 << "Smith, John" << true;
        QTest::newRow("new name of address 2 stays on that address") << 2 << "SMITH, JACK" << false;
        QTest::newRow("unchanged name of address 1 touches no case") << 1 << "SMITH, JOHN" << false;
    }

    void nameCascade() {
        QFETCH(int, addressNo);
        QFETCH(QString, newName);
        QFETCH(bool, cascades);
        // Both addresses start with the same name, so the check of the address rows shows whether
        // a save of one also renamed the other.
        addAddress(100, 1, QStringLiteral("SMITH, JOHN"));
        addAddress(100, 2, QStringLiteral("SMITH, JOHN"));
        // Civil: 100 with the old name, 100 with a name of its own, another attorney.
        QVERIFY(TestDatabase::exec(QStringLiteral(
            "INSERT INTO LEXLIB.MASCIV (MASYER,MASTYP,MASSEQ,MASLTP,MASLIT,MASATR,MASATY,MASUSR,"
            "MASUDT) VALUES (2020,'CH',1,'P ',1,100,'SMITH, JOHN','X',1012020),"
            "(2020,'CH',2,'P ',1,100,'SMITH, J. (OLD)','X',1012020),"
            "(2020,'CH',3,'P ',1,200,'SMITH, JOHN','X',1012020)")));
        // Criminal: 100 defends, 100 prosecutes, both, neither.
        QVERIFY(TestDatabase::exec(QStringLiteral(
            "INSERT INTO LEXLIB.MASCRM (MASYER,MASTYP,MASSEQ,MASLTP,MASLIT,MASATR,MASATY,MASSAR,"
            "MASSA,MASUSR,MASUDT) VALUES "
            "(2021,'CF',11,'D ',1,100,'SMITH, JOHN',300,'PROS, PAT','X',1012020),"
            "(2021,'CF',12,'D ',1,400,'DEF, DAN',100,'SMITH, JOHN','X',1012020),"
            "(2021,'CF',13,'D ',1,100,'SMITH, JOHN',100,'SMITH, JOHN','X',1012020),"
            "(2021,'CF',14,'D ',1,400,'DEF, DAN',300,'PROS, PAT','X',1012020)")));
        // Taken after the case rows are in place and before the save, for the rows where no case
        // may change.
        const QStringList before = caseNames();

        MessageBox::TestHook hook;
        AttorneyAddress record = fullRecord(100, static_cast<qint16>(addressNo));
        record.LAWNAM = newName;
        const AttorneySave::Result result = makeSave()->SaveRecord(record);
        QVERIFY(result.saved);
        // The flag reports a change that reaches the cases, not just a different name: for address
        // 2 it stays false although the stored name is new.
        QCOMPARE(result.nameChanged, cascades);
        QCOMPARE(TestDatabase::rows(QStringLiteral(
                     "SELECT LAWNUM, LAWNAM FROM LEXLIB.LAWADR WHERE LAWRGS=100 ORDER BY LAWNUM")),
                 (addressNo == 1 ? QStringList{"1|" + newName, "2|SMITH, JOHN"}
                                 : QStringList{"1|SMITH, JOHN", "2|" + newName}));
        // Without a cascade the clerk sees neither box nor status text, and the case rows are
        // identical to the snapshot, including user and date.
        if (!cascades) {
            QVERIFY(hook.shown().isEmpty());
            QVERIFY(statuses_.isEmpty());
            QCOMPARE(caseNames(), before);
            return;
        }
        // A single box with just an OK button: the clerk is told about the conversion and has no
        // choice to refuse it.
        QCOMPARE(hook.shown().size(), 1);
        QCOMPARE(hook.shown().first().title, QStringLiteral("Change Attorney Name"));
        QCOMPARE(hook.shown().first().text,
                 QStringLiteral("You have changed an existing attorney name.\r\nPlease wait "
                                "while we convert the existing cases for this attorney."));
        QCOMPARE(hook.shown().first().buttons, MessageBox::Buttons::OkOnly);
        // The order is part of the check: civil, criminal, then prosecutors. The prosecutor step
        // is separate because a criminal case holds two attorney numbers; case 12 matches by
        // MASSAR alone and case 13 by both. The double space in the last text must match exactly.
        // The extra parentheses keep the commas of the list from splitting the macro's arguments.
        QCOMPARE(statuses_, (QStringList{"Updating civil cases...", "Updating criminal cases...",
                                         "Updating  prosecuting attorneys..."}));
        // Every case row of the number takes the new name, a copy already out of step too; the
        // cascade stamps no change columns of the case rows.
        QCOMPARE(
            caseNames(),
            (QStringList{"CIV|1|100|" + newName + "|X|1012020",
                         "CIV|2|100|" + newName + "|X|1012020", "CIV|3|200|SMITH, JOHN|X|1012020",
                         "CRM|11|100|" + newName + "|300|PROS, PAT|X|1012020",
                         "CRM|12|400|DEF, DAN|100|" + newName + "|X|1012020",
                         "CRM|13|100|" + newName + "|100|" + newName + "|X|1012020",
                         "CRM|14|400|DEF, DAN|300|PROS, PAT|X|1012020"}));
        QCOMPARE(savesHeard(), 1);
    }

    // Another clerk saves the attorney's name while this clerk's "Change Attorney Name" box is
    // up: the box spoke of a name that is no longer the one replaced, so nothing is written and
    // the clerk is told; the next Save asks about the name stored then and cascades as answered.
    void anotherClerkSavesTheNameMeanwhile_data() {
        // After the refusal, the second save compares with the name stored by then. If that is a
        // third name, the clerk is asked again and the cases are converted; if it is already the
        // typed name, there is no change left and no box.
        QTest::addColumn<QString>("otherName");
        QTest::addColumn<bool>("askedAgain");
        QTest::newRow("another name") << "SMITH, J. OTHER" << true;
        QTest::newRow("the name this clerk typed") << "SMITH-JONES, JOHN" << false;
    }
    void anotherClerkSavesTheNameMeanwhile() {
        QFETCH(QString, otherName);
        QFETCH(bool, askedAgain);
        addAddress(100, 1, QStringLiteral("SMITH, JOHN"));
        QVERIFY(TestDatabase::exec(QStringLiteral(
            "INSERT INTO LEXLIB.MASCIV (MASYER,MASTYP,MASSEQ,MASLTP,MASLIT,MASATR,MASATY,MASUSR,"
            "MASUDT) VALUES (2020,'CH',1,'P ',1,100,'SMITH, JOHN','X',1012020)")));
        const QString newName = QStringLiteral("SMITH-JONES, JOHN");
        MessageBox::TestHook hook;
        // The other clerk is a program of its own, saving through the editor's units.
        int otherClerk = -1;
        // Runs while the name box is waiting for its answer, that is, after the save has read the
        // old name and before it writes. The process call blocks until the other program ends, so
        // its save is complete when OK is returned. The check on otherClerk keeps a later name box
        // from starting it again.
        hook.setResponder([&](const MessageBox::Shown& box) {
            if (box.title == QLatin1String("Change Attorney Name") && otherClerk < 0)
                otherClerk =
                    QProcess::execute(QStringLiteral(ZANTO_CLERK),
                                      {TestDatabase::address(), QStringLiteral("rename"),
                                       QStringLiteral("100"), otherName, QStringLiteral("1")});
            return Answer::Ok;
        });
        AttorneyAddress record = fullRecord(100, 1);
        record.LAWNAM = newName;
        auto save = makeSave();
        AttorneySave::Result result = save->SaveRecord(record);
        // An exit code of 0 proves that the other save really ran; otherwise the checks below
        // would say nothing about two clerks meeting.
        QCOMPARE(otherClerk, 0);
        QVERIFY(!result.saved);
        // Tells this refusal apart from a database failure, which is reported through
        // databaseError.
        QVERIFY(result.busy);
        // The name box first, then the warning, which must mention the name now on file.
        QCOMPARE(hook.shown().size(), 2);
        QCOMPARE(hook.shown().at(1).title, QStringLiteral("Warning"));
        QVERIFY2(hook.shown().at(1).text.contains(otherName), qPrintable(hook.shown().at(1).text));
        // The other clerk's save stands whole (its street, its cascade); nothing of this one.
        QCOMPARE(TestDatabase::rows(QStringLiteral(
                     "SELECT LAWNAM, LAWST1 FROM LEXLIB.LAWADR WHERE LAWRGS=100 AND LAWNUM=1")),
                 QStringList{otherName + "|1 COURT ST"});
        QCOMPARE(TestDatabase::rows(QStringLiteral("SELECT MASATY FROM LEXLIB.MASCIV")),
                 QStringList{otherName});
        // The refused save sends no message, so other windows are not told of a change that did
        // not happen.
        QCOMPARE(savesHeard(), 0);

        // Empties the list of boxes, so the counts below belong to the second attempt alone.
        hook.takeShown();
        // The same record and the same save object are used again, with no reload in between: a
        // refusal must leave the object ready for another try.
        result = save->SaveRecord(record);
        QVERIFY(result.saved);
        QCOMPARE(result.nameChanged, askedAgain);
        QCOMPARE(hook.shown().size(), askedAgain ? 1 : 0);
        QCOMPARE(TestDatabase::rows(QStringLiteral("SELECT MASATY FROM LEXLIB.MASCIV")),
                 QStringList{newName});
        QCOMPARE(savesHeard(), 1);
    }

    // Statements of an address 1 name change: 1 existence (before the box), 2 existence,
    // 3 update, 4 civil, 5 criminal, 6 prosecutor.
    void failedStatementUndoesEverything_data() {
        // Which statement of the save is to fail, counted from 1. At 3 nothing has been written
        // yet, at 5 the address and civil cases have been, and at 6 only the prosecutor step is
        // left. Adding or removing a statement in the save shifts these numbers.
        QTest::addColumn<int>("failing");
        QTest::newRow("the address update fails") << 3;
        QTest::newRow("the criminal cases fail in the middle of the cascade") << 5;
        QTest::newRow("the last statement of the cascade fails") << 6;
    }

    void failedStatementUndoesEverything() {
        QFETCH(int, failing);
        addAddress(100, 1, QStringLiteral("SMITH, JOHN"));
        QVERIFY(TestDatabase::exec(QStringLiteral(
            "INSERT INTO LEXLIB.MASCIV (MASYER,MASTYP,MASSEQ,MASLTP,MASLIT,MASATR,MASATY) VALUES "
            "(2020,'CH',1,'P ',1,100,'SMITH, JOHN')")));
        QVERIFY(TestDatabase::exec(QStringLiteral(
            "INSERT INTO LEXLIB.MASCRM (MASYER,MASTYP,MASSEQ,MASLTP,MASLIT,MASATR,MASATY,MASSAR,"
            "MASSA) VALUES (2021,'CF',11,'D ',1,100,'SMITH, JOHN',100,'SMITH, JOHN')")));
        // Both snapshots come before the failure is armed; the rows must equal them afterwards,
        // which holds only if the steps already done are rolled back.
        const QStringList addresses = allAddresses();
        const QStringList cases = caseNames();

        MessageBox::TestHook hook;
        AttorneyAddress record = fullRecord(100, 1);
        record.LAWNAM = QStringLiteral("SMYTHE, JOHN");
        Database::failStatement(failing);
        const AttorneySave::Result result = makeSave()->SaveRecord(record);
        // Switched off before the tables are read again, so the checks run on a connection that
        // behaves normally.
        Database::failStatement(0);
        QVERIFY(!result.saved);
        QVERIFY(result.databaseError);
        // A failed save returns no identity: number, name and address number are 0 or empty, so a
        // caller cannot take the record for a stored one.
        QCOMPARE(result.AttorneyRegis, 0);
        QVERIFY(result.AttorneyName.isEmpty());
        QCOMPARE(result.AttorneyAddressNo, 0);
        QCOMPARE(allAddresses(), addresses);
        QCOMPARE(caseNames(), cases);
        // The last box is checked because the name box has already been shown before it.
        QCOMPARE(hook.shown().last().title, QStringLiteral("Database Error"));
        QCOMPARE(hook.shown().last().text.contains(QStringLiteral("Injected failure")), true);
        QCOMPARE(savesHeard(), 0);
        // The button stays enabled, so the clerk can try the save again.
        QVERIFY(cmdSave_->isEnabled());
    }

    void numberTakenMeanwhileIsRetried() {
        addAddress(800, 1, QStringLiteral("FIRST, ADDRESS"));
        int interleaved = 0;
        // Called with the chosen number before the insert, which opens the gap between choosing
        // and writing. With 1 on file the save picks 2, the row below takes 2, the insert
        // collides, and a new look at the table gives 3. A QCOMPARE or QVERIFY that fails in here
        // leaves just the lambda.
        AttorneySave::TestHook seam([&](qint32 regis, qint16 number) {
            // Another clerk's new address of the same attorney takes the number first.
            ++interleaved;
            QCOMPARE(number, qint16(2));
            QVERIFY(TestDatabase::exec(
                QStringLiteral("INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM,"
                               "LAWNAM,LAWUSR) VALUES (?,?,?,?)"),
                {regis, number, QStringLiteral("OTHER, CLERKS"), QStringLiteral("CLERK2")}));
        });
        MessageBox::TestHook hook;
        const AttorneySave::Result result = makeSave()->SaveRecord(fullRecord(800, 0));
        // The hook is not called for the second attempt; if it were, it would take 3 as well and
        // the save would end on another number.
        QCOMPARE(interleaved, 1);
        QVERIFY(result.saved);
        QCOMPARE(result.AttorneyAddressNo, qint16(3));
        QCOMPARE(allAddresses(),
                 (QStringList{"800|1|FIRST, ADDRESS|OLDUSER", "800|2|OTHER, CLERKS|CLERK2",
                              "800|3|DOE, JANE|CLERK7"}));
        // The collision is settled without the clerk noticing, and the repeated attempt still
        // sends a single message.
        QVERIFY(hook.shown().isEmpty());
        QCOMPARE(savesHeard(), 1);
    }

    void failedInsertOfNewAddressIsNotRetried() {
        // Statements: 1 numbering, 2 insert.
        MessageBox::TestHook hook;
        // The insert fails although its number is free. Only one statement is made to fail, so a
        // wrongly repeated attempt would succeed and show up as a saved record.
        Database::failStatement(2);
        const AttorneySave::Result result = makeSave()->SaveRecord(fullRecord(900, 0));
        Database::failStatement(0);
        QVERIFY(!result.saved);
        QVERIFY(allAddresses().isEmpty());
        // One error box, not one for each attempt.
        QCOMPARE(hook.shown().size(), 1);
        QCOMPARE(savesHeard(), 0);
    }

    // All conditions must hold together: firm and e-mail both differ from the loaded values, there
    // were loaded values at all, and money is pending on the bond. Each of the other rows breaks
    // one part of this.
    void firmChangeReminder_data() {
        QTest::addColumn<QString>("loadedFirm");
        QTest::addColumn<QString>("loadedEmail");
        QTest::addColumn<QString>("firm");
        QTest::addColumn<QString>("email");
        QTest::addColumn<double>("pending");
        QTest::addColumn<bool>("reminded");
        QTest::newRow("firm and e-mail changed with a pending balance")
            << "OLD FIRM"
            << "a@old.example"
            << "NEW FIRM"
            << "a@new.example" << 250.0 << true;
        QTest::newRow("only the firm changed") << "OLD FIRM"
                                               << "a@old.example"
                                               << "NEW FIRM"
                                               << "a@old.example" << 250.0 << false;
        QTest::newRow("changed firms, but nothing pending") << "OLD FIRM"
                                                            << "a@old.example"
                                                            << "NEW FIRM"
                                                            << "a@new.example" << 0.0 << false;
        QTest::newRow("nothing was loaded (new record)") << ""
                                                         << ""
                                                         << "NEW FIRM"
                                                         << "a@new.example" << 250.0 << false;
        QTest::newRow("firm and e-mail unchanged") << "OLD FIRM"
                                                   << "a@old.example"
                                                   << "OLD FIRM"
                                                   << "a@old.example" << 250.0 << false;
    }

    void firmChangeReminder() {
        QFETCH(QString, loadedFirm);
        QFETCH(QString, loadedEmail);
        QFETCH(QString, firm);
        QFETCH(QString, email);
        QFETCH(double, pending);
        QFETCH(bool, reminded);
        // Stored under the name the record also carries, and as address 2, so no name box can mix
        // with the reminder being counted.
        addAddress(100, 2, QStringLiteral("DOE, JANE"), loadedFirm, loadedEmail);
        // Nothing pending is set up as no payment row at all, not as a row with 0. The row carries
        // bond 2019, NS, 123, the one fullRecord sets; with another bond the payment would not
        // belong to this attorney's record.
        if (pending > 0)
            QVERIFY(TestDatabase::exec(
                QStringLiteral("INSERT INTO LEXLIB.PAYMNT (PAYYER,PAYTYP,PAYSEQ,PAYLTP,PAYLIT,"
                               "PAYTRN,PAYNUM,PAYPDT,PAYRNO,PAYTOT,PAYNAM,PAYRDT) VALUES "
                               "(2019,'NS',123,'P ',1,'B',1,20190301,55,?,'OLD FIRM',0)"),
                {pending}));
        AttorneyAddress record = fullRecord(100, 2);
        // The loaded values stand for what the editor showed before the clerk typed, and here they
        // equal the stored row.
        record.LoadedFirm = loadedFirm;
        record.LoadedEmail = loadedEmail;
        record.LAWFRM = firm;
        record.LAWEML = email;
        MessageBox::TestHook hook;
        QVERIFY(makeSave()->SaveRecord(record).saved);
        if (!reminded) {
            QVERIFY(hook.shown().isEmpty());
            return;
        }
        QCOMPARE(hook.shown().size(), 1);
        const MessageBox::Shown box = hook.shown().first();
        QCOMPARE(box.title, QStringLiteral("Reminder"));
        QCOMPARE(box.icon, MessageBox::Icon::Information);
        // The sequence is padded to six digits in the text: 123 becomes 000123.
        QCOMPARE(box.text, QStringLiteral("This attorney appears to have changed firms. The "
                                          "pay-down bond 2019-NS-000123 should be refunded to the "
                                          "previous law-firm."));
        // The reminder does not hold back the save: the record is stored and the message goes out
        // as usual.
        QCOMPARE(savesHeard(), 1);
    }
};

// Has to follow the complete class. The moc file included after it is needed because a class with
// Q_OBJECT is defined in this source file and not in a header; without it the meta-object code
// would be missing at link time.
ZANTO_DATABASE_WIDGET_TEST_MAIN(AttorneySaveTest)

#include "tst_attorneysave.moc"
