// The registration number change as a clerk meets it: the preview of the records of an old
// number, picking the new attorneys in the New Name cells, the delete option, Save with its
// checks of every table, and a failing statement that leaves every table as it was, on every
// engine; a lost connection that keeps the window, and a deadlock that is run again.

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "ServerFailures.h"
#include "TestDatabase.h"
#include "WindowKeys.h"
#include "api/clsAttorney.h"
#include "data/Database.h"
#include "renumber/frmEditRegis.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/MailSlot.h"
#include "ui/controls/ProgressBar.h"
#include "ui/forms/MessageBox.h"
#include "ui/grid/GridFunctions.h"
#include "ui/grid/VSFlexGrid.h"

using namespace zanto;
using namespace zanto::test;

namespace {

constexpr int RcdTyp = 0, RcdCnt = 1, OldNam = 3, NewNam = 4, NewRgs = 5;  // 2: the old number
const QString Ann = QStringLiteral("ADAMS, ANN");
const QString AnnShort = QStringLiteral("ADAMS, A.");

QString today() {
    return QString::number(QDate::currentDate().toString(QStringLiteral("MMddyyyy")).toInt());
}

// Every table the change touches, one line per record in key order.
QStringList tables() {
    QStringList all;
    all << TestDatabase::rows(QStringLiteral(
        "SELECT 'CRM',MASSEQ,MASATR,MASATY,MASSAR,MASSA,MASUSR,MASUDT FROM LEXLIB.MASCRM ORDER BY "
        "MASSEQ"));
    all << TestDatabase::rows(QStringLiteral(
        "SELECT 'CIV',MASSEQ,MASATR,MASATY,MASUSR,MASUDT FROM LEXLIB.MASCIV ORDER BY MASSEQ"));
    all << TestDatabase::rows(
        QStringLiteral("SELECT 'ATY',ATYSEQ,ATYRGS FROM LEXLIB.ATYDTA ORDER BY ATYSEQ"));
    all << TestDatabase::rows(QStringLiteral(
        "SELECT 'DFT',DFTATYTYP,DFTATYRGS,DFTATYNUM FROM LEXLIB.DFTATYDTA ORDER BY DFTATYTYP"));
    all << TestDatabase::rows(QStringLiteral(
        "SELECT 'LAW',LAWRGS,LAWNUM,LAWNAM FROM LEXLIB.LAWADR ORDER BY LAWRGS,LAWNUM"));
    return all;
}

// The fixture as stored.
QStringList storedTables() {
    return {"CRM|1|100|ADAMS, ANN|300|CLARK, CAL|CLERK1|1012020",
            "CRM|2|100|ADAMS, ANN|0||CLERK1|1012020",
            "CRM|3|100|ADAMS, ANN|100|ADAMS, ANN|CLERK1|1012020",
            "CRM|4|100|ADAMS, A.|0||CLERK1|1012020",
            "CRM|5|300|CLARK, CAL|0||CLERK1|1012020",
            "CIV|1|100|ADAMS, A.|CLERK1|1012020",
            "CIV|2|300|CLARK, CAL|CLERK1|1012020",
            "ATY|1|100",
            "ATY|2|100",
            "ATY|3|300",
            "DFT|CF|100|2",
            "DFT|TR|300|1",
            "LAW|100|1|ADAMS, ANN",
            "LAW|100|2|ADAMS, ANN",
            "LAW|200|1|BAKER, BOB",
            "LAW|201|1|BAKER, BETTY",
            "LAW|300|1|CLARK, CAL"};
}

// The tables after every group has gone to BAKER, BOB (200) and the old attorney was deleted.
QStringList everyGroupMoved() {
    const QString stamp = "|CLERK9|" + today();
    return {"CRM|1|200|BAKER, BOB|300|CLARK, CAL" + stamp,
            "CRM|2|200|BAKER, BOB|0|" + stamp,
            "CRM|3|200|BAKER, BOB|200|BAKER, BOB" + stamp,
            "CRM|4|200|BAKER, BOB|0|" + stamp,
            "CRM|5|300|CLARK, CAL|0||CLERK1|1012020",
            "CIV|1|200|BAKER, BOB" + stamp,
            "CIV|2|300|CLARK, CAL|CLERK1|1012020",
            "ATY|1|200",
            "ATY|2|200",
            "ATY|3|300",
            "DFT|CF|200|2",
            "DFT|TR|300|1",
            "LAW|200|1|BAKER, BOB",
            "LAW|201|1|BAKER, BETTY",
            "LAW|300|1|CLARK, CAL"};
}

// The grid's data rows as "codes (sorted)|count|old regis|old name|new name|new regis|RowData",
// sorted: the engines return the groups in an order of their own.
QStringList gridRows(VSFlexGrid* grid) {
    QStringList rows;
    for (int r = grid->FixedRows(); r < grid->Rows(); ++r) {
        QStringList codes = grid->TextMatrix(r, RcdTyp).split(',');
        codes.sort();
        QStringList cells{codes.join(',')};
        for (int c = RcdCnt; c <= NewRgs; ++c)
            cells << grid->TextMatrix(r, c);
        cells << grid->RowData(r).toString();
        rows << cells.join('|');
    }
    rows.sort();
    return rows;
}

int rowOf(VSFlexGrid* grid, const QString& oldName) {
    return grid->FindRow(oldName, -1, OldNam);
}

}  // namespace

class RegistrationChangeTest : public QObject {
    Q_OBJECT

    // The window as the hub or the host program opens it, shown and active.
    static std::unique_ptr<frmEditRegis> open(qint32 regis) {
        auto form = std::make_unique<frmEditRegis>();
        form->setUserID(QStringLiteral("CLERK9"));
        form->setOldRegis(regis);
        form->setParentHandle(77);
        form->show();
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get()))
            return nullptr;
        return form;
    }

    // Clicks the row's New Name cell and types there: the first key opens the attorney picker
    // over the cell, the rest goes on in it.
    static ComboBox* typeInCell(frmEditRegis& form, int row, const QString& text) {
        VSFlexGrid* grid = form.grd();
        grid->ShowCell(row, NewNam);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->cellRect(row, NewNam).center());
        type(grid, text);
        return form.cboAttorneys()->isEditingCell() ? form.cboAttorneys() : nullptr;
    }

    // Types a name prefix in the row's New Name cell and chooses the nth listed attorney.
    static void pick(frmEditRegis& form, int row, const QString& prefix, int nth = 1) {
        ComboBox* picker = typeInCell(form, row, prefix);
        QVERIFY(picker);
        QVERIFY(picker->isListVisible());
        for (int i = 1; i < nth; ++i)
            press(picker, Qt::Key_Down);
        press(picker, Qt::Key_Return);
        QVERIFY(!picker->isEditingCell());
    }

    static void clearCell(frmEditRegis& form, int row) {
        ComboBox* picker = typeInCell(form, row, QStringLiteral("X"));
        QVERIFY(picker);
        press(picker, Qt::Key_Backspace);
        press(picker, Qt::Key_Return);
        QVERIFY(!picker->isEditingCell());
    }

private slots:
    void initTestCase() {}

    void init() {
        QVERIFY(TestDatabase::clear());
        Database::failStatement(0);
        // 100 is on five criminal cases: three under its registry name (one of them also with
        // 100 as prosecutor), one under a shorter spelling, shared with a civil case; and on two
        // appointments. 300 is another attorney on the same cases.
        QVERIFY(TestDatabase::exec(QStringLiteral(
            "INSERT INTO LEXLIB.MASCRM (MASYER,MASTYP,MASSEQ,MASLTP,MASLIT,MASATR,MASATY,MASSAR,"
            "MASSA,MASUSR,MASUDT) VALUES (2020,'CF',1,'P ',1,100,'ADAMS, ANN',300,'CLARK, CAL',"
            "'CLERK1',1012020),(2020,'CF',2,'P ',1,100,'ADAMS, ANN',0,'','CLERK1',1012020),"
            "(2020,'CF',3,'P ',1,100,'ADAMS, ANN',100,'ADAMS, ANN','CLERK1',1012020),"
            "(2020,'CF',4,'P ',1,100,'ADAMS, A.',0,'','CLERK1',1012020),"
            "(2020,'CF',5,'P ',1,300,'CLARK, CAL',0,'','CLERK1',1012020)")));
        QVERIFY(TestDatabase::exec(QStringLiteral(
            "INSERT INTO LEXLIB.MASCIV (MASYER,MASTYP,MASSEQ,MASLTP,MASLIT,MASATR,MASATY,MASUSR,"
            "MASUDT) VALUES (2020,'SC',1,'P ',1,100,'ADAMS, A.','CLERK1',1012020),"
            "(2020,'SC',2,'P ',1,300,'CLARK, CAL','CLERK1',1012020)")));
        QVERIFY(TestDatabase::exec(QStringLiteral(
            "INSERT INTO LEXLIB.ATYDTA (ATYYER,ATYTYP,ATYSEQ,ATYLTP,ATYLIT,ATYRGS,ATYADT) VALUES "
            "(2020,'CF',1,'D ',1,100,20200101),(2020,'CF',2,'D ',1,100,20200102),"
            "(2020,'CF',3,'D ',1,300,20200103)")));
        QVERIFY(TestDatabase::exec(QStringLiteral(
            "INSERT INTO LEXLIB.DFTATYDTA (DFTATYTYP,DFTATYAGN,DFTATYRGS,DFTATYNUM,DFTATYUDT,"
            "DFTATYUSR) VALUES ('CF',0,100,2,1012020,'CLERK1'),('TR',0,300,1,1012020,'CLERK1')")));
        QVERIFY(TestDatabase::exec(QStringLiteral(
            "INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM,LAWACT) VALUES (100,1,'ADAMS, "
            "ANN','Y'),"
            "(100,2,'ADAMS, ANN','Y'),(200,1,'BAKER, BOB','Y'),(201,1,'BAKER, BETTY','Y'),"
            "(300,1,'CLARK, CAL','Y')")));
        QCOMPARE(tables(), storedTables());
    }

    void preview() {
        MessageBox::TestHook hook;
        auto form = open(100);
        QVERIFY(form);
        QCOMPARE(form->windowTitle(),
                 QStringLiteral("PC/TELO - Change Attorney Registration  - 100"));
        VSFlexGrid* grid = form->grd();
        QStringList headers, keys;
        for (int c = 0; c < grid->Cols(); ++c) {
            headers << grid->TextMatrix(0, c) + (grid->ColHidden(c) ? "(hidden)" : "");
            keys << grid->ColKey(c);
        }
        QCOMPARE(headers, (QStringList{"Record(hidden)", "Count", "Old Regis.(hidden)", "Old Name",
                                       "New Name", "New Regis."}));
        QCOMPARE(keys, (QStringList{"RCDTYP", "RCDCNT", "OLDRGS", "OLDNAM", "NEWNAM", "NEWRGS"}));
        // One row per number and stored name: the registry name's three criminal cases (one of
        // them counted again as prosecutor) and two appointments; the other spelling's criminal
        // and civil case.
        QCOMPARE(gridRows(grid),
                 (QStringList{"ATYDTA,MASCRMATY,MASCRMSA|6|100|ADAMS, ANN|||100*ADAMS, ANN",
                              "MASCIVATY,MASCRMATY|2|100|ADAMS, A.|||100*ADAMS, A."}));
        // What was found reads as read-only; the picks do not.
        for (int r = grid->FixedRows(); r < grid->Rows(); ++r)
            for (int c = 0; c < grid->Cols(); ++c)
                QCOMPARE(grid->Cell(VSFlexGrid::CellForeColor, r, c).toUInt(),
                         c >= NewNam ? 0u : ReadOnlyForeColor);
        QVERIFY(hook.shown().isEmpty());
        QVERIFY(grid->isVisible());
        QCOMPARE(QApplication::focusWidget(), grid);
        QCOMPARE(grid->Row(), 1);
        QCOMPARE(grid->Col(), NewNam);
        QVERIFY(!form->cmdSave()->isEnabled());
        QVERIFY(!form->chkDeleteAttorney()->isEnabled());
        QCOMPARE(form->chkDeleteAttorney()->caption(),
                 QStringLiteral("Delete attorney record after re-numbering"));
        // The captions as the window gives them, without access keys.
        QCOMPARE(form->cmdSave()->text(), QStringLiteral("Save"));
        QCOMPARE(form->cmdExit()->text(), QStringLiteral("Exit"));

        // Only the New Name cells open an editor, and only the attorney picker.
        for (int col : {RcdCnt, OldNam, NewRgs}) {
            const QPoint at = grid->cellRect(1, col).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
            type(grid, QStringLiteral("B"));
            QVERIFY2(!grid->isEditing(), qPrintable(QString::number(col)));
            QCOMPARE(grid->TextMatrix(1, col).isEmpty(), col == NewRgs);
        }
        QVERIFY(typeInCell(*form, 1, QStringLiteral("B")));
        QVERIFY(grid->isEditing());
        press(form->cboAttorneys(), Qt::Key_Escape);
        press(form->cboAttorneys(), Qt::Key_Escape);
        QVERIFY(!grid->isEditing());
        QCOMPARE(tables(), storedTables());
    }

    // Nothing refers to the number: the clerk is told and the window closes by itself.
    void nothingToChange() {
        MessageBox::TestHook hook;
        clsAttorney attorney;
        attorney.UpdateRegis(QStringLiteral("CLERK9"), 201);
        QCOMPARE(hook.shown().size(), 1);
        QCOMPARE(hook.shown().at(0).text, QStringLiteral("No record found."));
        QCOMPARE(hook.shown().at(0).title, QStringLiteral("ZANTOAttorney - Search"));
        QCOMPARE(tables(), storedTables());
    }

    // Picking by a typed name prefix; the row's current attorney is preselected when the list
    // opens again; an emptied cell has no attorney.
    void picking() {
        MessageBox::TestHook hook;
        auto form = open(100);
        QVERIFY(form);
        VSFlexGrid* grid = form->grd();
        const int row = rowOf(grid, Ann);
        QVERIFY(row >= 1);

        pick(*form, row, QStringLiteral("BAK"), 2);  // BAKER, BETTY (201), then BAKER, BOB
        QCOMPARE(grid->TextMatrix(row, NewNam), QStringLiteral("BAKER, BOB"));
        QCOMPARE(grid->TextMatrix(row, NewRgs), QStringLiteral("200"));
        QVERIFY(form->cmdSave()->isEnabled());

        ComboBox* picker = typeInCell(*form, row, QStringLiteral("BAKER"));
        QVERIFY(picker && picker->isListVisible());
        QCOMPARE(picker->ListCount(), 2);
        QCOMPARE(picker->ListIndex(), 2);  // BAKER, BOB, the row's attorney
        press(picker, Qt::Key_Up);
        press(picker, Qt::Key_Return);
        QCOMPARE(grid->TextMatrix(row, NewNam), QStringLiteral("BAKER, BETTY"));
        QCOMPARE(grid->TextMatrix(row, NewRgs), QStringLiteral("201"));

        // Typing without choosing keeps the attorney the row had.
        picker = typeInCell(*form, row, QStringLiteral("CLA"));
        QVERIFY(picker);
        press(picker, Qt::Key_Escape);
        press(picker, Qt::Key_Tab);
        QCOMPARE(grid->TextMatrix(row, NewNam), QStringLiteral("BAKER, BETTY"));
        QCOMPARE(grid->TextMatrix(row, NewRgs), QStringLiteral("201"));

        clearCell(*form, row);
        QCOMPARE(grid->TextMatrix(row, NewNam), QString());
        QCOMPARE(grid->TextMatrix(row, NewRgs), QString());
        QVERIFY(hook.shown().isEmpty());
        QCOMPARE(tables(), storedTables());
    }

    // Picks per group (registry name's row, other spelling's row): a prefix chooses its first
    // attorney, "-" clears the cell after a pick.
    void deleteOption_data() {
        QTest::addColumn<QStringList>("picks");
        QTest::addColumn<bool>("available");
        QTest::newRow("one group without a new attorney") << QStringList{"BAKER, BOB", ""} << false;
        QTest::newRow("every group to another attorney")
            << QStringList{"BAKER, BOB", "BAKER, BE"} << true;
        QTest::newRow("the old attorney picked again for one group")
            << QStringList{"BAKER, BOB", "ADAMS"} << false;
        QTest::newRow("a pick cleared again") << QStringList{"BAKER, BOB", "-"} << false;
    }

    void deleteOption() {
        QFETCH(QStringList, picks);
        QFETCH(bool, available);
        MessageBox::TestHook hook;
        auto form = open(100);
        QVERIFY(form);
        VSFlexGrid* grid = form->grd();
        CheckBox* option = form->chkDeleteAttorney();
        const int rows[] = {rowOf(grid, Ann), rowOf(grid, AnnShort)};
        // Every group to another attorney first, with the option ticked; then the picks.
        pick(*form, rows[0], QStringLiteral("BAKER, BOB"));
        pick(*form, rows[1], QStringLiteral("BAKER, BOB"));
        QVERIFY(option->isEnabled());
        option->setValue(true);
        for (int i = 0; i < 2; ++i) {
            if (picks.at(i) == QLatin1String("-") || picks.at(i).isEmpty())
                clearCell(*form, rows[i]);
            else
                pick(*form, rows[i], picks.at(i));
        }
        QCOMPARE(option->isEnabled(), available);
        QCOMPARE(option->isChecked(), available);
        QVERIFY(hook.shown().isEmpty());
    }

    // picks: per group (registry name's row, other spelling's row), a name prefix whose first
    // listed attorney is chosen, or "" for none.
    void apply_data() {
        QTest::addColumn<QStringList>("picks");
        QTest::addColumn<bool>("deleteOld");
        QTest::addColumn<bool>("caseAddedMeanwhile");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("messages");
        const QString stamp = "|CLERK9|" + today();
        QTest::newRow("every group moved, the old attorney deleted")
            << QStringList{"BAKER, BOB", "BAKER, BOB"} << true << false << everyGroupMoved()
            << QStringList{"Attorney record has been deleted.|Done",
                           "Done|Change Attorney "
                           "Registration Number"};
        QTest::newRow("one group moved, the other left as it is")
            << QStringList{"BAKER, BE", ""} << false << false
            << QStringList{"CRM|1|201|BAKER, BETTY|300|CLARK, CAL" + stamp,
                           "CRM|2|201|BAKER, BETTY|0|" + stamp,
                           "CRM|3|201|BAKER, BETTY|201|BAKER, BETTY" + stamp,
                           "CRM|4|100|ADAMS, A.|0||CLERK1|1012020",
                           "CRM|5|300|CLARK, CAL|0||CLERK1|1012020",
                           "CIV|1|100|ADAMS, A.|CLERK1|1012020",
                           "CIV|2|300|CLARK, CAL|CLERK1|1012020",
                           "ATY|1|201",
                           "ATY|2|201",
                           "ATY|3|300",
                           "DFT|CF|201|2",
                           "DFT|TR|300|1",
                           "LAW|100|1|ADAMS, ANN",
                           "LAW|100|2|ADAMS, ANN",
                           "LAW|200|1|BAKER, BOB",
                           "LAW|201|1|BAKER, BETTY",
                           "LAW|300|1|CLARK, CAL"}
            << QStringList{"Done|Change Attorney Registration Number"};
        QTest::newRow("same number, the spelling corrected")
            << QStringList{"", "ADAMS"} << false << false
            << QStringList{"CRM|1|100|ADAMS, ANN|300|CLARK, CAL|CLERK1|1012020",
                           "CRM|2|100|ADAMS, ANN|0||CLERK1|1012020",
                           "CRM|3|100|ADAMS, ANN|100|ADAMS, ANN|CLERK1|1012020",
                           "CRM|4|100|ADAMS, ANN|0|" + stamp,
                           "CRM|5|300|CLARK, CAL|0||CLERK1|1012020",
                           "CIV|1|100|ADAMS, ANN" + stamp,
                           "CIV|2|300|CLARK, CAL|CLERK1|1012020",
                           "ATY|1|100",
                           "ATY|2|100",
                           "ATY|3|300",
                           "DFT|CF|100|2",
                           "DFT|TR|300|1",
                           "LAW|100|1|ADAMS, ANN",
                           "LAW|100|2|ADAMS, ANN",
                           "LAW|200|1|BAKER, BOB",
                           "LAW|201|1|BAKER, BETTY",
                           "LAW|300|1|CLARK, CAL"}
            << QStringList{"Done|Change Attorney Registration Number"};
        QTest::newRow("delete asked but a case was added meanwhile")
            << QStringList{"BAKER, BOB", "BAKER, BOB"} << true << true
            << QStringList{"CRM|1|200|BAKER, BOB|300|CLARK, CAL" + stamp,
                           "CRM|2|200|BAKER, BOB|0|" + stamp,
                           "CRM|3|200|BAKER, BOB|200|BAKER, BOB" + stamp,
                           "CRM|4|200|BAKER, BOB|0|" + stamp,
                           "CRM|5|300|CLARK, CAL|0||CLERK1|1012020",
                           "CRM|6|100|ADAMS, ANNE|0||CLERK2|2022021",
                           "CIV|1|200|BAKER, BOB" + stamp,
                           "CIV|2|300|CLARK, CAL|CLERK1|1012020",
                           "ATY|1|200",
                           "ATY|2|200",
                           "ATY|3|300",
                           "DFT|CF|200|2",
                           "DFT|TR|300|1",
                           "LAW|100|1|ADAMS, ANN",
                           "LAW|100|2|ADAMS, ANN",
                           "LAW|200|1|BAKER, BOB",
                           "LAW|201|1|BAKER, BETTY",
                           "LAW|300|1|CLARK, CAL"}
            << QStringList{"Done|Change Attorney Registration Number"};
    }

    void apply() {
        QFETCH(QStringList, picks);
        QFETCH(bool, deleteOld);
        QFETCH(bool, caseAddedMeanwhile);
        QFETCH(QStringList, after);
        QFETCH(QStringList, messages);
        MessageBox::TestHook hook;
        MailSlot hub;
        hub.setListening(true);
        QSignalSpy heard(&hub, &MailSlot::MessageReceived);
        auto form = open(100);
        QVERIFY(form);
        VSFlexGrid* grid = form->grd();
        const int rows[] = {rowOf(grid, Ann), rowOf(grid, AnnShort)};
        for (int i = 0; i < 2; ++i)
            if (!picks.at(i).isEmpty())
                pick(*form, rows[i], picks.at(i));
        if (deleteOld) {
            QVERIFY(form->chkDeleteAttorney()->isEnabled());
            QTest::mouseClick(form->chkDeleteAttorney()->checkBox(), Qt::LeftButton);
            QVERIFY(form->chkDeleteAttorney()->isChecked());
        }
        if (caseAddedMeanwhile)
            QVERIFY(TestDatabase::exec(QStringLiteral(
                "INSERT INTO LEXLIB.MASCRM (MASYER,MASTYP,MASSEQ,MASLTP,MASLIT,MASATR,MASATY,"
                "MASSAR,MASSA,MASUSR,MASUDT) VALUES (2021,'CF',6,'P ',1,100,'ADAMS, ANNE',0,'',"
                "'CLERK2',2022021)")));

        QTest::mouseClick(form->cmdSave(), Qt::LeftButton);
        QStringList shown;
        for (const MessageBox::Shown& box : hook.shown())
            shown << box.text + '|' + box.title;
        QCOMPARE(shown, messages);
        QVERIFY(!form->isVisible());
        QVERIFY(!form->prgBar()->isVisible());
        QCOMPARE(tables(), after);
        QTRY_COMPARE(heard.count(), 1);
        QCOMPARE(heard.at(0).at(0).toString(), QStringLiteral("SAVE"));
    }

    // Appointments store no name: a group of appointments alone given its own attorney again
    // has nothing to change, and no statement runs for it.
    void appointmentsKeepingTheirNumber() {
        QVERIFY(TestDatabase::exec(
            QStringLiteral("INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM,LAWACT) VALUES "
                           "(400,1,'DAVIS, DOT','Y')")));
        QVERIFY(TestDatabase::exec(QStringLiteral(
            "INSERT INTO LEXLIB.ATYDTA (ATYYER,ATYTYP,ATYSEQ,ATYLTP,ATYLIT,ATYRGS,ATYADT) VALUES "
            "(2020,'CF',4,'D ',1,400,20200104)")));
        const QStringList before = tables();
        MessageBox::TestHook hook;
        auto form = open(400);
        QVERIFY(form);
        QCOMPARE(gridRows(form->grd()), QStringList{"ATYDTA|1|400|DAVIS, DOT|||400*DAVIS, DOT"});
        pick(*form, 1, QStringLiteral("DAV"));
        QCOMPARE(form->grd()->TextMatrix(1, NewRgs), QStringLiteral("400"));
        QVERIFY(form->cmdSave()->isEnabled());
        Database::failStatement(1);  // any statement of the run would fail
        QTest::mouseClick(form->cmdSave(), Qt::LeftButton);
        Database::failStatement(0);
        QCOMPARE(hook.shown().size(), 1);
        QCOMPARE(hook.shown().at(0).text, QStringLiteral("Done"));
        QCOMPARE(tables(), before);
    }

    // The whole run with deletion is ten statements: the registry name's three updates and its
    // default prosecutor move, the other spelling's two and its move (in the order the groups
    // were listed), the reference count, the default prosecutor deletion, the address deletion.
    void failure_data() {
        QTest::addColumn<int>("failing");
        QTest::newRow("the first update") << 1;
        QTest::newRow("an update in the middle") << 5;
        QTest::newRow("the address deletion, last") << 10;
    }

    void failure() {
        QFETCH(int, failing);
        MessageBox::TestHook hook;
        MailSlot hub;
        hub.setListening(true);
        QSignalSpy heard(&hub, &MailSlot::MessageReceived);
        auto form = open(100);
        QVERIFY(form);
        VSFlexGrid* grid = form->grd();
        pick(*form, rowOf(grid, Ann), QStringLiteral("BAKER, BOB"));
        pick(*form, rowOf(grid, AnnShort), QStringLiteral("BAKER, BE"));
        QTest::mouseClick(form->chkDeleteAttorney()->checkBox(), Qt::LeftButton);
        QVERIFY(form->chkDeleteAttorney()->isChecked());

        // While the error is shown the run is still under way: the bar covers Exit.
        QString progress;
        bool barOverExit = false;
        hook.setResponder([&](const MessageBox::Shown&) {
            progress = form->prgBar()->Text();
            barOverExit = form->prgBar()->isVisible() &&
                          form->prgBar()->geometry() == form->cmdExit()->geometry();
            return MessageBox::Answer::Ok;
        });
        Database::failStatement(failing, QStringLiteral("Record locked"));
        QTest::mouseClick(form->cmdSave(), Qt::LeftButton);
        QVERIFY(form->lastSaveFailed());
        QVERIFY(barOverExit);
        QVERIFY2(progress.startsWith(QStringLiteral("Updating ")), qPrintable(progress));
        QCOMPARE(hook.shown().size(), 1);
        QVERIFY2(hook.shown().at(0).text.contains(QStringLiteral("Record locked")),
                 qPrintable(hook.shown().at(0).text));
        QCOMPARE(tables(), storedTables());
        QVERIFY(!form->prgBar()->isVisible());
        // The error closes the window; nothing is announced.
        QTRY_VERIFY(!form->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(heard.count(), 0);
        QCOMPARE(hook.shown().size(), 1);
    }

    // Another program holds the court file's write lock: Save is told once, changes no record
    // and announces nothing, and the window stays with Save to try again; once the lock is gone
    // the second Save applies the change.
    void busyDatabase_data() { addOtherProgramRows(); }

    void busyDatabase() {
        if (currentEngine() != Engine::Sqlite)
            QSKIP("the file-wide write lock is SQLite's");
        QFETCH(bool, ownProcess);
        MessageBox::TestHook hook;
        MailSlot hub;
        hub.setListening(true);
        QSignalSpy heard(&hub, &MailSlot::MessageReceived);
        auto form = open(100);
        QVERIFY(form);
        VSFlexGrid* grid = form->grd();
        pick(*form, rowOf(grid, AnnShort), QStringLiteral("ADAMS"));
        {
            SqliteWriteLock lock(ownProcess);
            QVERIFY(lock.held());
            QTest::mouseClick(form->cmdSave(), Qt::LeftButton);
            QVERIFY(form->lastSaveFailed());
            QCOMPARE(hook.shown().size(), 1);
            QCOMPARE(hook.shown().at(0).title, QStringLiteral("Database Error"));
            QVERIFY2(
                hook.shown().at(0).text.startsWith(QLatin1String("The court database is busy")),
                qPrintable(hook.shown().at(0).text));
            QCOMPARE(tables(), storedTables());
            QTest::qWait(20);  // an unload timer would fire now
            QVERIFY(form->isVisible());
            QVERIFY(form->cmdSave()->isEnabled());
            QVERIFY(!form->prgBar()->isVisible());
            QCOMPARE(heard.count(), 0);
        }
        QTest::mouseClick(form->cmdSave(), Qt::LeftButton);
        QVERIFY(!form->lastSaveFailed());
        QCOMPARE(hook.shown().size(), 2);
        QCOMPARE(hook.shown().at(1).text, QStringLiteral("Done"));
        QVERIFY(!form->isVisible());
        QStringList after = storedTables();
        after[3] = "CRM|4|100|ADAMS, ANN|0||CLERK9|" + today();
        after[5] = "CIV|1|100|ADAMS, ANN|CLERK9|" + today();
        QCOMPARE(tables(), after);
        QTRY_COMPARE(heard.count(), 1);
        QCOMPARE(heard.at(0).at(0).toString(), QStringLiteral("SAVE"));
    }

    // Another clerk's rename holds the lock that renames of case rows queue on, past this
    // session's lock_timeout: the lock is refused as busy, one box, no record changed, and the
    // window stays with Save to try again; once the lock is free the second Save applies it.
    void caseNamesLockHeldByAnotherClerk() {
        if (currentEngine() != Engine::PostgreSql)
            QSKIP("the queue of renames is a server's advisory lock");
        MessageBox::TestHook hook;
        auto form = open(100);
        QVERIFY(form);
        pick(*form, rowOf(form->grd(), AnnShort), QStringLiteral("ADAMS"));
        QVERIFY(
            TestDatabase::exec(QStringLiteral("Select set_config('lock_timeout', '200', false)")));
        const std::unique_ptr<AdminSession> otherClerk = TestDatabase::fixtureSession();
        QVERIFY(otherClerk);
        QVERIFY(otherClerk->exec(QStringLiteral("SELECT pg_advisory_lock(%1, 0)")
                                     .arg(int(Database::SerialLock::CaseNames))));
        QTest::mouseClick(form->cmdSave(), Qt::LeftButton);
        QVERIFY(form->lastSaveFailed());
        QCOMPARE(hook.shown().size(), 1);
        QVERIFY2(hook.shown().at(0).text.startsWith(QLatin1String("The court database is busy")),
                 qPrintable(hook.shown().at(0).text));
        QCOMPARE(tables(), storedTables());
        QTest::qWait(20);  // an unload timer would fire now
        QVERIFY(form->isVisible());
        QVERIFY(form->cmdSave()->isEnabled());
        QVERIFY(otherClerk->exec(QStringLiteral("SELECT pg_advisory_unlock(%1, 0)")
                                     .arg(int(Database::SerialLock::CaseNames))));
        QTest::mouseClick(form->cmdSave(), Qt::LeftButton);
        QVERIFY(!form->lastSaveFailed());
        QCOMPARE(hook.shown().last().text, QStringLiteral("Done"));
        QVERIFY(
            TestDatabase::exec(QStringLiteral("Select set_config('lock_timeout', '0', false)")));
    }

    // The server fails a statement of Save once. A lost connection: one box in the data layer's
    // words, no record changed, nothing announced, no session left inside a transaction, and the
    // window stays with the picks and the delete option; the next Save applies the change. A
    // deadlock or a serialisation failure runs Save again whole: the first one applies the
    // change without a word of it.
    void serverFailsOnce_data() {
        QTest::addColumn<ServerFailsOnce::Failure>("failure");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("event");
        using Failure = ServerFailsOnce::Failure;
        QTest::newRow("the connection is lost at the criminal cases")
            << Failure::SessionEnded << "MASCRM"
            << "UPDATE";
        QTest::newRow("the connection is lost deleting the old addresses")
            << Failure::SessionEnded << "LAWADR"
            << "DELETE";
        QTest::newRow("a deadlock at the civil cases") << Failure::Deadlock << "MASCIV"
                                                       << "UPDATE";
        QTest::newRow("a serialisation failure moving the default prosecutor entries")
            << Failure::SerialisationFailure << "DFTATYDTA"
            << "UPDATE";
    }

    void serverFailsOnce() {
        if (currentEngine() != Engine::PostgreSql)
            QSKIP("a server's session");
        QFETCH(ServerFailsOnce::Failure, failure);
        QFETCH(QString, table);
        QFETCH(QString, event);
        const bool lost = failure == ServerFailsOnce::Failure::SessionEnded;
        MessageBox::TestHook hook;
        MailSlot hub;
        hub.setListening(true);
        QSignalSpy heard(&hub, &MailSlot::MessageReceived);
        auto form = open(100);
        QVERIFY(form);
        VSFlexGrid* grid = form->grd();
        pick(*form, rowOf(grid, Ann), QStringLiteral("BAKER, BOB"));
        pick(*form, rowOf(grid, AnnShort), QStringLiteral("BAKER, BOB"));
        QTest::mouseClick(form->chkDeleteAttorney()->checkBox(), Qt::LeftButton);
        QVERIFY(form->chkDeleteAttorney()->isChecked());
        const QStringList picked = gridRows(grid);
        ServerFailsOnce server(failure, table, event);
        QVERIFY(server.isSet());

        QTest::mouseClick(form->cmdSave(), Qt::LeftButton);
        QVERIFY(server.sprung());
        if (lost) {
            QVERIFY(form->lastSaveFailed());
            QCOMPARE(hook.shown().size(), 1);
            QCOMPARE(hook.shown().at(0).title, QStringLiteral("Database Error"));
            QVERIFY2(hook.shown().at(0).text.startsWith(lostSaveText()),
                     qPrintable(hook.shown().at(0).text));
            QCOMPARE(tables(), storedTables());
            QCOMPARE(sessionsIdleInTransaction(), 0);
            QTest::qWait(20);  // an unload timer would fire now
            QVERIFY(form->isVisible());
            QVERIFY(form->cmdSave()->isEnabled());
            QVERIFY(!form->prgBar()->isVisible());
            QCOMPARE(gridRows(grid), picked);
            QVERIFY(form->chkDeleteAttorney()->isChecked());
            QCoreApplication::processEvents();
            QCOMPARE(heard.count(), 0);
            hook.takeShown();
            QTest::mouseClick(form->cmdSave(), Qt::LeftButton);
        }
        QVERIFY(!form->lastSaveFailed());
        QStringList shown;
        for (const MessageBox::Shown& box : hook.shown())
            shown << box.text + '|' + box.title;
        QCOMPARE(shown, (QStringList{"Attorney record has been deleted.|Done",
                                     "Done|Change Attorney Registration Number"}));
        QVERIFY(!form->isVisible());
        QCOMPARE(tables(), everyGroupMoved());
        QTRY_COMPARE(heard.count(), 1);
        QCOMPARE(sessionsIdleInTransaction(), 0);
    }
};

ZANTO_DATABASE_WIDGET_TEST_MAIN(RegistrationChangeTest)
#include "tst_registrationchange.moc"
