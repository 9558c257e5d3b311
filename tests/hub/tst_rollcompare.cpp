// The comparison with the bar's roll as a clerk meets it: a roll chosen and compared with its
// progress shown, the four lists with the differing fields marked, the run stopped, a changed
// attorney opened from the hub, the new ones registered (or not, or by a clerk without the
// right), and the report printed and saved.

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "CourtFixtures.h"
#include "ModalWindow.h"
#include "TestDatabase.h"
#include "WindowKeys.h"
#include "core/settings/SettingsKeys.h"
#include "editor/frmEdit.h"
#include "hub/frmHub.h"
#include "hub/frmRollCompare.h"
#include "suite/GridPrinter.h"
#include "suite/RollReportWriter.h"
#include "ui/controls/MailSlot.h"
#include "ui/controls/MailSlotTransport.h"
#include "ui/controls/ProgressBar.h"
#include "ui/forms/FileChooser.h"
#include "ui/forms/MessageBox.h"
#include "ui/grid/VSFlexGrid.h"

using namespace zanto;
using namespace zanto::test;

namespace {

using Answer = MessageBox::Answer;

// Inserts one registry row with everything but the five arguments fixed: street 1 MAIN ST, zip
// 62701, phone 0. A failed insert is recorded as a test failure, but QVERIFY returns only from
// this helper, so the caller carries on.
void insertAddress(qint32 regis, qint16 number, const QString& name, const QString& email,
                   const QString& active) {
    QVERIFY(TestDatabase::exec(
        QStringLiteral("INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM,LAWST1,LAWST2,LAWCTY,"
                       "LAWSTA,LAWZIP,LAWPHN,LAWFAX,LAWEML,LAWADT,LAWACT) VALUES "
                       "(?,?,?,'1 MAIN ST','','SPRINGFIELD','IL',62701,0,0,?,0,?)"),
        {regis, number, name, email, active}));
}

// The roll of the fixture's court: one attorney as registered, one renamed with a new e-mail,
// one suspended, two admitted (one with an address), one inactive newcomer, one row refused;
// CLARK (2003) is missing from it.
const char kRoll[] =
    "regis,name,status,firm,street1,street2,city,state,zip,phone,email\r\n"
    "2001,\"Adams, John Q\",ACTIVE,,1 Main St,,Springfield,IL,62701,,john@adams.example\r\n"
    "2002,\"Baker-Smith, Mary\",ACTIVE,,,,,,,,mary@new.example\r\n"
    "2004,\"Davis, Ann\",SUSPENDED,,,,,,,,\r\n"
    "3001,Rose Evans,ACTIVE,\"Evans, Law\",9 Oak Ave,,Springfield,IL,62702,217-555-0199,"
    "rose@evans.example\r\n"
    "3002,\"Ford, Al\",INACTIVE,,,,,,,,\r\n"
    "3003,\"Green, Lou\",ACTIVE,,,,,,,,\r\n"
    "12x4,\"Hill, Joe\",ACTIVE,,,,,,,,\r\n";
constexpr int kRefusedLine = 8;

// The texts of one column of a grid's data rows.
QStringList column(VSFlexGrid* grid, const char* key) {
    // Starting at FixedRows leaves out the heading row, so a grid with no data gives an empty
    // list.
    QStringList out;
    for (int r = grid->FixedRows(); r < grid->Rows(); ++r)
        out << grid->TextMatrix(r, grid->ColIndex(QLatin1String(key)));
    return out;
}

// Gives the first row for the number, or -1 if there is none. In the list of changed attorneys a
// number stands on two rows, so the side is needed to tell them apart; an empty side accepts
// either.
int rowOf(VSFlexGrid* grid, const QString& regis, const QString& side = QString()) {
    for (int r = grid->FixedRows(); r < grid->Rows(); ++r)
        if (grid->TextMatrix(r, grid->ColIndex(QStringLiteral("LAWRGS"))) == regis &&
            (side.isEmpty() || grid->TextMatrix(r, grid->ColIndex(QStringLiteral("SIDE"))) == side))
            return r;
    return -1;
}

// A cell counts as marked only when its background is exactly the window's difference colour;
// another colour, or none, gives false.
bool marked(VSFlexGrid* grid, int row, const char* key) {
    return grid->Cell(VSFlexGrid::CellBackColor, row, grid->ColIndex(QLatin1String(key)))
               .toUInt() == frmRollCompare::DifferenceBackColor;
}

}  // namespace

// The temporary directory and the roll in it are shared by all tests, while the windows and the
// database rows are made anew for each. A test may therefore change the registry freely but must
// leave roll.csv as it is.
class RollCompareTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString rollPath_;
    // Held as a member and not as a local, so that a test which returns early at a failed check
    // still has its window destroyed by cleanup().
    std::unique_ptr<frmRollCompare> window_;
    std::unique_ptr<frmHub> hub_;

    // The user is set before the window is shown. Gives null when the window does not get exposed
    // in time, which callers check before they use it; the window stays owned by window_.
    frmRollCompare* openWindow(const QString& user = kClerk) {
        window_ = std::make_unique<frmRollCompare>();
        window_->setUserID(user);
        window_->show();
        return QTest::qWaitForWindowExposed(window_.get()) ? window_.get() : nullptr;
    }

    // The roll's path typed and Compare pressed, as a clerk does.
    static void compare(frmRollCompare* w, const QString& path) {
        // Emptied first because a second comparison in the same window finds the earlier path
        // still in the box.
        w->txtRollFile()->clear();
        typeInto(w->txtRollFile(), path);
        // The run takes place inside this click, which returns only when the comparison has
        // finished or stopped. Callers rely on that and check the results straight away; whatever
        // must happen during the run has to be scheduled beforehand.
        QTest::mouseClick(w->cmdCompare(), Qt::LeftButton);
    }

    // Reads only numbers from 3000 up, which leaves out the 2001 to 2004 put in by init(). An
    // empty list thus means that nothing from the roll has been registered. Each row comes back as
    // its fields joined by "|".
    static QStringList registry() {
        return TestDatabase::rows(QStringLiteral(
            "SELECT LAWRGS, LAWNUM, LAWNAM, LAWST1, LAWZIP, LAWPHN, LAWEML FROM LEXLIB.LAWADR "
            "WHERE LAWRGS >= 3000 ORDER BY LAWRGS, LAWNUM"));
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // Points the mail slots at the temporary directory, so the "SAVE" messages of these tests
        // are exchanged there.
        MailSlotTransport::setDirectory(dir_.path());
        rollPath_ = dir_.filePath(QStringLiteral("roll.csv"));
        QFile roll(rollPath_);
        // Opened without the Text flag, so the CRLF line ends are written just as they stand in
        // kRoll. The file is flushed and closed when the local QFile goes out of scope.
        QVERIFY(roll.open(QIODevice::WriteOnly));
        roll.write(kRoll);
    }

    // Runs before every test function and again before each of its data rows, so attorneys
    // registered by one row are gone for the next. Tables and settings are emptied first, then the
    // two users and the registry are put in.
    void init() {
        QVERIFY(TestDatabase::clear());
        settings::applicationSettings().clear();
        QVERIFY(insertClerkAndReader({QStringLiteral("SECF50")}));
        insertAddress(2001, 1, QStringLiteral("ADAMS, JOHN Q"),
                      QStringLiteral("john@adams.example"), QStringLiteral("Y"));
        insertAddress(2002, 1, QStringLiteral("BAKER, MARY"), QStringLiteral("mary@old.example"),
                      QStringLiteral("Y"));
        // The roll has no line for 2003, which makes this the one attorney the comparison should
        // report as missing.
        insertAddress(2003, 1, QStringLiteral("CLARK, TOM"), QString(), QStringLiteral("Y"));
        // An attorney without an address number 1 is opened on its lowest one.
        insertAddress(2004, 2, QStringLiteral("DAVIS, ANN"), QString(), QStringLiteral("Y"));
        insertAddress(2004, 3, QStringLiteral("DAVIS, ANN"), QString(), QStringLiteral("Y"));
    }

    // Also runs after a failed test, so no window is left open over the next one or still using
    // the database when init() clears it.
    void cleanup() {
        window_.reset();
        hub_.reset();
    }

    void compareFillsTheLists() {
        MessageBox::TestHook boxes;
        frmRollCompare* w = openWindow();
        QVERIFY(w);
        QVERIFY(!w->cmdCompare()->isEnabled());  // no roll named yet
        QVERIFY(!w->cmdPrint()->isEnabled() && !w->cmdSave()->isEnabled());
        // What the clerk sees while the run goes on (the window answers between its steps).
        bool progressShown = false;
        // Both flags start false and are set only from inside the run, so they also fail the test
        // if the window never lets events through while it works.
        bool onlyCancel = false;
        // A zero timer fires the next time events are processed. Nothing here does that before
        // Compare is pressed, so the lambda looks at the window in the middle of the run. The
        // results are kept in flags and checked after the click.
        QTimer::singleShot(0, w, [&] {
            progressShown = w->prgRun()->isVisible();
            onlyCancel = w->isRunning() && w->cmdCancel()->isEnabled() &&
                         !w->cmdCompare()->isEnabled() && !w->cmdClose()->isEnabled() &&
                         !w->txtRollFile()->isEnabled();
        });
        // The roll chosen in the file dialog, Compare pressed.
        FileChooser::TestHook files;
        // The answer has to be queued before the click, since the dialog is asked for and answered
        // within it.
        files.queue(rollPath_);
        QTest::mouseClick(w->cmdBrowseRoll(), Qt::LeftButton);
        QCOMPARE(files.asked().size(), 1);
        QVERIFY(!files.asked().first().save);
        QCOMPARE(w->txtRollFile()->text(), rollPath_);
        QTest::mouseClick(w->cmdCompare(), Qt::LeftButton);
        QVERIFY(progressShown);
        QVERIFY(onlyCancel);
        QVERIFY(!w->prgRun()->isVisible());
        QVERIFY(boxes.shown().isEmpty());
        QVERIFY(w->report().has_value());

        VSFlexGrid* added = w->grid(frmRollCompare::NewList);
        // 3002 is unknown to the registry too, but the roll gives it as INACTIVE, so it is not
        // offered as new.
        QCOMPARE(column(added, "LAWRGS"), (QStringList{"3001", "3003"}));
        // Names are brought to the registry's form: "Rose Evans" becomes "EVANS, ROSE", and
        // "Green, Lou" only changes to capitals.
        QCOMPARE(column(added, "LAWNAM"), (QStringList{"EVANS, ROSE", "GREEN, LOU"}));
        QCOMPARE(column(added, "LAWPHN").first(), QStringLiteral("(217)555-0199"));

        // Each changed attorney on two rows, registry above roll, the differing cells marked.
        VSFlexGrid* changed = w->grid(frmRollCompare::ChangedList);
        // 2001 is absent although the roll writes "Adams, John Q" and "1 Main St" where the
        // registry has capitals: a difference in case alone is no change. 2004 has two addresses
        // in the registry but still gets a single pair of rows.
        QCOMPARE(column(changed, "LAWRGS"), (QStringList{"2002", "2002", "2004", "2004"}));
        QCOMPARE(column(changed, "SIDE"), (QStringList{"Registry", "Roll", "Registry", "Roll"}));
        // The roll's row is looked up and the registry's is taken as the one above it, which holds
        // because the order of the sides was checked just before.
        const int baker = rowOf(changed, QStringLiteral("2002"), QStringLiteral("Roll"));
        QCOMPARE(changed->TextMatrix(baker, changed->ColIndex(QStringLiteral("LAWNAM"))),
                 QStringLiteral("BAKER-SMITH, MARY"));
        QCOMPARE(changed->TextMatrix(baker - 1, changed->ColIndex(QStringLiteral("LAWEML"))),
                 QStringLiteral("mary@old.example"));
        for (const int row : {baker - 1, baker}) {
            QVERIFY(marked(changed, row, "LAWNAM"));
            QVERIFY(marked(changed, row, "LAWEML"));
            QVERIFY(!marked(changed, row, "STATUS"));
            // The roll leaves Mary Baker's address blank while the registry has 1 MAIN ST. A blank
            // field in the roll does not count as a difference.
            QVERIFY(!marked(changed, row, "ADDRESS"));
        }
        const int davis = rowOf(changed, QStringLiteral("2004"), QStringLiteral("Roll"));
        QVERIFY(marked(changed, davis, "STATUS"));
        QVERIFY(!marked(changed, davis, "LAWNAM"));
        QCOMPARE(changed->TextMatrix(davis, changed->ColIndex(QStringLiteral("STATUS"))),
                 QStringLiteral("SUSPENDED"));

        QCOMPARE(column(w->grid(frmRollCompare::MissingList), "LAWRGS"), QStringList{"2003"});
        VSFlexGrid* refused = w->grid(frmRollCompare::RefusedList);
        // The number is the line in the file, header included, so the clerk can find the row
        // there.
        QCOMPARE(column(refused, "LINE"), QStringList{QString::number(kRefusedLine)});
        QCOMPARE(column(refused, "LAWRGS"), QStringList{"12x4"});
        QVERIFY(!column(refused, "REASON").first().isEmpty());

        // The tabs count attorneys, not rows: the changed list has four rows but shows 2.
        QCOMPARE(w->tabLists()->tabText(frmRollCompare::NewList), QStringLiteral("&New (2)"));
        QCOMPARE(w->tabLists()->tabText(frmRollCompare::ChangedList),
                 QStringLiteral("C&hanged (2)"));
        QVERIFY(w->lblStatus()->text().contains(w->report()->counts()));
        QVERIFY(w->cmdPrint()->isEnabled() && w->cmdSave()->isEnabled());
        QVERIFY(w->cmdRegister()->isEnabled());
    }

    // Stopped with Cancel, or by closing the window, while it runs: nothing is listed, and a
    // window being closed closes once the run has stopped.
    void stoppingTheRun_data() {
        QTest::addColumn<bool>("byClosing");
        QTest::newRow("Cancel pressed") << false;
        QTest::newRow("Escape pressed") << true;
    }
    void stoppingTheRun() {
        QFETCH(bool, byClosing);
        MessageBox::TestHook boxes;
        frmRollCompare* w = openWindow();
        QVERIFY(w);
        // Scheduled before compare(), so the key or click arrives while the run is under way. A
        // check that fails in the lambda leaves only the lambda, but the test is still marked as
        // failed.
        QTimer::singleShot(0, w, [&] {
            if (byClosing)
                QTest::keyClick(w, Qt::Key_Escape);
            else
                QTest::mouseClick(w->cmdCancel(), Qt::LeftButton);
            // The run goes on to its next step; the window stays until then.
            QVERIFY(w->isVisible());
        });
        compare(w, rollPath_);
        QVERIFY(!w->isRunning());
        QVERIFY(!w->report().has_value());
        // One row is the heading alone, so the list is empty.
        QCOMPARE(w->grid(frmRollCompare::ChangedList)->Rows(), 1);
        QVERIFY(boxes.shown().isEmpty());
        // After Escape the window is hidden but still owned by window_, which is why it can be
        // questioned here.
        QCOMPARE(w->isVisible(), !byClosing);
        if (!byClosing) {
            QCOMPARE(w->lblStatus()->text(), QStringLiteral("The comparison was cancelled."));
            QVERIFY(!w->cmdSave()->isEnabled() && !w->cmdRegister()->isEnabled());
        }
    }

    // A long list answers the clerk while it is filled, and Cancel then stops it as well.
    void stoppingWhileListing() {
        // Thousands of registered attorneys the roll does not list.
        QVERIFY(TestDatabase::exec(QStringLiteral(
            "INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM,LAWST1,LAWST2,LAWCTY,LAWSTA,LAWZIP,"
            "LAWPHN,LAWFAX,LAWEML,LAWADT,LAWACT) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
            "SELECT i + 1 FROM n WHERE i < 9000) SELECT 10000 + i, 1, 'GONE, ATTORNEY', '', '', "
            "'', '', 0, 0, 0, '', 0, 'Y' FROM n")));
        MessageBox::TestHook boxes;
        frmRollCompare* w = openWindow();
        QVERIFY(w);
        bool cancelledWhileListing = false;
        // Repeats instead of firing once, because the first events handled in the run may come
        // before the listing has begun. With an interval of 0 it looks again at each chance until
        // the progress text names that step.
        QTimer clerk;
        clerk.setInterval(0);
        connect(&clerk, &QTimer::timeout, w, [&] {
            if (w->isRunning() && w->prgRun()->Text() == QLatin1String("Listing the differences")) {
                // Stopped before the click, so Cancel is pressed only once even if more events are
                // handled while the run winds down.
                clerk.stop();
                cancelledWhileListing = true;
                QTest::mouseClick(w->cmdCancel(), Qt::LeftButton);
            }
        });
        clerk.start();
        compare(w, rollPath_);
        QVERIFY(cancelledWhileListing);
        QVERIFY(!w->report().has_value());
        // Rows already filled in when Cancel came are taken out again, leaving the heading.
        QCOMPARE(w->grid(frmRollCompare::MissingList)->Rows(), 1);
        QCOMPARE(w->lblStatus()->text(), QStringLiteral("The comparison was cancelled."));
        QVERIFY(boxes.shown().isEmpty());
    }

    // A roll or map that cannot be used is told, and nothing is listed.
    void unusableFilesAreTold_data() {
        QTest::addColumn<QString>("roll");
        QTest::addColumn<QString>("map");
        // No test writes a file of this name, so opening it must fail.
        QTest::newRow("no such roll") << "missing.csv"
                                      << "";
        // The roll is the good one here, so the message can only be about the map.
        QTest::newRow("map with an unknown key") << "roll.csv"
                                                 << "color = Hue\n";
    }
    void unusableFilesAreTold() {
        QFETCH(QString, roll);
        QFETCH(QString, map);
        MessageBox::TestHook boxes;
        frmRollCompare* w = openWindow();
        QVERIFY(w);
        if (!map.isEmpty()) {
            QFile file(dir_.filePath(QStringLiteral("bad.map")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(map.toUtf8());
            // Closed before the window reads it, since buffered text might otherwise not be on
            // disk yet.
            file.close();
            typeInto(w->txtMapFile(), file.fileName());
        }
        compare(w, dir_.filePath(roll));
        // Exactly one box: the problem is told once and not followed by a second message.
        QCOMPARE(boxes.shown().size(), 1);
        QVERIFY(!boxes.shown().first().text.isEmpty());
        QVERIFY(!w->report().has_value());
        QVERIFY(!w->cmdSave()->isEnabled());
    }

    // From the hub's Tools menu, a changed attorney opens in the hub's editor: to change for a
    // clerk with the right, to view for one without, on the attorney's lowest address.
    void openingAChangedAttorney_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("mode");
        QTest::newRow("clerk with the right edits") << kClerk << "*UPDATE";
        QTest::newRow("view-only clerk views") << kReader << "*VIEW";
    }
    void openingAChangedAttorney() {
        QFETCH(QString, user);
        QFETCH(QString, mode);
        hub_ = std::make_unique<frmHub>();
        hub_->setUserID(user);
        hub_->show();
        QVERIFY(QTest::qWaitForWindowExposed(hub_.get()));
        // The hub's mail slot may start listening only after the window is shown, so the test
        // waits for it before going on.
        QVERIFY(QTest::qWaitFor([this] { return hub_->mailslot()->Listening(); }));
        QVERIFY(hub_->mnuAppToolsCompareRoll()->isEnabled());
        QString seenMode;
        qint32 regis = 0;
        qint16 number = 0;
        // Starts true so that the false expected for the view-only clerk must come from the window
        // itself.
        bool registerOffered = true;
        // Set up before the menu action is triggered, because the comparison opens as a modal
        // window and trigger() does not return until it is closed. All work in that window is
        // therefore done from this lambda, and what it sees is carried out in the variables above.
        const ModalWindowClerk clerk([&](QWidget* modal) {
            auto* w = qobject_cast<frmRollCompare*>(modal);
            QVERIFY(w);
            compare(w, rollPath_);
            registerOffered = w->cmdRegister()->isEnabled();
            // The list must be on the current tab to receive the double click made further down.
            w->tabLists()->setCurrentIndex(frmRollCompare::ChangedList);
            VSFlexGrid* g = w->grid(frmRollCompare::ChangedList);
            const int row = rowOf(g, QStringLiteral("2004"), QStringLiteral("Roll"));
            // The editor is opened from within the double click, so the one who answers it has to
            // be waiting before that. It is nested in the outer lambda because both windows are
            // open at once.
            const ModalWindowClerk editor(
                [&](QWidget* e) {
                    auto* edit = qobject_cast<frmEdit*>(e);
                    QVERIFY(edit);
                    seenMode = edit->EditMode();
                    regis = edit->AttorneyRegis();
                    number = edit->AttorneyAddressNo();
                },
                [](QWidget* e) {
                    if (auto* edit = qobject_cast<frmEdit*>(e))
                        edit->cmdSave()->setEnabled(false);
                });
            // Sent to the viewport because cellRect() gives its position in the viewport's
            // coordinates.
            QTest::mouseDClick(g->viewport(), Qt::LeftButton, {},
                               g->cellRect(row, g->ColIndex(QStringLiteral("LAWNAM"))).center());
            QVERIFY(editor.ran());
        });
        hub_->mnuAppToolsCompareRoll()->trigger();
        QVERIFY(clerk.ran());
        QCOMPARE(seenMode, mode);
        QCOMPARE(regis, 2004);
        // 2004 has addresses 2 and 3 and no 1, so the lowest is 2.
        QCOMPARE(number, qint16(2));
        QCOMPARE(registerOffered, user == kClerk);
        // Lets the modal windows finish closing before cleanup() destroys the hub they were opened
        // from.
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }

    // Registering asks once with the count; Yes registers every new attorney (the roll's
    // address where it gives one) and tells the listening hubs, No does nothing. A second
    // comparison then finds none new.
    void registeringTheNewOnes_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("clerk answers Yes") << true;
        QTest::newRow("clerk answers No") << false;
    }
    void registeringTheNewOnes() {
        QFETCH(bool, yes);
        MessageBox::TestHook boxes;
        frmRollCompare* w = openWindow();
        QVERIFY(w);
        compare(w, rollPath_);
        // A hub's mail slot, listening for the suite's "SAVE".
        MailSlot hub;
        hub.setListening(true);
        // Listening and spying start before Register is pressed, so the message cannot be missed.
        QSignalSpy heard(&hub, &MailSlot::MessageReceived);
        // Only the question is given an answer; the message with the result that follows a Yes has
        // no choice to make.
        boxes.queue(yes ? Answer::Yes : Answer::No);
        QTest::mouseClick(w->cmdRegister(), Qt::LeftButton);
        QVERIFY(boxes.shown().size() >= 1);
        const MessageBox::Shown question = boxes.shown().first();
        QCOMPARE(question.text, QStringLiteral("Register the 2 new attorneys of the roll?"));
        QCOMPARE(question.buttons, MessageBox::Buttons::YesNo);
        // No is the default, so pressing Enter without reading registers nobody.
        QCOMPARE(question.defaultButton, Answer::No);
        if (!yes) {
            QCOMPARE(boxes.shown().size(), 1);
            QVERIFY(registry().isEmpty());
            QVERIFY(w->cmdRegister()->isEnabled());
            // Gives a message that was wrongly sent the chance to arrive; without this the spy
            // would be empty in any case.
            QCoreApplication::processEvents();
            QVERIFY(heard.isEmpty());
            return;
        }
        // The message comes through the event loop some time after the click, so the count is
        // awaited and not read at once.
        QTRY_COMPARE(heard.size(), 1);
        QCOMPARE(heard.first().first().toString(), QStringLiteral("SAVE"));
        QCOMPARE(boxes.shown().size(), 2);
        QCOMPARE(boxes.shown().at(1).text, QStringLiteral("2 of 2 new attorneys registered."));
        // Both get address number 1. Evans has the roll's street, zip and phone, the phone stored
        // as bare digits; the roll gives Green none, so the texts are empty and the numbers 0.
        QCOMPARE(registry(),
                 (QStringList{"3001|1|EVANS, ROSE|9 OAK AVE|62702|2175550199|rose@evans.example",
                              "3003|1|GREEN, LOU||0|0|"}));
        QVERIFY(!w->cmdRegister()->isEnabled());
        VSFlexGrid* added = w->grid(frmRollCompare::NewList);
        QVERIFY(!added->ColHidden(added->ColIndex(QStringLiteral("RESULT"))));
        // Only the beginning is compared, as the cell may say more after the outcome.
        QVERIFY(column(added, "RESULT")
                    .first()
                    .startsWith(RollImport::outcomeText(RollImport::Result::Outcome::Registered)));
        // A registered one opens like the changed ones.
        QSignalSpy opened(w, &frmRollCompare::OpenAttorney);
        w->tabLists()->setCurrentIndex(frmRollCompare::NewList);
        // The first row below the heading is 3001, the number expected from the signal.
        added->setRow(added->FixedRows());
        QVERIFY(w->cmdOpen()->isEnabled());
        QTest::mouseClick(w->cmdOpen(), Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().toInt(), 3001);

        // 3001 and 3003 are now in the registry, and 3002 is still inactive, so only the heading
        // remains in the list.
        compare(w, rollPath_);
        QCOMPARE(w->grid(frmRollCompare::NewList)->Rows(), 1);
        QVERIFY(!w->cmdRegister()->isEnabled());
    }

    // A clerk whose ARYSEC row does not let them add attorneys is never offered it, and the
    // command does nothing if it is reached all the same.
    void registeringNeedsTheRight() {
        MessageBox::TestHook boxes;
        frmRollCompare* w = openWindow(kReader);
        QVERIFY(w);
        compare(w, rollPath_);
        // The heading and two attorneys: without the right the clerk still sees who is new, and
        // only registering is withheld.
        QCOMPARE(w->grid(frmRollCompare::NewList)->Rows(), 3);
        QVERIFY(!w->cmdRegister()->isEnabled());
        // Called directly, since a click on a disabled button would never reach it and so would
        // not test the command's own check.
        w->cmdRegister_Click();
        QVERIFY(boxes.shown().isEmpty());
        QVERIFY(registry().isEmpty());
    }

    void printingTheReport() {
        GridPrinter::TestHook printer;
        frmRollCompare* w = openWindow();
        QVERIFY(w);
        compare(w, rollPath_);
        QTest::mouseClick(w->cmdPrint(), Qt::LeftButton);
        QCOMPARE(printer.calls().size(), 1);
        const GridPrinter::Call& call = printer.calls().first();
        QCOMPARE(call.title, RollReportWriter::title());
        QCOMPARE(call.orientation, int(GridPrinter::Landscape));
        // The expected rows come from the same writer the report uses, so this checks that the
        // window prints the whole report, heading first and in order, and not how its rows are
        // worded.
        QStringList expected{RollReportWriter::header().join(QLatin1Char('\t'))};
        for (const QStringList& row : RollReportWriter::rows(*w->report()))
            expected << row.join(QLatin1Char('\t'));
        QCOMPARE(call.rows, expected);
    }

    // Saved as the clerk names it: CSV or PDF by its ending; a cancelled dialog saves nothing.
    void savingTheReport_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("begins");
        QTest::newRow("CSV") << "report.csv" << RollReportWriter::header().join(',').toUtf8();
        QTest::newRow("PDF") << "report.pdf" << QByteArray("%PDF");
        // An empty name becomes an empty path, which is how the file dialog reports that it was
        // cancelled.
        QTest::newRow("dialog cancelled") << "" << QByteArray();
    }
    void savingTheReport() {
        QFETCH(QString, name);
        QFETCH(QByteArray, begins);
        MessageBox::TestHook boxes;
        FileChooser::TestHook files;
        frmRollCompare* w = openWindow();
        QVERIFY(w);
        compare(w, rollPath_);
        const QString path = name.isEmpty() ? QString() : dir_.filePath(name);
        // The directory outlasts a single test, so a file saved earlier could still be there and
        // satisfy the checks below even if nothing were written now.
        if (!path.isEmpty())
            QFile::remove(path);
        files.queue(path);
        QTest::mouseClick(w->cmdSave(), Qt::LeftButton);
        QCOMPARE(files.asked().size(), 1);
        QVERIFY(files.asked().first().save);
        QVERIFY(boxes.shown().isEmpty());
        if (name.isEmpty())
            return;
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The beginning is enough to tell the formats apart: a CSV starts with the report's column
        // headings, a PDF with its signature.
        QVERIFY(saved.readAll().startsWith(begins));
        QVERIFY(w->lblStatus()->text().contains(path));
    }
};

int main(int argc, char** argv) {
    // Has to come before QApplication, which picks its platform plugin when constructed. A
    // platform already set in the environment is kept, so the tests can also be watched on a real
    // screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Turns the standard locations to Qt's test directories, away from the files of the user who
    // runs the tests.
    QStandardPaths::setTestModeEnabled(true);
    RollCompareTest tc;
    // One test object serves all the engines, so its temporary directory and the files in it carry
    // over from one to the next.
    return zanto::test::runOnEngines(&tc, argc, argv, zanto::test::databaseEngines());
}
#include "tst_rollcompare.moc"
