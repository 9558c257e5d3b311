// The shared grid routines: suite-wide colours from the settings, the common style, the
// read-only convention, Boolean cells, moving to a cell to report a problem, bulk loading and
// the pop-up menu at the current cell.

#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/settings/SettingsKeys.h"
#include "ui/forms/MessageBox.h"
#include "ui/grid/GridColors.h"
#include "ui/grid/GridFunctions.h"
#include "ui/grid/VSFlexGrid.h"

using namespace zanto;
using ColorMap = QMap<QString, QString>;

namespace {

// The suite-wide colours as a user's settings hold them (nothing else in the section).
void storeGridColors(const ColorMap& values) {
    // Clearing first makes each case start from exactly the given keys. An empty map therefore
    // means that no colour is stored at all, which is the case that selects the built-in colours.
    QSettings settings = settings::suiteSettings();
    settings.clear();
    for (auto it = values.begin(); it != values.end(); ++it)
        settings.setValue(QStringLiteral("GridColors/") + it.key(), it.value());
    // Writes the values out now, before the code under test opens the settings for itself.
    settings.sync();
}

// Grid colours keep red in the lowest byte and blue in the third, the reverse of the usual RGB
// notation. For example 0xC2BFA5 gives red 0xA5 = 165, green 0xBF = 191 and blue 0xC2 = 194.
QColor fromBgr(quint32 c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// A window with a grid of a header row, a fixed column and the given columns.
struct GridWindow {
    // Owns the grid as its parent widget, so the grid is deleted with the form and the plain
    // pointer below needs no delete.
    QWidget form;
    VSFlexGrid* grid;
    // Rows() ends up as dataRows + 1 because of the header row: GridWindow(4, 3) has rows 0 to 3,
    // with data in rows 1 to 3 and columns 1 to 3.
    explicit GridWindow(int cols, int dataRows = 0) {
        form.setObjectName(QStringLiteral("frmTest"));
        grid = new VSFlexGrid(&form);
        grid->setObjectName(QStringLiteral("grd"));
        grid->setCols(cols);
        for (int r = 0; r < dataRows; ++r) {
            // The first item is the fixed column and stays empty. With four columns the first data
            // row becomes an empty cell, then r1c1, r1c2 and r1c3, joined by tabs.
            QStringList cells{QString()};
            for (int c = 1; c < cols; ++c)
                cells << QStringLiteral("r%1c%2").arg(r + 1).arg(c);
            grid->AddItem(cells.join(QLatin1Char('\t')));
        }
        grid->setGeometry(10, 10, 400, 200);
        form.resize(420, 220);
    }
    // Tests that look at focus, editing, painting or screen positions must call this first, since
    // a widget only gets focus in an active window and is only laid out for real once shown. Tests
    // of plain cell properties can do without it.
    void show() {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QApplication::processEvents();
    }
};

}  // namespace

// Runs the shared grid routines on small throw-away grids. The grid colours are state of the whole
// program, not of one grid: they outlive each test, so a test that depends on them stores its
// settings and calls SetGridDefaultColors before it checks anything. The settings themselves live
// in a temporary folder for the whole run.
class GridFunctionsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_settingsDir;

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_settingsDir.isValid());
        // Both formats are redirected, so the tests do not depend on which one suiteSettings uses.
        // This has to happen before the first QSettings object is made, as setPath does not affect
        // existing ones, and storeGridColors clears whatever it opens.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    }

    // Runs after each test and each data row. It catches an hourglass left behind, and for the
    // load test that ends with a filled grid it is the only check that EndGridLoad took the
    // hourglass away.
    void cleanup() { QVERIFY(!QApplication::overrideCursor()); }

    void defaultColorsFromSettings_data() {
        QTest::addColumn<ColorMap>("stored");
        QTest::addColumn<quint32>("back");
        QTest::addColumn<quint32>("alternate");
        QTest::addColumn<quint32>("level0");
        QTest::addColumn<quint32>("level7");
        QTest::newRow("no settings: built-in colours")
            << ColorMap{} << 12763045u << 14015705u << 11908751u << 15794175u;
        // GridBackColor acts as the switch for the whole set: once it reads as a number other than
        // 0, every other colour comes from the settings as well, and a missing one reads 0 instead
        // of its built-in value.
        QTest::newRow("only GridBackColor stored: the others become 0")
            << ColorMap{{"GridBackColor", "16777215"}} << 16777215u << 0u << 0u << 0u;
        // The keys count levels from 1 and GridLevelColors counts from 0, so GridLevel1BackColor
        // is read back as level 0 and GridLevel8BackColor as level 7.
        QTest::newRow("every colour stored") << ColorMap{{"GridBackColor", "1"},
                                                         {"GridBackColorAlternate", "2"},
                                                         {"GridLevel1BackColor", "3"},
                                                         {"GridLevel8BackColor", "10"}}
                                             << 1u << 2u << 3u << 10u;
        QTest::newRow("GridBackColor 0 selects the built-in colours")
            << ColorMap{{"GridBackColor", "0"}, {"GridBackColorAlternate", "5"}} << 12763045u
            << 14015705u << 11908751u << 15794175u;
        // Text that is no number reads as 0, so "white" ends in the same case as a stored 0. The
        // stored alternate colour 5 in the row above is ignored for the same reason.
        QTest::newRow("non-numeric GridBackColor selects the built-in colours")
            << ColorMap{{"GridBackColor", "white"}} << 12763045u << 14015705u << 11908751u
            << 15794175u;
        QTest::newRow("non-numeric alternate colour reads 0")
            << ColorMap{{"GridBackColor", "255"}, {"GridBackColorAlternate", "blue"}} << 255u << 0u
            << 0u << 0u;
    }

    void defaultColorsFromSettings() {
        QFETCH(ColorMap, stored);
        QFETCH(quint32, back);
        QFETCH(quint32, alternate);
        QFETCH(quint32, level0);
        QFETCH(quint32, level7);
        storeGridColors(stored);
        GridWindow w(4, 3);
        // The header colour and the two text colours are set to values the checks can tell apart:
        // the grid lines must take over the first, and both text colours must go from 255 back to
        // 0.
        w.grid->setBackColorFixed(0x00C0C0C0);
        w.grid->setForeColor(255);
        w.grid->setForeColorFixed(255);
        SetGridDefaultColors(w.grid, false);
        QCOMPARE(GridBackColor(), back);
        QCOMPARE(GridBackColorAlternate(), alternate);
        QCOMPARE(GridLevelColors(0), level0);
        QCOMPARE(GridLevelColors(7), level7);
        QCOMPARE(w.grid->BackColor(), back);
        QCOMPARE(w.grid->BackColorAlternate(), alternate);
        QCOMPARE(w.grid->GridColor(), 0x00C0C0C0u);  // grid lines in the header colour
        QCOMPARE(w.grid->ForeColor(), 0u);
        QCOMPARE(w.grid->ForeColorFixed(), 0u);
        // The whole header row becomes bold, its fixed column included, while data cells keep the
        // normal weight.
        for (int c = 0; c < w.grid->Cols(); ++c)
            QVERIFY(w.grid->Cell(VSFlexGrid::CellFontBold, 0, c).toBool());
        QVERIFY(!w.grid->Cell(VSFlexGrid::CellFontBold, 1, 1).toBool());
        QCOMPARE(w.grid->Rows(), 4);  // rows kept without clearRows
    }

    void builtInColoursLeaveTheNinthLevelAlone() {
        storeGridColors({{"GridBackColor", "1"}, {"GridLevel9BackColor", "4660"}});
        // Without a grid the call only reloads the shared colours from the settings.
        SetGridDefaultColors(nullptr, false);
        QCOMPARE(GridLevelColors(8), 4660u);
        storeGridColors({});
        SetGridDefaultColors(nullptr, false);
        QCOMPARE(GridLevelColors(0), 11908751u);
        // The built-in set has no value for index 8, so 4660 from the earlier settings survives
        // the second load while index 0 changes to its built-in colour. An index past the last
        // level, here 9, reads as white, 16777215.
        QCOMPARE(GridLevelColors(8), 4660u);
        QCOMPARE(GridLevelColors(9), 16777215u);
    }

    void dataRowsArePaintedInAlternatingColours() {
        storeGridColors({});
        GridWindow w(4, 2);
        SetGridDefaultColors(w.grid, false);
        w.show();
        // Grabs the viewport, not the grid, because cellRect gives positions in viewport
        // coordinates.
        const QImage image = w.grid->viewport()->grab().toImage();
        // Column 2 lies outside the current cell, so no selection colour.
        const QPoint first = w.grid->cellRect(1, 2).topLeft() + QPoint(2, 2);
        // Two pixels in from the corner keeps the sample off the grid lines at the cell's border.
        const QPoint second = w.grid->cellRect(2, 2).topLeft() + QPoint(2, 2);
        QCOMPARE(image.pixelColor(first), fromBgr(12763045));   // 0xC2BFA5: R A5, G BF, B C2
        QCOMPARE(image.pixelColor(second), fromBgr(14015705));  // 0xD5DCD9
    }

    void outlineGridKeepsItsBackColours() {
        storeGridColors({});
        GridWindow w(4, 2);
        // The outline bar is what makes the difference: such a grid is coloured row by row
        // according to level, so its two back colours must stay as set. Text and grid line colours
        // are still reset.
        w.grid->setOutlineBar(1);
        w.grid->setBackColor(0x123456);
        w.grid->setBackColorAlternate(0x654321);
        w.grid->setForeColor(255);
        SetGridDefaultColors(w.grid, true);
        QCOMPARE(w.grid->BackColor(), 0x123456u);
        QCOMPARE(w.grid->BackColorAlternate(), 0x654321u);
        QCOMPARE(w.grid->ForeColor(), 0u);
        QCOMPARE(w.grid->GridColor(), w.grid->BackColorFixed());
        // The second argument was true this time, so the two data rows are gone and only the
        // header row is left.
        QCOMPARE(w.grid->Rows(), w.grid->FixedRows());
    }

    void styleByEditable_data() {
        QTest::addColumn<int>("editable");
        QTest::addColumn<int>("focusRect");
        QTest::newRow("read-only grid: no focus rectangle") << 0 << 0;
        QTest::newRow("keyboard editing: heavy") << 1 << 2;
        QTest::newRow("keyboard and mouse editing: heavy") << 2 << 2;
    }

    void styleByEditable() {
        QFETCH(int, editable);
        QFETCH(int, focusRect);
        GridWindow w(3, 2);
        w.grid->setEditable(editable);
        // 1 is a value that neither outcome expects, so a routine that left the property alone
        // would fail in every row.
        w.grid->setFocusRect(1);
        SetGridStyle(w.grid, true);
        QCOMPARE(w.grid->FocusRect(), focusRect);
        QVERIFY(w.grid->ScrollTrack());
        QVERIFY(w.grid->verticalScrollBar()->hasTracking());
        QCOMPARE(w.grid->Rows(), 1);
    }

    void readOnlyConvention_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("editable");
        QTest::newRow("plain cell") << "" << true;
        // 8388608 is 0x800000, blue at half strength, and only this exact text colour marks a cell
        // as read-only. Full blue, 16711680 or 0xFF0000, does not, and neither does 0x800000 used
        // as the back colour.
        QTest::newRow("dark-blue text") << "fore 8388608" << false;
        QTest::newRow("grey back colour") << "back 10855845" << false;
        QTest::newRow("link-blue text") << "fore 16711680" << true;
        QTest::newRow("dark-blue back colour") << "back 8388608" << true;
        QTest::newRow("hidden row") << "hide row" << false;
        QTest::newRow("hidden column") << "hide col" << false;
        // A row of height 0 counts as hidden although it was never marked so; a height of 1 is
        // already enough to make its cells editable.
        QTest::newRow("row of height 0") << "height 0" << false;
        QTest::newRow("row one twip high") << "height 1" << true;
    }

    void readOnlyConvention() {
        QFETCH(QString, setup);
        QFETCH(bool, editable);
        GridWindow w(4, 2);
        VSFlexGrid* grid = w.grid;
        // The case is coded as an action and a value: "back 10855845" paints cell 2, 2 with
        // 0xA5A5A5. An empty setup still splits into one empty word, so words[0] exists and no
        // branch applies. The two hide cases compare the whole text, as their second word is no
        // number.
        const QStringList words = setup.split(QLatin1Char(' '));
        if (words[0] == QLatin1String("fore"))
            grid->setCell(VSFlexGrid::CellForeColor, 2, 2, words[1].toUInt());
        else if (words[0] == QLatin1String("back"))
            grid->setCell(VSFlexGrid::CellBackColor, 2, 2, words[1].toUInt());
        else if (setup == QLatin1String("hide row"))
            grid->setRowHidden(2, true);
        else if (setup == QLatin1String("hide col"))
            grid->setColHidden(2, true);
        else if (words[0] == QLatin1String("height"))
            grid->setRowHeight(2, words[1].toInt());
        QCOMPARE(CanEditCell(grid, 2, 2), editable);
        QVERIFY(CanEditCell(grid, 1, 1));  // other cells are untouched
        bool cancel = false;
        CancelIfReadOnly(grid, 2, 2, cancel);
        QCOMPARE(cancel, !editable);
        // CancelIfReadOnly may set the flag but must not clear it, because another BeforeEdit
        // handler may have refused the edit already. Starting from true on an editable cell shows
        // that.
        cancel = true;
        CancelIfReadOnly(grid, 2, 2, cancel);
        QVERIFY(cancel);  // never taken back
    }

    void clearBooleanCellsUnticksTheRowsCheckBoxes() {
        GridWindow w(5, 2);
        VSFlexGrid* grid = w.grid;
        // Column 0 is Boolean too, but fixed. It makes sure the routine leaves fixed columns out
        // by position and not by data type.
        for (int c : {0, 2, 4})
            grid->setColDataType(c, VSFlexGrid::DataTypeBoolean);
        for (int r = 1; r <= 2; ++r) {
            for (int c = 0; c < 5; ++c)
                grid->setTextMatrix(r, c, QStringLiteral("True"));
        }
        ClearBooleanCells(grid, 1);
        QCOMPARE(grid->TextMatrix(1, 0), QStringLiteral("True"));  // fixed column
        QCOMPARE(grid->TextMatrix(1, 1), QStringLiteral("True"));  // text column
        QCOMPARE(grid->TextMatrix(1, 2), QStringLiteral("False"));
        QCOMPARE(grid->TextMatrix(1, 4), QStringLiteral("False"));
        // The cleared cell must also count as 0 when read as a number, not only show the text
        // False.
        QCOMPARE(grid->ValueMatrix(1, 4), 0.0);
        QCOMPARE(grid->TextMatrix(2, 2), QStringLiteral("True"));  // other rows untouched
    }

    void goToCell_data() {
        QTest::addColumn<int>("editable");
        QTest::addColumn<int>("col");
        QTest::addColumn<bool>("darkBlue");
        QTest::addColumn<bool>("hiddenRow");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<bool>("edits");
        QTest::newRow("editable text cell is edited after the message")
            << 2 << 2 << false << false << "Invalid attorney name." << true;
        QTest::newRow("Boolean column is selected but not edited")
            << 2 << 3 << false << false << "Invalid registration number." << false;
        QTest::newRow("dark-blue cell is never edited")
            << 2 << 2 << true << false << "Invalid attorney name." << false;
        // Level 1 allows editing by keyboard only, and GoToCell opens the editor only at level 2.
        // The cell is still selected and the message still shown.
        QTest::newRow("keyboard-only grid is not edited")
            << 1 << 2 << false << false << "Invalid attorney name." << false;
        QTest::newRow("hidden row is shown and edited")
            << 2 << 1 << false << true << "Invalid registration number." << true;
        // A hidden row is shown only if its cell could then be edited. The current cell moves to
        // the row all the same, so Row() is 3 while the row remains hidden.
        QTest::newRow("hidden dark-blue row stays hidden")
            << 2 << 1 << true << true << "Invalid registration number." << false;
        QTest::newRow("empty prompt shows no box") << 2 << 2 << false << false << "" << true;
    }

    void goToCell() {
        QFETCH(int, editable);
        QFETCH(int, col);
        QFETCH(bool, darkBlue);
        QFETCH(bool, hiddenRow);
        QFETCH(QString, prompt);
        QFETCH(bool, edits);
        GridWindow w(4, 3);
        VSFlexGrid* grid = w.grid;
        grid->setColDataType(3, VSFlexGrid::DataTypeBoolean);
        grid->setEditable(editable);
        // Paints columns 1 to 3 of row 3, so the target cell is read-only whichever column the
        // case picks.
        if (darkBlue)
            grid->setCell(VSFlexGrid::CellForeColor, 3, 1, 3, 3, ReadOnlyForeColor);
        grid->setRowHidden(3, hiddenRow);
        w.show();
        MessageBox::TestHook hook;
        bool editingDuringBox = false;
        // Looks at the grid while the box is up. The message has to come before the editor opens;
        // an editor opened first would lose the focus to the box.
        hook.setResponder([&](const MessageBox::Shown&) {
            editingDuringBox = grid->isEditing();
            return MessageBox::Answer::Ok;
        });

        GoToCell(grid, 3, col, prompt, QStringLiteral("Error"));
        QCOMPARE(grid->Row(), 3);
        QCOMPARE(grid->Col(), col);
        QCOMPARE(grid->RowSel(), 3);
        QCOMPARE(grid->ColSel(), col);
        // An open editor may hold the focus in place of the grid, so either state counts.
        QVERIFY(grid->hasFocus() || grid->isEditing());
        if (prompt.isEmpty()) {
            QVERIFY(hook.shown().isEmpty());
        } else {
            QCOMPARE(hook.shown().size(), 1);
            const MessageBox::Shown& box = hook.shown().first();
            QCOMPARE(box.text, prompt);
            QCOMPARE(box.title, QStringLiteral("Error"));
            QCOMPARE(box.buttons, MessageBox::Buttons::OkOnly);
            QCOMPARE(box.icon, MessageBox::Icon::None);
            QVERIFY(!editingDuringBox);
        }
        QCOMPARE(grid->isEditing(), edits);
        QCOMPARE(grid->RowHidden(3), hiddenRow && darkBlue);
    }

    void goToCellEditsThroughBeforeEdit() {
        GridWindow w(4, 2);
        w.grid->setEditable(2);
        w.show();
        // GoToCell has to start editing by the way that raises BeforeEdit, so that a window's own
        // handler can refuse. Cell 2, 2 is grey and is refused here; cell 2, 1 in the same row is
        // plain and opens.
        connect(w.grid, &VSFlexGrid::BeforeEdit, [&](int row, int col, bool& cancel) {
            CancelIfReadOnly(w.grid, row, col, cancel);
        });
        w.grid->setCell(VSFlexGrid::CellBackColor, 2, 2, ReadOnlyBackColor);
        GoToCell(w.grid, 2, 2, QString(), QString());
        QVERIFY(!w.grid->isEditing());
        GoToCell(w.grid, 2, 1, QString(), QString());
        QVERIFY(w.grid->isEditing());
    }

    void beginGridLoadHidesClearsAndShowsTheHourglass() {
        GridWindow w(4, 5);
        // Moves the window away from the screen's origin, so that the pointer check below cannot
        // pass by mixing up window and screen coordinates.
        w.form.move(100, 80);
        w.show();
        BeginGridLoad(&w.form, w.grid, true, true, true);
        QCOMPARE(w.grid->Rows(), w.grid->FixedRows());
        QVERIFY(w.grid->isHidden());
        QCOMPARE(w.grid->Redraw(), 0);
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // The pointer goes to the middle of the window with its frame and title bar, hence
        // frameGeometry and not geometry.
        const QRect frame = w.form.frameGeometry();
        QCOMPARE(QCursor::pos(),
                 QPoint(frame.left() + frame.width() / 2, frame.top() + frame.height() / 2));
        // One row is enough to make the load count as not empty, so EndGridLoad shows the grid
        // again and gives it the focus. With no row it would stay hidden, as the next test checks.
        w.grid->AddItem(QStringLiteral("\ta\tb\tc"));
        EndGridLoad(&w.form, w.grid, true, false, true);
        QCOMPARE(w.grid->Redraw(), 1);
        QVERIFY(!w.grid->isHidden());
        QVERIFY(w.grid->hasFocus());
    }

    void endGridLoadOnAnEmptyHiddenGrid_data() {
        QTest::addColumn<bool>("reportEmpty");
        QTest::newRow("reports no record") << true;
        QTest::newRow("silent when not asked") << false;
    }

    void endGridLoadOnAnEmptyHiddenGrid() {
        QFETCH(bool, reportEmpty);
        GridWindow w(4, 3);
        w.show();
        MessageBox::TestHook hook;
        BeginGridLoad(&w.form, w.grid, true, true, false);
        EndGridLoad(&w.form, w.grid, reportEmpty, true, true);
        // An empty grid stays hidden, but painting is switched on again and the hourglass removed
        // all the same, whether or not the empty result is reported.
        QVERIFY(w.grid->isHidden());
        QCOMPARE(w.grid->Redraw(), 1);
        QVERIFY(!QApplication::overrideCursor());
        if (!reportEmpty) {
            QVERIFY(hook.shown().isEmpty());
            return;
        }
        QCOMPARE(hook.shown().size(), 1);
        const MessageBox::Shown& box = hook.shown().first();
        QCOMPARE(box.text, QStringLiteral("No record found."));
        QCOMPARE(box.title, QStringLiteral("ZANTOAttorney - Search"));
        QCOMPARE(box.buttons, MessageBox::Buttons::OkOnly);
        QCOMPARE(box.icon, MessageBox::Icon::None);
    }

    void endGridLoadMarksTheDataCellsReadOnly() {
        GridWindow w(4);
        w.show();
        BeginGridLoad(&w.form, w.grid, false, true, false);
        w.grid->AddItem(QStringLiteral("\t1\tMASCRMATY\tSMITH"));
        w.grid->AddItem(QStringLiteral("\t2\tATYDTA\tDOE"));
        EndGridLoad(&w.form, w.grid, true, true, false);
        for (int r = 0; r < w.grid->Rows(); ++r) {
            for (int c = 0; c < w.grid->Cols(); ++c) {
                // Only cells outside the header row and the fixed column are marked; the others
                // keep text colour 0. For the two rows added here that is rows 1 and 2, columns 1
                // to 3.
                const bool data = r >= 1 && c >= 1;
                QCOMPARE(w.grid->Cell(VSFlexGrid::CellForeColor, r, c).toUInt(),
                         data ? ReadOnlyForeColor : 0u);
            }
        }
        QVERIFY(!CanEditCell(w.grid, 2, 3));
    }

    void popupMenuAtCell_data() {
        QTest::addColumn<bool>("nearRightEdge");
        QTest::newRow("below and right of the cell") << false;
        QTest::newRow("cell beyond the right edge: menu at the client area's edge") << true;
    }

    void popupMenuAtCell() {
        QFETCH(bool, nearRightEdge);
        // Twelve data rows are more than the grid's height can hold, which brings up the vertical
        // scroll bar that the right-edge case measures against.
        GridWindow w(4, 12);
        VSFlexGrid* grid = w.grid;
        grid->setColWidth(3, nearRightEdge ? 9000 : 900);
        w.show();
        QVERIFY(grid->verticalScrollBar()->isVisible());
        grid->Select(2, 3);
        QMenu menu;
        menu.addAction(QStringLiteral("&Edit"));
        QPoint shownAt;
        // PopupMenuAtCell does not return until the menu closes, so the position has to be read
        // from inside the menu's own event loop. The timer is started beforehand, fires there,
        // notes the position and closes the menu.
        QTimer::singleShot(0, &menu, [&] {
            shownAt = menu.pos();
            menu.close();
        });
        PopupMenuAtCell(&w.form, &menu, grid);
        QWidget* client = grid->viewport();
        const QRect cell = grid->cellRect(2, 3);
        // Width and height are added to the top left corner because QRect::bottomRight lies one
        // pixel short. A cell at x 100 with width 60 ends at 160 here, where bottomRight would
        // give 159.
        const QPoint cellCorner =
            client->mapToGlobal(cell.topLeft() + QPoint(cell.width(), cell.height()));
        const int clientRight = client->mapToGlobal(QPoint(client->width(), 0)).x();
        QCOMPARE(shownAt.y(), cellCorner.y());
        if (nearRightEdge) {
            QVERIFY(cellCorner.x() > clientRight);
            // Only the horizontal position is held back, to the edge of the client area next to
            // the scroll bar; the menu still opens at the bottom of the cell.
            QCOMPARE(shownAt.x(), clientRight);
            QVERIFY(shownAt.x() <= grid->verticalScrollBar()->mapToGlobal(QPoint(0, 0)).x());
        } else {
            QCOMPARE(shownAt.x(), cellCorner.x());
        }
    }

    void popupMenuAtCellDoesNothingOnAHeaderRow() {
        GridWindow w(4, 2);
        w.show();
        QMenu menu;
        menu.addAction(QStringLiteral("&Edit"));
        QSignalSpy shown(&menu, &QMenu::aboutToShow);
        w.grid->setRow(0);
        PopupMenuAtCell(&w.form, &menu, w.grid);
        // With the header as the only row there is no data cell to open the menu at, which must be
        // handled like a current cell in the header.
        w.grid->setRows(1);
        PopupMenuAtCell(&w.form, &menu, w.grid);
        QCOMPARE(shown.count(), 0);
    }

    void addOutlineRowColoursByLevel() {
        storeGridColors({});
        // Reloads the built-in colours, as earlier tests leave their own behind. Index 8 is not
        // among those restored, and the levels used here, 0, 1 and 9, avoid it.
        SetGridDefaultColors(nullptr, false);
        GridWindow withBar(4);
        withBar.grid->setOutlineBar(1);
        VSFlexGrid* grid = withBar.grid;
        AddOutlineRow(grid, QStringLiteral("Traffic\tTR"), grid->Rows(), 0, true);
        AddOutlineRow(grid, QStringLiteral("All Agencies\tTR\t0"), grid->Rows(), 1, false);
        AddOutlineRow(grid, QStringLiteral("Deep\tTR"), grid->Rows(), 9, false);
        QPixmap picture(8, 8);
        picture.fill(Qt::red);
        // Inserted at row 1, this row pushes the other three down. The order is then DUI in row 1,
        // Traffic in 2, All Agencies in 3 and Deep in 4, and the checks below use these numbers.
        AddOutlineRow(grid, QStringLiteral("DUI\tDU"), 1, 0, true, picture);
        QCOMPARE(grid->Rows(), 5);
        QCOMPARE(grid->TextMatrix(1, 1), QStringLiteral("DU"));
        QCOMPARE(grid->TextMatrix(2, 0), QStringLiteral("Traffic"));
        QCOMPARE(grid->TextMatrix(3, 2), QStringLiteral("0"));
        QCOMPARE(grid->RowOutlineLevel(3), 1);
        QVERIFY(grid->IsSubtotal(2));
        QVERIFY(!grid->IsSubtotal(3));
        QVERIFY(!grid->Cell(VSFlexGrid::CellPicture, 1, 0).value<QPixmap>().isNull());
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(grid->Cell(VSFlexGrid::CellBackColor, 2, c).toUInt(), 11908751u);
            QCOMPARE(grid->Cell(VSFlexGrid::CellBackColor, 3, c).toUInt(), 12893856u);
            // Level 9 lies past the last stored level and so gets white.
            QCOMPARE(grid->Cell(VSFlexGrid::CellBackColor, 4, c).toUInt(), 16777215u);
        }
        GridWindow withoutBar(4);
        AddOutlineRow(withoutBar.grid, QStringLiteral("Traffic\tTR"), 1, 1, false);
        // Without an outline bar column 0 is an ordinary fixed column and keeps no colour of its
        // own, while with the bar it holds the row's text and is painted like the rest.
        QCOMPARE(withoutBar.grid->Cell(VSFlexGrid::CellBackColor, 1, 0).toUInt(), 0u);
        QCOMPARE(withoutBar.grid->Cell(VSFlexGrid::CellBackColor, 1, 3).toUInt(), 12893856u);
    }
};

int main(int argc, char** argv) {
    // Has to come before QApplication, which picks its platform plugin as it is constructed.
    // Setting the variable outside lets the tests run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    GridFunctionsTest tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_gridfunctions.moc"
