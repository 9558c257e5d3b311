// The life cycle every editing window of the suite shares: database errors close the window
// once the clerk has answered every box (or keep it after a failed save, when the window says
// so), a save is run again whole after a deadlock, closing asks while Save is enabled, and the
// service objects go with the window.

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include "TestDatabase.h"
#include "data/Database.h"
#include "data/DatabaseTransaction.h"
#include "data/clsAS400Query.h"
#include "ui/forms/MessageBox.h"
#include "ui/forms/SuiteForm.h"

using namespace zanto;
using namespace zanto::test;

namespace {

class Form : public SuiteForm {
public:
    explicit Form(bool keepAfterFailedSave) {
        save = new QPushButton(QStringLiteral("Save"), this);
        save->setEnabled(false);
        setDiscardButton(save);
        keepOpenAfterFailedSave(keepAfterFailedSave);
    }
    // A statement that fails while the window is in the given phase.
    void failInPhase(Phase phase) {
        const PhaseScope scope(this, phase);
        Database::failStatement(1);
        service->Execute(QStringLiteral("Select * From LEXLIB.ARYSEC"));
    }

    // A save whose attempts each run one statement of the window's service; the statement of
    // the first `failing` attempts fails with the given text.
    SaveAttempts::Outcome saveFailingAt(int failing, const QString& text, int* attempts) {
        return runSave([=, this] {
            DatabaseTransaction transaction;
            if (++*attempts <= failing)
                Database::failStatement(1, text);
            service->Execute(QStringLiteral("Select * From LEXLIB.ARYSEC"));
            if (lastSaveFailed())
                return saveFailure();
            return transaction.commit() ? SaveAttempt::done()
                                        : SaveAttempt::notCommitted(transaction);
        });
    }

    QPushButton* save;
    QPointer<clsAS400Query> service;
    QPointer<clsAS400Query> other;

protected:
    void Form_Load() override {
        service = createService("service");
        other = createService("other");
    }
};

// The window unloads from its event loop: one that closes is waited for (on a busy machine that
// may take more than a moment), one that stays is given the moment and must still be there.
void waitForClosing(const Form& form, bool closes) {
    if (closes) {
        QTRY_VERIFY(!form.isVisible());
        return;
    }
    QTest::qWait(20);
    QVERIFY(form.isVisible());
}

}  // namespace

class SuiteFormTest : public QObject {
    Q_OBJECT

private slots:
    void init() { Database::failStatement(0); }

    void databaseErrorInAPhase_data() {
        QTest::addColumn<int>("phase");
        QTest::addColumn<bool>("keepAfterFailedSave");
        QTest::addColumn<bool>("closes");
        const int loading = int(SuiteForm::Phase::Loading);
        const int saving = int(SuiteForm::Phase::Saving);
        const int idle = int(SuiteForm::Phase::Idle);
        QTest::newRow("while loading") << loading << false << true;
        QTest::newRow("while loading, a window kept after failed saves") << loading << true << true;
        QTest::newRow("while saving") << saving << false << true;
        QTest::newRow("while saving, a window kept after failed saves") << saving << true << false;
        QTest::newRow("between phases") << idle << true << true;
    }
    void databaseErrorInAPhase() {
        QFETCH(int, phase);
        QFETCH(bool, keepAfterFailedSave);
        QFETCH(bool, closes);
        MessageBox::TestHook boxes;
        Form form(keepAfterFailedSave);
        form.setParentHandle(7);
        QVERIFY(form.isLoaded());
        form.show();
        form.failInPhase(SuiteForm::Phase(phase));
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.shown().at(0).title, QStringLiteral("Database Error"));
        QCOMPARE(form.lastLoadFailed(), phase == int(SuiteForm::Phase::Loading));
        QCOMPARE(form.lastSaveFailed(), phase == int(SuiteForm::Phase::Saving));
        QCOMPARE(form.phase(), SuiteForm::Phase::Idle);
        waitForClosing(form, closes);
        // The service objects go with the window, and only with it.
        QCOMPARE(form.service.isNull(), closes);
        QCOMPARE(form.other.isNull(), closes);
        QCOMPARE(boxes.shown().size(), 1);
    }

    // A save run through runSave: its service's errors are held until the attempt is over, a
    // deadlock runs the save again without a word, and what is left is told once, after which
    // the window does what its policy says.
    void saveRunWhole_data() {
        QTest::addColumn<int>("failing");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("keepAfterFailedSave");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<bool>("closes");
        const QString deadlock = QStringLiteral("deadlock detected (SQLSTATE 40P01)");
        const QString locked = QStringLiteral("Record locked by another job");
        const int done = int(SaveAttempts::Outcome::Done);
        const int failed = int(SaveAttempts::Outcome::Failed);
        const int every = SaveAttempts::kAttempts;
        QTest::newRow("a deadlock runs the save again")
            << 1 << deadlock << false << done << 2 << 0 << false;
        QTest::newRow("a deadlock every time is told once, after the last attempt")
            << every << deadlock << false << failed << every << 1 << true;
        QTest::newRow("another failure is told at once and closes the window")
            << 1 << locked << false << failed << 1 << 1 << true;
        QTest::newRow("another failure, a window kept after failed saves")
            << 1 << locked << true << failed << 1 << 1 << false;
    }
    void saveRunWhole() {
        QFETCH(int, failing);
        QFETCH(QString, text);
        QFETCH(bool, keepAfterFailedSave);
        QFETCH(int, outcome);
        QFETCH(int, attempts);
        QFETCH(int, boxes);
        QFETCH(bool, closes);
        MessageBox::TestHook shown;
        Form form(keepAfterFailedSave);
        form.setParentHandle(7);
        form.show();
        int ran = 0;
        QCOMPARE(int(form.saveFailingAt(failing, text, &ran)), outcome);
        QCOMPARE(ran, attempts);
        QCOMPARE(shown.shown().size(), boxes);
        if (boxes)
            QVERIFY2(shown.shown().at(0).text.contains(text), qPrintable(shown.shown().at(0).text));
        QCOMPARE(form.lastSaveFailed(), outcome != int(SaveAttempts::Outcome::Done));
        QCOMPARE(form.phase(), SuiteForm::Phase::Idle);
        waitForClosing(form, closes);
        QCOMPARE(shown.shown().size(), boxes);
    }

    // The unload timer waits while a window that the running handler opened is up.
    void unloadWaitsForAnOpenBox() {
        Form form(false);
        form.setParentHandle(7);
        form.show();
        QDialog box(&form);
        box.setModal(true);
        box.show();
        QTRY_COMPARE(QApplication::activeModalWidget(), &box);
        form.scheduleUnload();
        QTest::qWait(30);
        QVERIFY(form.isVisible());
        box.close();
        QTRY_VERIFY(!form.isVisible());
        QVERIFY(form.isUnloaded());
    }

    void closingAsksWhileSaveIsEnabled_data() {
        QTest::addColumn<bool>("saveEnabled");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("closes");
        QTest::newRow("nothing changed") << false << int(MessageBox::Answer::No) << 0 << true;
        QTest::newRow("changes discarded") << true << int(MessageBox::Answer::Yes) << 1 << true;
        QTest::newRow("changes kept") << true << int(MessageBox::Answer::No) << 1 << false;
    }
    void closingAsksWhileSaveIsEnabled() {
        QFETCH(bool, saveEnabled);
        QFETCH(int, answer);
        QFETCH(int, asked);
        QFETCH(bool, closes);
        MessageBox::TestHook boxes;
        boxes.queue(MessageBox::Answer(answer));
        Form form(false);
        form.setParentHandle(7);
        form.show();
        form.save->setEnabled(saveEnabled);
        // The close box, Escape and the unload timer all come here.
        form.scheduleUnload();
        waitForClosing(form, closes);
        QCOMPARE(boxes.shown().size(), asked);
        if (asked) {
            QCOMPARE(boxes.shown().at(0).text, QStringLiteral("Discard changes?"));
            QCOMPARE(boxes.shown().at(0).title, QStringLiteral("Exit"));
        }
        QCOMPARE(!form.isVisible(), closes);
        QCOMPARE(form.isUnloaded(), closes);
        QCOMPARE(form.service.isNull(), closes);
    }
};

ZANTO_DATABASE_WIDGET_TEST_MAIN(SuiteFormTest)

#include "tst_suiteform.moc"
