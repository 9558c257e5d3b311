// The attorney editor's Delete button: the use count, the four decisions with their boxes, the
// default prosecutor entries that go or move with the address, and the one transaction around
// a deletion that makes another address number 1, with what it does when the server fails it.

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "ServerFailures.h"
#include "TestDatabase.h"
#include "data/Database.h"
#include "editor/AddressDeletion.h"
#include "editor/AttorneySave.h"
#include "ui/controls/MailSlot.h"
#include "ui/controls/MailSlotTransport.h"
#include "ui/forms/MessageBox.h"

using namespace zanto;
using namespace zanto::test;

using Outcome = AddressDeletion::Outcome;
// Registers Outcome with Qt's meta-type system so that it can be a test data column, as in
// decisions_data(). The macro has to stand at global scope, outside the namespaces.
Q_DECLARE_METATYPE(AddressDeletion::Outcome)

namespace {

using Answer = MessageBox::Answer;

// The attorney under test. Several SQL literals and all the expected rows spell the number out as
// 100, so a change here has to be made there too.
const qint32 kRegis = 100;

// Each address is named after its number, so a row that changes number can still be told by its
// name. The other attorney's row also has number 3, so a deletion or renumbering that matched the
// number without the attorney would show up in addresses().
void addAddresses(const QList<int>& numbers) {
    for (int n : numbers)
        QVERIFY(TestDatabase::exec(
            QStringLiteral("INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM,LAWST1) VALUES "
                           "(?,?,?,'1 MAIN ST')"),
            {kRegis, n, QStringLiteral("ADDR %1").arg(n)}));
    // Another attorney, never touched.
    QVERIFY(TestDatabase::exec(QStringLiteral(
        "INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM,LAWST1) VALUES (999,3,'OTHER','X')")));
}

// Case rows naming the attorney: criminal as attorney of record, civil, appointments.
void addUses(int criminal, int civil, int appointments) {
    // The loop index becomes the case sequence number, which keeps the rows distinct.
    // useCountAddsEveryTable() adds criminal cases 97 to 99 of the same year and type, so counts
    // here have to stay below 97.
    for (int i = 1; i <= criminal; ++i)
        QVERIFY(TestDatabase::exec(
            QStringLiteral("INSERT INTO LEXLIB.MASCRM (MASYER,MASTYP,MASSEQ,MASLTP,MASLIT,MASATR,"
                           "MASATY,MASSAR,MASSA) VALUES (2021,'CF',?,'D ',1,?,'ADDR 1',0,'')"),
            {i, kRegis}));
    for (int i = 1; i <= civil; ++i)
        QVERIFY(TestDatabase::exec(
            QStringLiteral("INSERT INTO LEXLIB.MASCIV (MASYER,MASTYP,MASSEQ,MASLTP,MASLIT,MASATR,"
                           "MASATY) VALUES (2020,'CH',?,'P ',1,?,'ADDR 1')"),
            {i, kRegis}));
    for (int i = 1; i <= appointments; ++i)
        QVERIFY(TestDatabase::exec(
            QStringLiteral("INSERT INTO LEXLIB.ATYDTA (ATYYER,ATYTYP,ATYSEQ,ATYLTP,ATYLIT,ATYRGS,"
                           "ATYADT) VALUES (2022,'CF',?,'D ',1,?,20220101)"),
            {i, kRegis}));
}

// One entry for each of the attorney's addresses 1 to 3, and one for attorney 999 on number 3.
// They go in whether or not the address itself is on file. Deleting address 2 should therefore
// remove DT alone, and turning address 3 into number 1 should move TR alone and leave OV where it
// is.
void addProsecutorEntries() {
    QVERIFY(TestDatabase::exec(QStringLiteral(
        "INSERT INTO LEXLIB.DFTATYDTA (DFTATYTYP,DFTATYAGN,DFTATYRGS,DFTATYNUM,DFTATYUDT,"
        "DFTATYUSR) VALUES ('CF',0,100,1,1012020,'X'),('DT',0,100,2,1012020,'X'),"
        "('TR',0,100,3,1012020,'X'),('OV',0,999,3,1012020,'X')")));
}

// Gives one string per row with the columns joined by a bar, such as "100|2|ADDR 2". The sort
// order makes the list comparable as a whole, so an extra, missing or altered row fails the
// comparison.
QStringList addresses() {
    return TestDatabase::rows(
        QStringLiteral("SELECT LAWRGS, LAWNUM, LAWNAM FROM LEXLIB.LAWADR ORDER BY LAWRGS, LAWNUM"));
}

// Sorted by type, so the expected order is CF, DT, OV, TR and not the order of insertion. RTRIM
// keeps any column padding out of the compared text.
QStringList prosecutorEntries() {
    return TestDatabase::rows(QStringLiteral(
        "SELECT RTRIM(DFTATYTYP), DFTATYRGS, DFTATYNUM FROM LEXLIB.DFTATYDTA ORDER BY DFTATYTYP"));
}

// The court for a click on Delete: address 2 of three goes (plain), or, with `makeNumberOne`,
// address 3 of an attorney on a case who has no address 1 becomes number 1; prosecutor entries
// name the addresses. Returns the address on screen.
qint16 courtForDeletion(bool makeNumberOne) {
    // Leaving out address 1 is one half of what brings up the question about making the screen
    // number 1. The other half is a case that names the attorney, so a single criminal row is
    // enough.
    addAddresses(makeNumberOne ? QList<int>{2, 3} : QList<int>{1, 2, 3});
    if (makeNumberOne)
        addUses(1, 0, 0);
    addProsecutorEntries();
    return makeNumberOne ? 3 : 2;
}

// The addresses once the click on Delete of courtForDeletion(makeNumberOne) went through.
QStringList addressesAfterDeletion(bool makeNumberOne) {
    // After a renumbering, number 1 carries the name from screenRecord() and not "ADDR 3", because
    // the row is written from the screen and not copied from the deleted one.
    return makeNumberOne ? QStringList{"100|1|SCREEN, NAME", "100|2|ADDR 2", "999|3|OTHER"}
                         : QStringList{"100|1|ADDR 1", "100|3|ADDR 3", "999|3|OTHER"};
}

// What the editor would hold when Delete is clicked. Name and street differ from everything
// addAddresses() stores, so a row saved from the screen is recognisable. The address number is
// still 3 here, and the tests expect the renumbering to store the record as 1 all the same.
AttorneyAddress screenRecord() {
    AttorneyAddress r;
    r.LAWNAM = QStringLiteral("SCREEN, NAME");
    r.LAWST1 = QStringLiteral("9 COURT ST");
    r.LAWACT = QStringLiteral("Y");
    r.AttorneyRegis = kRegis;
    r.AttorneyAddressNo = 3;
    r.UserID = QStringLiteral("CLERK7");
    return r;
}

// Title and text joined by a bar, the form in which boxes() returns each box shown.
const QString kConfirm =
    QStringLiteral("ZANTOAttorney|You are about to delete this record.  Continue?");

}  // namespace

// The widgets and mail slots are made once in initTestCase() and shared by all tests, while init()
// resets the database, the buttons, the spy and the invalid flag before each one. A test fills the
// tables, queues its answers in a MessageBox::TestHook, builds a fresh Unit, clicks, and then
// compares outcome, boxes, rows, button state and announced saves.
class AddressDeletionTest : public QObject {
    Q_OBJECT

private:
    // Declared first and so destroyed last, after the window and the mail slots it owns, which use
    // this directory.
    QTemporaryDir slotDir_;
    QWidget window_;
    // This and the three pointers below are children of window_, which deletes them.
    QPushButton* cmdDelete_ = nullptr;
    QPushButton* cmdSave_ = nullptr;
    MailSlot* sender_ = nullptr;
    MailSlot* listener_ = nullptr;
    std::unique_ptr<QSignalSpy> received_;
    // Read through a callback at the time of the click, so a test may set it before or after
    // makeUnit().
    bool screenInvalid_ = false;

    // The deletion keeps working with a raw pointer to the save. Declaring it second means it is
    // destroyed first, and since both live on the heap, moving the Unit leaves that pointer valid.
    struct Unit {
        std::unique_ptr<AttorneySave> save;
        std::unique_ptr<AddressDeletion> deletion;
    };
    // Wires a deletion and its save as the editor would: the save announces through sender_, and
    // the deletion asks the two callbacks whether the screen is valid and what it holds.
    Unit makeUnit() {
        Unit u;
        u.save = std::make_unique<AttorneySave>(&window_);
        u.save->setMailSlot(sender_);
        u.save->setSaveButton(cmdSave_);
        u.deletion = std::make_unique<AddressDeletion>(&window_, cmdDelete_, u.save.get());
        u.deletion->setRecordIsInvalid([this] { return screenInvalid_; });
        u.deletion->setScreenRecord([] { return screenRecord(); });
        return u;
    }
    // Messages arrive through the event loop, so pending events are run before counting. The count
    // is everything heard since init() and reading does not reset it: a test that checks 0 after a
    // failed click and 1 after the next has seen exactly one save.
    int savesHeard() {
        QCoreApplication::processEvents();
        return static_cast<int>(received_->count());
    }
    static QStringList boxes(const MessageBox::TestHook& hook) {
        QStringList out;
        for (const MessageBox::Shown& box : hook.shown())
            out << box.title + QLatin1Char('|') + box.text;
        return out;
    }

private slots:
    void initTestCase() {
        QVERIFY(slotDir_.isValid());
        // Set before the slots are created, so sender and listener both use the temporary
        // directory and hear nothing from other programs.
        MailSlotTransport::setDirectory(slotDir_.path());
        cmdDelete_ = new QPushButton(QStringLiteral("&Delete"), &window_);
        cmdSave_ = new QPushButton(QStringLiteral("&Save"), &window_);
        sender_ = new MailSlot(&window_);
        listener_ = new MailSlot(&window_);
        listener_->setListening(true);
        received_ = std::make_unique<QSignalSpy>(listener_, &MailSlot::MessageReceived);
    }

    void init() {
        QVERIFY(TestDatabase::clear());
        // Zero disarms the forced failure, so a test starts without one whatever ran before it.
        Database::failStatement(0);
        // Delivers any message still under way from the previous test before the spy is emptied.
        // In the other order it would be counted as a save of the coming test.
        QCoreApplication::processEvents();
        received_->clear();
        // Needed because some decisions leave Delete disabled, and the button is shared between
        // tests.
        cmdDelete_->setEnabled(true);
        cmdSave_->setEnabled(false);
        screenInvalid_ = false;
    }

    void useCountAddsEveryTable_data() {
        QTest::addColumn<int>("criminal");
        QTest::addColumn<int>("civil");
        QTest::addColumn<int>("appointments");
        QTest::newRow("no case rows") << 0 << 0 << 0;
        // Equal counts matter because a plain SQL UNION of the three would merge them into one row
        // and give 2 where 6 is due.
        QTest::newRow("equal counts are each added") << 2 << 2 << 2;
        QTest::newRow("different counts") << 3 << 1 << 0;
    }

    // The expected total is the sum of the row plus 2: of the three extra criminal cases, 99 and
    // 98 name attorney 100 and 97 names only others. For "different counts" that is 3 + 1 + 0 + 2
    // = 6.
    void useCountAddsEveryTable() {
        QFETCH(int, criminal);
        QFETCH(int, civil);
        QFETCH(int, appointments);
        addUses(criminal, civil, appointments);
        // A criminal case on which the attorney both defends and prosecutes counts once.
        QVERIFY(TestDatabase::exec(QStringLiteral(
            "INSERT INTO LEXLIB.MASCRM (MASYER,MASTYP,MASSEQ,MASLTP,MASLIT,MASATR,MASATY,MASSAR,"
            "MASSA) VALUES (2021,'CF',99,'D ',1,100,'A',100,'A'),(2021,'CF',98,'D "
            "',1,0,'',100,'A'),"
            "(2021,'CF',97,'D ',1,555,'B',0,'')")));
        // Counting needs no save, so none is passed. The flag starts as false, so the check after
        // the call proves that UseCount() set it.
        AddressDeletion deletion(&window_, cmdDelete_, nullptr);
        bool ok = false;
        QCOMPARE(deletion.UseCount(kRegis, &ok), criminal + civil + appointments + 2);
        QVERIFY(ok);
    }

    void decisions_data() {
        QTest::addColumn<QList<int>>("existing");
        QTest::addColumn<int>("onScreen");
        QTest::addColumn<int>("criminal");
        QTest::addColumn<int>("civil");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<bool>("screenInvalid");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QStringList>("boxesShown");
        QTest::addColumn<QStringList>("addressesAfter");
        QTest::addColumn<QStringList>("entriesAfter");
        QTest::addColumn<bool>("deleteEnabled");
        QTest::addColumn<int>("saves");

        const QStringList all{"100|1|ADDR 1", "100|2|ADDR 2", "100|3|ADDR 3", "999|3|OTHER"};
        const QStringList entries{"CF|100|1", "DT|100|2", "OV|999|3", "TR|100|3"};
        // The %1 is filled in for each row with the sum of its criminal and civil cases.
        const QString associated =
            QStringLiteral("This attorney is associated with %1 existing litigant(s).  ");

        QTest::newRow("not in use: address 2 deleted after the confirmation, its entries too")
            << QList<int>{1, 2, 3} << 2 << 0 << 0 << QList<Answer>{Answer::Yes} << false
            << Outcome::Deleted << QStringList{kConfirm}
            << QStringList{"100|1|ADDR 1", "100|3|ADDR 3", "999|3|OTHER"}
            << QStringList{"CF|100|1", "OV|999|3", "TR|100|3"} << true << 0;
        QTest::newRow("not in use: No to the confirmation changes nothing, Delete stays enabled")
            << QList<int>{1, 2, 3} << 1 << 0 << 0 << QList<Answer>{Answer::No} << false
            << Outcome::Declined << QStringList{kConfirm} << all << entries << true << 0;
        // The entries on numbers 2 and 3 stay although those addresses are not on file: what goes
        // is tied to the number deleted, not to a search for entries without an address.
        QTest::newRow("not in use: the last address goes")
            << QList<int>{1} << 1 << 0 << 0 << QList<Answer>{Answer::Yes} << false
            << Outcome::Deleted << QStringList{kConfirm} << QStringList{"999|3|OTHER"}
            << QStringList{"DT|100|2", "OV|999|3", "TR|100|3"} << true << 0;
        // No answer is queued, since an error box with nothing to decide needs none. The refusal
        // comes without the confirmation, and Delete is left disabled.
        QTest::newRow("in use: address 1 refused with 3 criminal and 3 civil counted as 6")
            << QList<int>{1, 2, 3} << 1 << 3 << 3 << QList<Answer>{} << false << Outcome::Refused
            << QStringList{"Error|" + associated.arg(6) + "Deletion cancelled."} << all << entries
            << false << 0;
        // With address 1 on file the 2 + 1 uses do not stand in the way of deleting another
        // address, and the box is the plain confirmation without the count.
        QTest::newRow("in use: address 2 with an address 1 on file is deleted without the cases")
            << QList<int>{1, 2, 3} << 2 << 2 << 1 << QList<Answer>{Answer::Yes} << false
            << Outcome::Deleted << QStringList{kConfirm}
            << QStringList{"100|1|ADDR 1", "100|3|ADDR 3", "999|3|OTHER"}
            << QStringList{"CF|100|1", "OV|999|3", "TR|100|3"} << true << 0;
        // Number 3 disappears, number 1 appears with the screen's data and the TR entry moves from
        // 3 to 1. Attorney 999's entry on number 3 stays. This is the one decision that announces
        // a save.
        QTest::newRow("in use, no address 1: Yes makes address 3 number 1, its entries follow")
            << QList<int>{2, 3} << 3 << 1 << 1 << QList<Answer>{Answer::Yes} << false
            << Outcome::Renumbered
            << QStringList{"Edit Attorney Address|" + associated.arg(2) +
                           "Would you like to make this the #1 address for this attorney?."}
            << QStringList{"100|1|SCREEN, NAME", "100|2|ADDR 2", "999|3|OTHER"}
            << QStringList{"CF|100|1", "DT|100|2", "OV|999|3", "TR|100|1"} << false << 1;
        // No to this question counts as Refused and leaves Delete disabled, whereas No to the
        // plain confirmation is Declined and leaves it enabled.
        QTest::newRow("in use, no address 1: No changes nothing and Delete stays disabled")
            << QList<int>{2, 3} << 3 << 1 << 1 << QList<Answer>{Answer::No} << false
            << Outcome::Refused
            << QStringList{"Edit Attorney Address|" + associated.arg(2) +
                           "Would you like to make this the #1 address for this attorney?."}
            << QStringList{"100|2|ADDR 2", "100|3|ADDR 3", "999|3|OTHER"} << entries << false << 0;
        // The question is still asked, so the screen's validity matters only after the Yes, and it
        // has to stop the work before the old address is deleted.
        QTest::newRow("in use, no address 1: Yes with an invalid screen deletes nothing")
            << QList<int>{2, 3} << 3 << 1 << 1 << QList<Answer>{Answer::Yes} << true
            << Outcome::Declined
            << QStringList{"Edit Attorney Address|" + associated.arg(2) +
                           "Would you like to make this the #1 address for this attorney?."}
            << QStringList{"100|2|ADDR 2", "100|3|ADDR 3", "999|3|OTHER"} << entries << false << 0;
        // Address 2 is confirmed but not on file. The DT entry on number 2 must survive, so
        // entries are removed only when an address really was deleted.
        QTest::newRow("address gone meanwhile: error on delete, nothing else changes")
            << QList<int>{1} << 2 << 0 << 0 << QList<Answer>{Answer::Yes} << false
            << Outcome::NotDeleted
            << QStringList{kConfirm, "Error|Error on delete--operation cancelled."}
            << QStringList{"100|1|ADDR 1", "999|3|OTHER"} << entries << true << 0;
    }

    void decisions() {
        QFETCH(QList<int>, existing);
        QFETCH(int, onScreen);
        QFETCH(int, criminal);
        QFETCH(int, civil);
        QFETCH(QList<Answer>, answers);
        QFETCH(bool, screenInvalid);
        QFETCH(Outcome, outcome);
        QFETCH(QStringList, boxesShown);
        QFETCH(QStringList, addressesAfter);
        QFETCH(QStringList, entriesAfter);
        QFETCH(bool, deleteEnabled);
        QFETCH(int, saves);
        addAddresses(existing);
        addUses(criminal, civil, 0);
        addProsecutorEntries();
        screenInvalid_ = screenInvalid;

        // The hook has to exist before the click, so that the boxes are answered from its queue in
        // order and recorded instead of waiting for a user.
        MessageBox::TestHook hook;
        for (Answer a : answers)
            hook.queue(a);
        Unit unit = makeUnit();
        const AddressDeletion::Result result =
            unit.deletion->cmdDelete_Click(kRegis, static_cast<qint16>(onScreen));
        QCOMPARE(result.outcome, outcome);
        QCOMPARE(boxes(hook), boxesShown);
        QCOMPARE(addresses(), addressesAfter);
        QCOMPARE(prosecutorEntries(), entriesAfter);
        QCOMPARE(cmdDelete_->isEnabled(), deleteEnabled);
        QCOMPARE(savesHeard(), saves);
        // The result hands back the new number and name, and the stored row shows that user and
        // street came from the screen record too.
        if (outcome == Outcome::Renumbered) {
            QCOMPARE(result.AttorneyAddressNo, qint16(1));
            QCOMPARE(result.AttorneyName, QStringLiteral("SCREEN, NAME"));
            QCOMPARE(TestDatabase::rows(QStringLiteral(
                         "SELECT LAWUSR, LAWST1 FROM LEXLIB.LAWADR WHERE LAWRGS=100 AND LAWNUM=1")),
                     QStringList{"CLERK7|9 COURT ST"});
        }
    }

    // Statements of a renumbering: 1 address 1 look-up, 2 use count, 3 delete, 4 the save's
    // look-up of number 1, 5 insert, 6 the default prosecutor move.
    void failureInRenumberingLosesNothing_data() {
        QTest::addColumn<int>("failing");
        QTest::newRow("the delete fails") << 3;
        // By statement 5 address 3 is already deleted, so only a rollback can bring it back.
        QTest::newRow("the insert as number 1 fails after the delete") << 5;
        // The latest point of failure: address 3 is gone and number 1 is written, and both have to
        // be undone.
        QTest::newRow("moving the default prosecutor entries fails") << 6;
    }

    void failureInRenumberingLosesNothing() {
        QFETCH(int, failing);
        addAddresses({2, 3});
        addUses(1, 0, 0);
        addProsecutorEntries();
        const QStringList before = addresses();
        const QStringList entries = prosecutorEntries();
        MessageBox::TestHook hook;
        hook.queue(Answer::Yes);
        Unit unit = makeUnit();
        // Armed directly before the click, because statements are counted from here. A query
        // placed between the two would shift the numbers listed above the test data.
        Database::failStatement(failing);
        const AddressDeletion::Result result = unit.deletion->cmdDelete_Click(kRegis, 3);
        // Disarmed before the checks, which run queries of their own.
        Database::failStatement(0);
        QCOMPARE(result.outcome, Outcome::DatabaseError);
        // The same names and numbers as before the click show that the deletion was rolled back
        // with the statement that failed.
        QCOMPARE(addresses(), before);
        QCOMPARE(prosecutorEntries(), entries);
        QCOMPARE(hook.shown().last().title, QStringLiteral("Database Error"));
        // A save announced before the commit would be heard here although nothing was stored.
        QCOMPARE(savesHeard(), 0);
    }

    void failureRemovingEntriesKeepsTheAddress() {
        // 1 address 1 look-up, 2 use count, 3 delete, 4 the default prosecutor entries.
        addAddresses({1, 2});
        addProsecutorEntries();
        const QStringList before = addresses();
        const QStringList entries = prosecutorEntries();
        MessageBox::TestHook hook;
        hook.queue(Answer::Yes);
        Unit unit = makeUnit();
        // Statement 4 comes after the address was deleted, so finding address 2 again below proves
        // that the address and its entries share one transaction.
        Database::failStatement(4);
        const AddressDeletion::Result result = unit.deletion->cmdDelete_Click(kRegis, 2);
        Database::failStatement(0);
        QCOMPARE(result.outcome, Outcome::DatabaseError);
        QCOMPARE(addresses(), before);
        QCOMPARE(prosecutorEntries(), entries);
    }

    // Another program holds the court file's write lock: the deletion, plain or making the
    // screen number 1, is told once, deletes, renumbers and announces nothing, and leaves Delete
    // usable; once the lock is gone the same click goes through.
    void busyDatabaseLosesNothing_data() {
        QTest::addColumn<bool>("ownProcess");
        QTest::addColumn<bool>("makeNumberOne");
        QTest::newRow("deleting, another connection holds the lock") << false << false;
        QTest::newRow("deleting, another process holds the lock") << true << false;
        QTest::newRow("making number 1, another connection holds the lock") << false << true;
        QTest::newRow("making number 1, another process holds the lock") << true << true;
    }

    void busyDatabaseLosesNothing() {
        if (currentEngine() != Engine::Sqlite)
            QSKIP("the file-wide write lock is SQLite's");
        QFETCH(bool, ownProcess);
        QFETCH(bool, makeNumberOne);
        const qint16 onScreen = courtForDeletion(makeNumberOne);
        const QStringList before = addresses();
        const QStringList entries = prosecutorEntries();
        MessageBox::TestHook hook;
        Unit unit = makeUnit();
        {
            // The lock lasts to the end of this block, so the second click below finds the
            // database free.
            SqliteWriteLock lock(ownProcess);
            // Without a lock really held, the click would go through and the test would say
            // nothing about a busy database.
            QVERIFY(lock.held());
            hook.queue(Answer::Yes);  // the confirmation, or making the screen number 1
            hook.queue(Answer::Ok);   // the busy database
            const AddressDeletion::Result result = unit.deletion->cmdDelete_Click(kRegis, onScreen);
            QCOMPARE(result.outcome, Outcome::Busy);
            // Takes the boxes out of the hook, so that the count after the second click covers
            // that click alone. The two expected here are the question and the busy message.
            const QList<MessageBox::Shown> shown = hook.takeShown();
            QCOMPARE(shown.size(), 2);
            QCOMPARE(shown.last().title, QStringLiteral("Database Error"));
            QVERIFY2(shown.last().text.startsWith(QLatin1String("The court database is busy")),
                     qPrintable(shown.last().text));
            // Reading stays possible under the write lock, so the rows can be checked while it is
            // still held.
            QCOMPARE(addresses(), before);
            QCOMPARE(prosecutorEntries(), entries);
            QCOMPARE(savesHeard(), 0);
            QVERIFY(cmdDelete_->isEnabled());
        }
        hook.queue(Answer::Yes);
        // The same unit is clicked again on purpose: a failed attempt must leave nothing behind in
        // it that would hinder the next.
        const AddressDeletion::Result again = unit.deletion->cmdDelete_Click(kRegis, onScreen);
        QCOMPARE(again.outcome, makeNumberOne ? Outcome::Renumbered : Outcome::Deleted);
        QCOMPARE(hook.shown().size(), 1);
        QCOMPARE(addresses(), addressesAfterDeletion(makeNumberOne));
        QCOMPARE(savesHeard(), makeNumberOne ? 1 : 0);
    }

    // The server fails a statement of the deletion once. A lost connection is told once in the
    // data layer's words; nothing is deleted, renumbered or announced, no session is left inside
    // a transaction, Delete stays usable, and the same click then goes through. A deadlock or a
    // serialisation failure runs the deletion again whole, the re-save as number 1 with it,
    // without a word.
    void serverFailsOnce_data() {
        // Table and event pick the statement that fails. An INSERT into LAWADR occurs only in the
        // re-save as number 1, and an UPDATE of DFTATYDTA only when entries follow the address, so
        // those rows go with makeNumberOne.
        QTest::addColumn<ServerFailsOnce::Failure>("failure");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("makeNumberOne");
        using Failure = ServerFailsOnce::Failure;
        QTest::newRow("deleting, the connection is lost at the delete")
            << Failure::SessionEnded << "LAWADR"
            << "DELETE" << false;
        QTest::newRow("deleting, the connection is lost removing the prosecutor entries")
            << Failure::SessionEnded << "DFTATYDTA"
            << "DELETE" << false;
        // The insert follows the delete of address 3, so the lost connection must take that delete
        // back as well.
        QTest::newRow("making number 1, the connection is lost in the re-save")
            << Failure::SessionEnded << "LAWADR"
            << "INSERT" << true;
        QTest::newRow("deleting, a deadlock at the delete") << Failure::Deadlock << "LAWADR"
                                                            << "DELETE" << false;
        QTest::newRow("making number 1, a deadlock in the re-save") << Failure::Deadlock << "LAWADR"
                                                                    << "INSERT" << true;
        QTest::newRow("making number 1, a serialisation failure moving the prosecutor entries")
            << Failure::SerialisationFailure << "DFTATYDTA"
            << "UPDATE" << true;
    }

    void serverFailsOnce() {
        if (currentEngine() != Engine::PostgreSql)
            QSKIP("a server's session");
        QFETCH(ServerFailsOnce::Failure, failure);
        QFETCH(QString, table);
        QFETCH(QString, event);
        QFETCH(bool, makeNumberOne);
        const qint16 onScreen = courtForDeletion(makeNumberOne);
        const QStringList before = addresses();
        const QStringList entries = prosecutorEntries();
        // Set up only after the court is filled, because the set-up's own inserts into LAWADR
        // would otherwise set off the failure.
        ServerFailsOnce server(failure, table, event);
        QVERIFY(server.isSet());
        MessageBox::TestHook hook;
        Unit unit = makeUnit();
        hook.queue(Answer::Yes);  // the confirmation, or making the screen number 1
        AddressDeletion::Result result = unit.deletion->cmdDelete_Click(kRegis, onScreen);
        // Confirms that the failure took place. Otherwise the deadlock rows would pass on an
        // undisturbed deletion.
        QVERIFY(server.sprung());
        // Only a lost connection reaches the user and needs a second click. For the other failures
        // the first result is already the final one, and the single Yes queued above has to be
        // enough: the repeated run must not ask again.
        if (failure == ServerFailsOnce::Failure::SessionEnded) {
            QCOMPARE(result.outcome, Outcome::Busy);
            const QList<MessageBox::Shown> shown = hook.takeShown();
            QCOMPARE(shown.size(), 2);
            QCOMPARE(shown.last().title, QStringLiteral("Database Error"));
            QVERIFY2(shown.last().text.startsWith(lostSaveText()), qPrintable(shown.last().text));
            QCOMPARE(addresses(), before);
            QCOMPARE(prosecutorEntries(), entries);
            QCOMPARE(savesHeard(), 0);
            QVERIFY(cmdDelete_->isEnabled());
            // A session left open inside a transaction could keep its locks and block the next
            // attempt.
            QCOMPARE(sessionsIdleInTransaction(), 0);
            hook.queue(Answer::Yes);
            result = unit.deletion->cmdDelete_Click(kRegis, onScreen);
        }
        // Holds the second click's result after a lost connection and the first click's otherwise,
        // so both paths end in the same checks.
        QCOMPARE(result.outcome, makeNumberOne ? Outcome::Renumbered : Outcome::Deleted);
        QCOMPARE(hook.shown().size(), 1);  // the question alone
        QCOMPARE(addresses(), addressesAfterDeletion(makeNumberOne));
        QCOMPARE(prosecutorEntries(),
                 makeNumberOne ? (QStringList{"CF|100|1", "DT|100|2", "OV|999|3", "TR|100|1"})
                               : (QStringList{"CF|100|1", "OV|999|3", "TR|100|3"}));
        // Exactly one save even when the re-save ran twice after a deadlock, so the announcement
        // must not come from an attempt that was rolled back.
        QCOMPARE(savesHeard(), makeNumberOne ? 1 : 0);
        QCOMPARE(sessionsIdleInTransaction(), 0);
    }
};

ZANTO_DATABASE_WIDGET_TEST_MAIN(AddressDeletionTest)

#include "tst_addressdeletion.moc"
