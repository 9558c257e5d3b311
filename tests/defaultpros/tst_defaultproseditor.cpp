// The default prosecutor editor as a clerk meets it: the outline of case types and agencies,
// picking attorneys in the grid's cells, Save (also when the server fails it) and closing, on
// every engine.

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "CourtFixtures.h"
#include "ModalWindow.h"
#include "ServerFailures.h"
#include "TestDatabase.h"
#include "WindowKeys.h"
#include "api/clsDefaultProsecutors.h"
#include "data/Database.h"
#include "defaultpros/frmEditDefaultPros.h"
#include "ui/controls/ComboBox.h"
#include "ui/forms/MessageBox.h"
#include "ui/grid/GridColors.h"
#include "ui/grid/GridFunctions.h"
#include "ui/grid/VSFlexGrid.h"

using namespace zanto;
using namespace zanto::test;
using Answer = MessageBox::Answer;

namespace {

// Grid rows of the fixture (row 0 is the header).
enum FixtureRow {
    CfType = 1,
    CfAll,
    CmType,
    CmAll,
    OvType,
    OvState,
    OvCity,
    OvSheriff,
    TrType,
    TrState,
    TrCity,
    TrSheriff,
    RowCount
};
constexpr int RegisCol = 3;
constexpr int NameCol = 4;

QStringList table() {
    return TestDatabase::rows(QStringLiteral(
        "SELECT DFTATYTYP, DFTATYAGN, DFTATYRGS, DFTATYNUM, DFTATYUDT, DFTATYUSR FROM "
        "LEXLIB.DFTATYDTA ORDER BY DFTATYTYP, DFTATYAGN"));
}

QString today() {
    return QString::number(QDate::currentDate().toString(QStringLiteral("MMddyyyy")).toInt());
}

}  // namespace

class DefaultProsEditorTest : public QObject {
    Q_OBJECT

    // Agency codes (relative record numbers) of the fixture's agencies.
    QString state_, city_, sheriff_;
    QString stored_;

    QStringList storedTable() const {
        return {"CF|0|101|1|3152004|CLERK1", "OV|" + city_ + "|102|1|10012023|CLERK3",
                "TR|" + state_ + "|103|1|5122024|CLERK2"};
    }

    // The window as the clerk opens it, shown and active.
    std::unique_ptr<frmEditDefaultPros> open(const QString& user = QStringLiteral("CLERK9")) {
        auto form = std::make_unique<frmEditDefaultPros>();
        form->setUserID(user);
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get()))
            return nullptr;
        return form;
    }

    // Clicks a cell (making it current) and clicks it again, which opens its picker.
    static ComboBox* openPicker(frmEditDefaultPros& form, int row, int col) {
        VSFlexGrid* grid = form.grd();
        grid->ShowCell(row, col);
        const QPoint at = grid->cellRect(row, col).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        return qobject_cast<ComboBox*>(
            QApplication::focusWidget() ? QApplication::focusWidget()->parentWidget() : nullptr);
    }

    // Types on a cell of the grid: the first key starts the cell's picker, the rest goes on in
    // it; Enter chooses the first listed attorney.
    static void typeAndChoose(frmEditDefaultPros& form, int row, int col, const QString& text) {
        VSFlexGrid* grid = form.grd();
        grid->ShowCell(row, col);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(row, col).center());
        type(grid, text);
        press(grid, Qt::Key_Return);
    }

    static void clearCell(frmEditDefaultPros& form, int row, int col) {
        ComboBox* picker = openPicker(form, row, col);
        QVERIFY(picker && picker->isEditingCell());
        press(picker, Qt::Key_Delete);
        press(picker, Qt::Key_Return);
        QVERIFY(!picker->isEditingCell());
    }

    // Three changes for one Save: the all-agencies CF entry cleared, the CM one chosen (102) and
    // the state agency's TR one chosen by name (SMITH, 101).
    static void changeThreeRows(frmEditDefaultPros& form) {
        clearCell(form, CfAll, NameCol);
        typeAndChoose(form, CmAll, RegisCol, QStringLiteral("102"));
        typeAndChoose(form, TrState, NameCol, QStringLiteral("SMITH"));
    }

    // The table once the changes of changeThreeRows are saved.
    QStringList threeRowsSaved() const {
        return {"CM|0|102|1|" + today() + "|CLERK9", "OV|" + city_ + "|102|1|10012023|CLERK3",
                "TR|" + state_ + "|101|1|" + today() + "|CLERK9"};
    }

    static QPushButton* saveButton(frmEditDefaultPros& form) {
        return form.findChild<QPushButton*>(QStringLiteral("cmdSave"));
    }

private slots:
    void initTestCase() {}

    void init() {
        QVERIFY(TestDatabase::clear());
        Database::failStatement(0);
        // Case types: "T " and the "J" types are not listed, nor civil ones.
        QVERIFY(
            insertCaseTypes({{QStringLiteral("TR"), QStringLiteral("TRAFFIC"), true},
                             {QStringLiteral("T "), QStringLiteral("OLD TRAFFIC"), true},
                             {QStringLiteral("JD"), QStringLiteral("JUVENILE DELINQUENCY"), true},
                             {QStringLiteral("CF"), QStringLiteral("FELONY"), true},
                             {QStringLiteral("SC"), QStringLiteral("SMALL CLAIMS"), false},
                             {QStringLiteral("OV"), QStringLiteral("ORDINANCE VIOLATION"), true},
                             {QStringLiteral("CM"), QStringLiteral("MISDEMEANOR"), true}}));
        // Agencies in table order, not by name; one without a name, or with a name of blanks, is
        // no agency.
        QVERIFY(insertAgencies({QStringLiteral("STATE POLICE"), QStringLiteral(""),
                                QStringLiteral("CITY POLICE"), QStringLiteral("   "),
                                QStringLiteral("SHERIFF")}));
        const QStringList codes = TestDatabase::rows(QStringLiteral(
            "SELECT AGNRRN FROM LEXLIB.ARYAGN WHERE TRIM(AGNLIT)<>'' ORDER BY AGNRRN"));
        QCOMPARE(codes.size(), 3);
        state_ = codes.at(0);
        city_ = codes.at(1);
        sheriff_ = codes.at(2);
        // 103 has no address 1 any more; 104 has a blank name; the registry's placeholder
        // record has no registration number.
        QVERIFY(TestDatabase::exec(QStringLiteral(
            "INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM,LAWACT) VALUES "
            "(101,1,'SMITH, JOHN','Y'),(102,1,'JONES, MARY','Y'),(103,2,'GONE, ANNE','Y'),"
            "(104,1,'','Y'),(0,1,'PLACEHOLDER, NONE','N')")));
        QVERIFY(TestDatabase::exec(
            QStringLiteral(
                "INSERT INTO LEXLIB.DFTATYDTA (DFTATYTYP,DFTATYAGN,DFTATYRGS,DFTATYNUM,DFTATYUDT,"
                "DFTATYUSR) VALUES ('CF',0,101,1,3152004,'CLERK1'),('TR',?,103,1,5122024,"
                "'CLERK2'),('OV',?,102,1,10012023,'CLERK3')"),
            {state_.toInt(), city_.toInt()}));
        QCOMPARE(table(), storedTable());
    }

    void outline() {
        MessageBox::TestHook hook;
        auto form = open();
        QVERIFY(form);
        QCOMPARE(form->windowTitle(),
                 QStringLiteral("PC/TELO - Edit Default Prosecutor Information"));
        VSFlexGrid* grid = form->grd();
        QCOMPARE(grid->objectName(), QStringLiteral("grd"));
        QStringList headers, keys;
        for (int c = 0; c < grid->Cols(); ++c) {
            headers << grid->TextMatrix(0, c) + (grid->ColHidden(c) ? "(hidden)" : "");
            keys << grid->ColKey(c);
        }
        QCOMPARE(headers, (QStringList{"", "DFTATYTYP(hidden)", "DFTATYAGN(hidden)", "Regis",
                                       "Attorney", "Changed", "User", "CHGRCD(hidden)"}));
        QCOMPARE(keys, (QStringList{"", "DFTATYTYP", "DFTATYAGN", "DFTATYRGS", "DFTATYNAM",
                                    "DFTATYUDT", "DFTATYUSR", "CHGRCD"}));

        QStringList rows;
        for (int r = grid->FixedRows(); r < grid->Rows(); ++r) {
            QStringList cells{QString::number(grid->RowOutlineLevel(r))};
            for (int c = 0; c < 7; ++c)
                cells << grid->TextMatrix(r, c);
            rows << cells.join('|');
        }
        QCOMPARE(rows, (QStringList{
                           "0|FELONY|CF|||||",
                           "1|All Agencies|CF|0|101|SMITH, JOHN|03/15/2004|CLERK1",
                           "0|MISDEMEANOR|CM|||||",
                           "1|All Agencies|CM|0||||",
                           "0|ORDINANCE VIOLATION|OV|||||",
                           "1|STATE POLICE|OV|" + state_ + "||||",
                           "1|CITY POLICE|OV|" + city_ + "|102|JONES, MARY|10/01/2023|CLERK3",
                           "1|SHERIFF|OV|" + sheriff_ + "||||",
                           "0|TRAFFIC|TR|||||",
                           "1|STATE POLICE|TR|" + state_ + "|103||05/12/2024|CLERK2",
                           "1|CITY POLICE|TR|" + city_ + "||||",
                           "1|SHERIFF|TR|" + sheriff_ + "||||",
                       }));

        // Colours by level; case type rows and the change columns read-only; only the Regis and
        // Attorney cells of agency rows are edited.
        for (int r = grid->FixedRows(); r < grid->Rows(); ++r) {
            const int level = grid->RowOutlineLevel(r);
            QCOMPARE(grid->Cell(VSFlexGrid::CellBackColor, r, 0).toUInt(), GridLevelColors(level));
            QCOMPARE(grid->Cell(VSFlexGrid::CellBackColor, r, NameCol).toUInt(),
                     GridLevelColors(level));
            QCOMPARE(grid->IsSubtotal(r), level == 0);
            QCOMPARE(grid->Cell(VSFlexGrid::CellFontBold, r, 0).toBool(), level == 0);
            for (int c = grid->FixedCols(); c < grid->Cols(); ++c) {
                const bool editable = level == 1 && (c == RegisCol || c == NameCol);
                QVERIFY2(CanEditCell(grid, r, c) == editable,
                         qPrintable(QStringLiteral("row %1 col %2").arg(r).arg(c)));
            }
        }
        QVERIFY(!saveButton(*form)->isEnabled());
        // No picker opens over a case type row or a change date.
        QVERIFY(!openPicker(*form, TrType, RegisCol));
        QVERIFY(!openPicker(*form, TrState, 5));
        QVERIFY(!grid->isEditing());
        QVERIFY(hook.shown().isEmpty());

        // The window may become narrower than at load, not wider.
        const int width = form->width();
        form->resize(width + 200, form->height());
        QCOMPARE(form->width(), width);
        form->resize(width - 100, form->height());
        QCOMPARE(form->width(), width - 100);
    }

    void picking_data() {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("regis");
        QTest::addColumn<QString>("name");
        QTest::newRow("by number fills the name") << RegisCol << "102"
                                                  << "102"
                                                  << "JONES, MARY";
        QTest::newRow("by name fills the number") << NameCol << "SMITH, J"
                                                  << "101"
                                                  << "SMITH, JOHN";
    }

    // A pick marks the row; Save inserts or updates only the changed rows, with address 1,
    // today's date and the user, and other programs read the new default back.
    void picking() {
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(QString, regis);
        QFETCH(QString, name);
        MessageBox::TestHook hook;
        auto form = open();
        QVERIFY(form);
        VSFlexGrid* grid = form->grd();
        auto* byNumber = form->findChild<ComboBox*>(QStringLiteral("cboDFTATYRGS"));
        auto* byName = form->findChild<ComboBox*>(QStringLiteral("cboDFTATYNAM"));

        typeAndChoose(*form, TrSheriff, col, typed);  // no stored default: insert
        QCOMPARE(grid->TextMatrix(TrSheriff, RegisCol), regis);
        QCOMPARE(grid->TextMatrix(TrSheriff, NameCol), name);
        QCOMPARE(grid->TextMatrix(TrSheriff, 5),
                 QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")));
        QCOMPARE(grid->TextMatrix(TrSheriff, 6), QStringLiteral("CLERK9"));
        QCOMPARE(grid->TextMatrix(TrSheriff, 7), QStringLiteral("True"));
        QCOMPARE(byNumber->DataValue().toString(), regis);
        QCOMPARE(byName->DataValue().toString(), name);
        QVERIFY(saveButton(*form)->isEnabled());
        QVERIFY(!grid->isEditing());

        typeAndChoose(*form, OvCity, col, typed);  // a stored default: update
        QCOMPARE(grid->TextMatrix(OvCity, RegisCol), regis);
        QCOMPARE(grid->TextMatrix(OvCity, NameCol), name);
        QCOMPARE(grid->TextMatrix(TrState, 7), QStringLiteral("False"));

        QPointer<frmEditDefaultPros> alive(form.get());
        QTest::mouseClick(saveButton(*form), Qt::LeftButton);
        QVERIFY(hook.shown().isEmpty());
        QVERIFY(!form->isVisible());
        QCOMPARE(form->result(), int(QDialog::Accepted));
        QCOMPARE(table(),
                 (QStringList{"CF|0|101|1|3152004|CLERK1",
                              "OV|" + city_ + "|" + regis + "|1|" + today() + "|CLERK9",
                              "TR|" + state_ + "|103|1|5122024|CLERK2",
                              "TR|" + sheriff_ + "|" + regis + "|1|" + today() + "|CLERK9"}));
        clsDefaultProsecutors prosecutors;
        QCOMPARE(prosecutors.GetDefaultProsecutor("TR", sheriff_.toShort()), regis.toInt());
        QCOMPARE(prosecutors.GetDefaultProsecutor("OV", city_.toShort()), regis.toInt());
        QCOMPARE(prosecutors.GetDefaultProsecutor("TR", city_.toShort()), 0);
    }

    // A negative row: an attorney is picked there first. A negative column: a name is typed in
    // that column's picker and none chosen.
    void clearing_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("clearing a stored default's number deletes it")
            << int(CfAll) << RegisCol
            << QStringList{"OV|" + city_ + "|102|1|10012023|CLERK3",
                           "TR|" + state_ + "|103|1|5122024|CLERK2"};
        QTest::newRow("clearing a stored default's name deletes it")
            << int(OvCity) << NameCol
            << QStringList{"CF|0|101|1|3152004|CLERK1", "TR|" + state_ + "|103|1|5122024|CLERK2"};
        QTest::newRow("typing a name without choosing one removes the default")
            << int(OvCity) << -NameCol
            << QStringList{"CF|0|101|1|3152004|CLERK1", "TR|" + state_ + "|103|1|5122024|CLERK2"};
        QTest::newRow("clearing a picked attorney in a row without a default writes nothing")
            << -int(CmAll) << RegisCol << storedTable();
    }

    void clearing() {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QStringList, after);
        MessageBox::TestHook hook;
        auto form = open();
        QVERIFY(form);
        VSFlexGrid* grid = form->grd();
        if (row < 0) {
            row = -row;
            typeAndChoose(*form, row, col, QStringLiteral("101"));
            QCOMPARE(grid->TextMatrix(row, NameCol), QStringLiteral("SMITH, JOHN"));
        }
        if (col > 0) {
            clearCell(*form, row, col);
        } else {
            ComboBox* picker = openPicker(*form, row, -col);
            QVERIFY(picker);
            type(picker, QStringLiteral("JON"));
            press(picker, Qt::Key_Escape);  // closes the list
            press(picker, Qt::Key_Tab);
        }
        QCOMPARE(grid->TextMatrix(row, RegisCol), QString());
        QCOMPARE(grid->TextMatrix(row, NameCol), QString());
        QCOMPARE(grid->TextMatrix(row, 7), QStringLiteral("True"));
        QVERIFY(saveButton(*form)->isEnabled());
        QTest::mouseClick(saveButton(*form), Qt::LeftButton);
        QVERIFY(hook.shown().isEmpty());
        QVERIFY(!form->isVisible());
        QCOMPARE(table(), after);
    }

    void invalidRows_data() {
        QTest::addColumn<QList<int>>("pickRows");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("atRow");
        QTest::addColumn<int>("atCol");
        // Picks, in the order made: by number 104 (an attorney without a name), or, for a
        // negative row, by name "PLACE" (a record without a registration number); the CM row
        // gets a valid attorney.
        QTest::newRow("attorney without a name")
            << QList<int>{OvSheriff} << "Invalid registration number." << int(OvSheriff)
            << RegisCol;
        QTest::newRow("attorney without a number")
            << QList<int>{-OvState} << "Invalid attorney name." << int(OvState) << NameCol;
        QTest::newRow("first invalid row in grid order, not in the order changed")
            << QList<int>{int(CmAll), -TrCity, OvSheriff} << "Invalid registration number."
            << int(OvSheriff) << RegisCol;
    }

    void invalidRows() {
        QFETCH(QList<int>, pickRows);
        QFETCH(QString, message);
        QFETCH(int, atRow);
        QFETCH(int, atCol);
        MessageBox::TestHook hook;
        auto form = open();
        QVERIFY(form);
        VSFlexGrid* grid = form->grd();
        for (int pick : pickRows) {
            if (pick == CmAll)
                typeAndChoose(*form, pick, RegisCol, QStringLiteral("101"));  // a valid one
            else if (pick > 0)
                typeAndChoose(*form, pick, RegisCol, QStringLiteral("104"));
            else
                typeAndChoose(*form, -pick, NameCol, QStringLiteral("PLACE"));
        }
        QTest::mouseClick(saveButton(*form), Qt::LeftButton);
        QCOMPARE(hook.shown().size(), 1);
        QCOMPARE(hook.shown().at(0).text, message);
        QCOMPARE(hook.shown().at(0).title, QStringLiteral("Error"));
        QCOMPARE(hook.shown().at(0).buttons, MessageBox::Buttons::OkOnly);
        QVERIFY(form->isVisible());
        QCOMPARE(grid->Row(), atRow);
        QCOMPARE(grid->Col(), atCol);
        QVERIFY(grid->isEditing());  // the clerk is put into the cell to mend it
        QCOMPARE(table(), storedTable());
        // Save stays off until the next change marks a row; the entries are still pending, so
        // closing asks before they are lost.
        press(grid, Qt::Key_Escape);
        QVERIFY(!saveButton(*form)->isEnabled());
        hook.queue(Answer::No);
        form->close();
        QVERIFY(form->isVisible());
        QCOMPARE(hook.shown().last().text, QStringLiteral("Discard changes?"));
        typeAndChoose(*form, atRow, RegisCol, QStringLiteral("101"));
        QVERIFY(saveButton(*form)->isEnabled());
    }

    // A stored default whose attorney has no address 1 is only checked once it is changed.
    void unchangedInvalidRowIsNotChecked() {
        MessageBox::TestHook hook;
        auto form = open();
        QVERIFY(form);
        typeAndChoose(*form, CmAll, NameCol, QStringLiteral("JONES"));
        QTest::mouseClick(saveButton(*form), Qt::LeftButton);
        QVERIFY(hook.shown().isEmpty());
        QVERIFY(!form->isVisible());
        QCOMPARE(table(),
                 (QStringList{"CF|0|101|1|3152004|CLERK1", "CM|0|102|1|" + today() + "|CLERK9",
                              "OV|" + city_ + "|102|1|10012023|CLERK3",
                              "TR|" + state_ + "|103|1|5122024|CLERK2"}));
    }

    void failedSave_data() {
        QTest::addColumn<int>("failing");
        QTest::addColumn<int>("lockHolder");  // 0 none, 1 another connection, 2 another process
        QTest::addColumn<QString>("told");
        const QString locked = QStringLiteral("Record locked by another job");
        const QString busy = QStringLiteral("The court database is busy");
        // Save runs, per changed row in grid order, a select and then its write: the CF delete,
        // the CM insert, the TR update.
        QTest::newRow("the first row's select") << 1 << 0 << locked;
        QTest::newRow("the second row's insert") << 4 << 0 << locked;
        QTest::newRow("the last row's update") << 6 << 0 << locked;
        // Another program holds the court file's write lock: the save cannot begin.
        QTest::newRow("another connection holds the write lock") << 0 << 1 << busy;
        QTest::newRow("another process holds the write lock") << 0 << 2 << busy;
    }

    // A save that fails, at any statement or because the court file's write lock is held by
    // another program, writes no row; the clerk is told once, and the window stays open with the
    // entries still to be saved. Saving again, once the database answers, writes all three.
    void failedSave() {
        QFETCH(int, failing);
        QFETCH(int, lockHolder);
        QFETCH(QString, told);
        if (lockHolder != 0 && currentEngine() != Engine::Sqlite)
            QSKIP("the file-wide write lock is SQLite's");
        MessageBox::TestHook hook;
        auto form = open();
        QVERIFY(form);
        VSFlexGrid* grid = form->grd();
        changeThreeRows(*form);
        {
            std::unique_ptr<SqliteWriteLock> lock;
            if (lockHolder != 0) {
                lock = std::make_unique<SqliteWriteLock>(lockHolder == 2);
                QVERIFY(lock->held());
            }
            Database::failStatement(failing, QStringLiteral("Record locked by another job"));
            QTest::mouseClick(saveButton(*form), Qt::LeftButton);
            Database::failStatement(0);
            QCOMPARE(table(), storedTable());
            QCOMPARE(hook.shown().size(), 1);
            QCOMPARE(hook.shown().at(0).title, QStringLiteral("Database Error"));
            QVERIFY2(hook.shown().at(0).text.contains(told), qPrintable(hook.shown().at(0).text));
            QTest::qWait(20);  // a closing timer would fire now
            QVERIFY(form->isVisible());
            QVERIFY(form->lastSaveFailed());
            QVERIFY(saveButton(*form)->isEnabled());
            for (int row : {CfAll, CmAll, TrState})
                QCOMPARE(grid->TextMatrix(row, 7), QStringLiteral("True"));
        }
        QTest::mouseClick(saveButton(*form), Qt::LeftButton);
        QCOMPARE(hook.shown().size(), 1);
        QVERIFY(!form->isVisible());
        QCOMPARE(form->result(), int(QDialog::Accepted));
        QCOMPARE(table(), threeRowsSaved());
    }

    // The server fails a statement of Save once. A lost connection: one box in the data layer's
    // words, no row written, no session left inside a transaction, and the window stays with the
    // rows still marked changed; the next Save writes all three. A deadlock or a serialisation
    // failure runs Save again whole: the first one writes them without a word.
    void serverFailsTheSaveOnce_data() {
        QTest::addColumn<ServerFailsOnce::Failure>("failure");
        QTest::addColumn<QString>("event");
        using Failure = ServerFailsOnce::Failure;
        QTest::newRow("the connection is lost at the insert") << Failure::SessionEnded << "INSERT";
        QTest::newRow("the connection is lost at the delete") << Failure::SessionEnded << "DELETE";
        QTest::newRow("a deadlock at the update") << Failure::Deadlock << "UPDATE";
        QTest::newRow("a serialisation failure at the delete")
            << Failure::SerialisationFailure << "DELETE";
    }

    void serverFailsTheSaveOnce() {
        if (currentEngine() != Engine::PostgreSql)
            QSKIP("a server's session");
        QFETCH(ServerFailsOnce::Failure, failure);
        QFETCH(QString, event);
        const bool lost = failure == ServerFailsOnce::Failure::SessionEnded;
        MessageBox::TestHook hook;
        auto form = open();
        QVERIFY(form);
        VSFlexGrid* grid = form->grd();
        changeThreeRows(*form);
        ServerFailsOnce server(failure, QStringLiteral("DFTATYDTA"), event);
        QVERIFY(server.isSet());
        QTest::mouseClick(saveButton(*form), Qt::LeftButton);
        QVERIFY(server.sprung());
        if (lost) {
            QCOMPARE(hook.shown().size(), 1);
            QCOMPARE(hook.shown().at(0).title, QStringLiteral("Database Error"));
            QVERIFY2(hook.shown().at(0).text.startsWith(lostSaveText()),
                     qPrintable(hook.shown().at(0).text));
            QCOMPARE(table(), storedTable());
            QCOMPARE(sessionsIdleInTransaction(), 0);
            QTest::qWait(20);  // a closing timer would fire now
            QVERIFY(form->isVisible());
            QVERIFY(saveButton(*form)->isEnabled());
            for (int row : {CfAll, CmAll, TrState})
                QCOMPARE(grid->TextMatrix(row, 7), QStringLiteral("True"));
            hook.takeShown();
            QTest::mouseClick(saveButton(*form), Qt::LeftButton);
        }
        QVERIFY(hook.shown().isEmpty());
        QVERIFY(!form->isVisible());
        QCOMPARE(form->result(), int(QDialog::Accepted));
        QCOMPARE(table(), threeRowsSaved());
        QCOMPARE(sessionsIdleInTransaction(), 0);
    }

    void closing_data() {
        QTest::addColumn<bool>("change");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<bool>("closed");
        QTest::newRow("no change closes without asking") << false << QList<Answer>{} << true;
        QTest::newRow("No keeps the changes") << true << QList<Answer>{Answer::No} << false;
        QTest::newRow("Yes discards them") << true << QList<Answer>{Answer::Yes} << true;
    }

    void closing() {
        QFETCH(bool, change);
        QFETCH(QList<Answer>, answers);
        QFETCH(bool, closed);
        MessageBox::TestHook hook;
        auto form = open();
        QVERIFY(form);
        if (change)
            typeAndChoose(*form, CmAll, RegisCol, QStringLiteral("101"));
        for (Answer a : answers)
            hook.queue(a);
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("cmdExit")), Qt::LeftButton);
        QCOMPARE(hook.shown().size(), answers.size());
        if (!answers.isEmpty()) {
            QCOMPARE(hook.shown().at(0).text, QStringLiteral("Discard changes?"));
            QCOMPARE(hook.shown().at(0).title, QStringLiteral("Exit"));
            QCOMPARE(hook.shown().at(0).buttons, MessageBox::Buttons::YesNo);
        }
        QCOMPARE(!form->isVisible(), closed);
        QCOMPARE(table(), storedTable());
    }

    // A database error while loading is shown, and the window closes.
    void failedLoad() {
        MessageBox::TestHook hook;
        Database::failStatement(3);
        frmEditDefaultPros form;
        QCOMPARE(hook.shown().size(), 1);
        QCOMPARE(hook.shown().at(0).title, QStringLiteral("Database Error"));
        form.show();
        QTRY_VERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }

    // Edit opens the editor modally with the host's user, and returns once it has closed.
    void editFromTheClass() {
        MessageBox::TestHook hook;
        bool modal = false;
        ModalWindowClerk clerk([&](QWidget* window) {
            auto* form = qobject_cast<frmEditDefaultPros*>(window);
            QVERIFY(form);
            modal = form->isModal();
            form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form));
            typeAndChoose(*form, TrCity, RegisCol, QStringLiteral("101"));
            QTest::mouseClick(saveButton(*form), Qt::LeftButton);
        });
        clsDefaultProsecutors prosecutors;
        prosecutors.Edit(QStringLiteral("HOSTUSER"));
        QVERIFY(modal);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(table().contains("TR|" + city_ + "|101|1|" + today() + "|HOSTUSER"));
        QCOMPARE(prosecutors.GetDefaultProsecutor("TR", city_.toShort()), 101);
    }
};

ZANTO_DATABASE_WIDGET_TEST_MAIN(DefaultProsEditorTest)
#include "tst_defaultproseditor.moc"
