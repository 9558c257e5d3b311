// The grid as the windows use it: rows added from TAB-separated text, column keys, sorting by
// the current column, row data and FindRow, outline levels, cell blocks, clicks, keys and
// editing (its own editor and a lookup control laid over the cell).

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "ui/grid/VSFlexGrid.h"

using namespace zanto;

namespace {

// A grid with a header row, a fixed column and keyed columns, shown in a window.
struct ShownGrid {
    // The window is the grid's parent and so owns it, so the raw pointer stays good as long as
    // this object lives and must not be deleted by a test.
    QWidget window;
    VSFlexGrid* grid;
    // Gives each key a column and also writes it into row 0 as the header text. The columns must
    // exist before keys are set on them, and an empty key, as the tests pass for column 0, simply
    // leaves a blank header.
    explicit ShownGrid(const QStringList& keys) {
        grid = new VSFlexGrid(&window);
        grid->setObjectName(QStringLiteral("grd"));
        grid->setCols(int(keys.size()));
        for (int c = 0; c < keys.size(); ++c) {
            grid->setColKey(c, keys[c]);
            grid->setTextMatrix(0, c, keys[c]);
        }
        grid->setGeometry(0, 0, 500, 300);
        window.resize(520, 320);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Key events and focus checks need an active window with the focus on the grid. The events
        // still waiting are then worked off, so that tests start from a settled layout.
        window.activateWindow();
        grid->setFocus();
        QApplication::processEvents();
    }
    // The point is in pixels within the grid's viewport, so clicks aimed with it have to be sent
    // to viewport() and not to the grid.
    QPoint centreOf(int row, int col) const { return grid->cellRect(row, col).center(); }
};

// Reads one column from top to bottom, starting below the fixed rows, so the header never appears
// in the list and the result can be compared with the expected data cells alone.
QStringList column(const VSFlexGrid& grid, int col) {
    QStringList texts;
    for (int r = grid.FixedRows(); r < grid.Rows(); ++r)
        texts << grid.TextMatrix(r, col);
    return texts;
}

}  // namespace

// Every test builds its own grid, so none depends on what another left behind. Tests of pure data
// use a bare VSFlexGrid, while those that need the mouse, the keyboard or cell rectangles use
// ShownGrid. A slot ending in _data fills the table for the slot of the same name, which then runs
// once for each row of it.
class VSFlexGridTest : public QObject {
    Q_OBJECT

private slots:
    // Follows the rows as they shift: Smith is added as row 1, Jones goes in at position 1 and
    // pushes Smith to row 2, and the third item is appended as row 3. With the header that makes
    // four rows.
    void addItemSplitsTabsFromColumnZeroAtPosition() {
        VSFlexGrid grid;
        grid.setCols(4);
        grid.AddItem(QStringLiteral("\tSmith\t12"));
        grid.AddItem(QStringLiteral("\tJones"), 1);
        grid.AddItem(QStringLiteral("a\tb\tc\td\textra piece"));
        QCOMPARE(grid.Rows(), 4);
        QCOMPARE(grid.TextMatrix(1, 1), QStringLiteral("Jones"));
        // Text with fewer pieces than columns leaves the remaining cells empty. Here "\tJones" has
        // only two pieces for four columns.
        QCOMPARE(grid.TextMatrix(1, 2), QString());
        QCOMPARE(grid.TextMatrix(2, 0), QString());
        QCOMPARE(grid.TextMatrix(2, 1), QStringLiteral("Smith"));
        QCOMPARE(grid.TextMatrix(2, 2), QStringLiteral("12"));
        // The text has five pieces for four columns; the surplus one must not disturb the last
        // column, which keeps the fourth piece.
        QCOMPARE(grid.TextMatrix(3, 3), QStringLiteral("d"));
        // The first data row becomes the current one once there is one.
        QCOMPARE(grid.Row(), 1);
        // Removing row 1 takes Jones out, and Smith moves up from row 2 to row 1.
        grid.RemoveItem(1);
        QCOMPARE(grid.TextMatrix(1, 1), QStringLiteral("Smith"));
        // Cutting the rows down to the fixed ones drops all data rows. There is then no current
        // row, which is reported as -1 and not as the header row.
        grid.setRows(grid.FixedRows());
        QCOMPARE(grid.Row(), -1);
        // A column chosen while there are no data rows is kept for the rows to come.
        grid.setCol(3);
        QCOMPARE(grid.Row(), -1);
        grid.AddItem(QStringLiteral("\tDoe"));
        QCOMPARE(grid.Row(), 1);
        QCOMPARE(grid.Col(), 3);
    }

    void columnKeysFindTheirColumn() {
        VSFlexGrid grid;
        // Thirteen columns make 12 the last valid index, so the second key tests the far edge of
        // the grid.
        grid.setCols(13);
        grid.setColKey(3, QStringLiteral("LAWNAM"));
        grid.setColKey(12, QStringLiteral("LAWEML"));
        QCOMPARE(grid.ColIndex(QStringLiteral("LAWNAM")), 3);
        QCOMPARE(grid.ColIndex(QStringLiteral("LAWEML")), 12);
        // A key that no column carries gives -1, so callers can tell it from column 0.
        QCOMPARE(grid.ColIndex(QStringLiteral("LAWFAX")), -1);
    }

    // The order codes used here are 1 for generic ascending, 2 for generic descending and 7 for
    // case-sensitive text ascending.
    void sortByCurrentColumn_data() {
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QStringList>("sorted");
        const QStringList names{"smith", "Adams", "jones", "Baker"};
        QTest::newRow("generic ascending ignores case")
            << 1 << names << QStringList{"Adams", "Baker", "jones", "smith"};
        QTest::newRow("generic descending")
            << 2 << names << QStringList{"smith", "jones", "Baker", "Adams"};
        // Compared as text, "1,000" would come before "10" and "9" would come last. The expected
        // order needs the cells read as numbers, with the comma taken as a group separator: 9, 10,
        // 100, 1000.
        QTest::newRow("generic ascending puts numbers in numeric order")
            << 1 << QStringList{"10", "9", "100", "1,000"}
            << QStringList{"9", "10", "100", "1,000"};
        // Capitals have lower character codes than small letters, so both of them come before "a".
        QTest::newRow("case-sensitive text ascending")
            << 7 << QStringList{"b", "B", "a", "A"} << QStringList{"A", "B", "a", "b"};
    }

    // Each row carries its starting index twice, as text in column 1 and as row data. After the
    // sort these tell which original row landed where: "Adams", for example, starts with index 1
    // and must arrive in row 1 with both copies still 1.
    void sortByCurrentColumn() {
        QFETCH(int, order);
        QFETCH(QStringList, cells);
        QFETCH(QStringList, sorted);
        VSFlexGrid grid;
        grid.setCols(3);
        grid.setTextMatrix(0, 1, QStringLiteral("Regis"));
        grid.setTextMatrix(0, 2, QStringLiteral("Name"));
        for (int i = 0; i < cells.size(); ++i) {
            grid.AddItem(QStringLiteral("\t%1\t%2").arg(i).arg(cells[i]));
            grid.setRowData(grid.Rows() - 1, i);
        }
        // The sort takes its column from the current cell, so the column has to be chosen before
        // setSort is called.
        grid.setCol(2);
        grid.setSort(order);
        QCOMPARE(column(grid, 2), sorted);
        QCOMPARE(grid.TextMatrix(0, 2), QStringLiteral("Name"));  // the header stays
        // Row data and the other cells travel with their rows.
        for (int r = 1; r < grid.Rows(); ++r) {
            // The row data names the original row, and the visible cells are checked against it. A
            // sort that moved only the texts or only the row data would fail here.
            const int original = grid.RowData(r).toInt();
            QCOMPARE(grid.TextMatrix(r, 1), QString::number(original));
            QCOMPARE(grid.TextMatrix(r, 2), cells[original]);
        }
    }

    // FindRow takes the value, the starting row, the column, whether case counts and whether the
    // whole text must match. With only a value it searches the row data from the first data row
    // on, respects case and wants a full match. The keys end up in rows 1 to 3, both as row data
    // and as the text of column 2.
    void findRowByRowDataOrText() {
        VSFlexGrid grid;
        grid.setCols(3);
        grid.setFixedCols(0);
        const QStringList keys{"1234*SMITH", "1234*Smith J", "77*DOE"};
        for (const QString& key : keys) {
            grid.AddItem(QStringLiteral("MASCRMATY\t3\t") + key);
            grid.setRowData(grid.Rows() - 1, key);
        }
        grid.setRowData(0, QStringLiteral("77*DOE"));  // the header row is not searched
        QCOMPARE(grid.FindRow(QStringLiteral("1234*Smith J")), 2);
        // Row 0 holds the same key, so a search that included the header would answer 0 instead of
        // 3.
        QCOMPARE(grid.FindRow(QStringLiteral("77*DOE")), 3);
        QCOMPARE(grid.FindRow(QStringLiteral("1234*smith")), -1);
        // With case ignored, "1234*smith" matches row 1 but not "1234*Smith J" in row 2, because
        // the whole text must still match.
        QCOMPARE(grid.FindRow(QStringLiteral("1234*smith"), -1, -1, false), 1);
        // The match is in row 1, above the starting row 2, and the search does not wrap round to
        // it.
        QCOMPARE(grid.FindRow(QStringLiteral("1234*SMITH"), 2), -1);
        QCOMPARE(grid.FindRow(QStringLiteral("1234*Smith J"), -1, 2), 2);
        // Partial matching in column 2: both row 1 and row 2 contain "1234", and the first of them
        // is returned.
        QCOMPARE(grid.FindRow(QStringLiteral("1234"), -1, 2, true, false), 1);
    }

    // Covers the ways of addressing cells: a block given by two corners, a single cell, and the
    // current cell when no position is given at all.
    void cellBlocksAndCurrentCellDefaults() {
        VSFlexGrid grid;
        grid.setCols(5);
        for (int i = 0; i < 4; ++i)
            grid.AddItem(QStringLiteral("\ta\tb\tc\td"));
        // The corners are given as row, column, row, column, and both belong to the block. Rows 2
        // to 3 by columns 2 to 3 make four cells.
        grid.setCell(VSFlexGrid::CellForeColor, 2, 2, 3, 3, 8388608u);
        for (int r = 0; r < grid.Rows(); ++r) {
            for (int c = 0; c < grid.Cols(); ++c) {
                // All 25 cells are checked, header and fixed column included, so colour spilling
                // over any edge of the block is noticed. A cell without a colour of its own reads
                // as 0.
                const bool inBlock = r >= 2 && r <= 3 && c >= 2 && c <= 3;
                QCOMPARE(grid.Cell(VSFlexGrid::CellForeColor, r, c).toUInt(),
                         inBlock ? 8388608u : 0u);
            }
        }
        // A missing second corner is the first; -1 is the current cell.
        grid.setCell(VSFlexGrid::CellFontBold, 0, 0, 0, 4, true);
        grid.setCell(VSFlexGrid::CellBackColor, 1, 4, 10855845u);
        QVERIFY(grid.Cell(VSFlexGrid::CellFontBold, 0, 4).toBool());
        QVERIFY(!grid.Cell(VSFlexGrid::CellFontBold, 1, 4).toBool());
        QCOMPARE(grid.Cell(VSFlexGrid::CellBackColor, 1, 4).toUInt(), 10855845u);
        QCOMPARE(grid.Cell(VSFlexGrid::CellBackColor, 2, 4).toUInt(), 0u);
        // Select makes row 3, column 2 current. The underline is then set without a position and
        // read back both without one and by explicit row and column, which shows that both ways
        // reach the same cell.
        grid.Select(3, 2);
        grid.setCell(VSFlexGrid::CellFontUnderline, true);
        QVERIFY(grid.Cell(VSFlexGrid::CellFontUnderline).toBool());
        QVERIFY(grid.Cell(VSFlexGrid::CellFontUnderline, 3, 2).toBool());
        // An invalid value takes the cell's own colour away.
        grid.setCell(VSFlexGrid::CellForeColor, 3, 3, QVariant());
        // This cell lay inside the block coloured above, so reading 0 proves that the earlier
        // colour was removed.
        QCOMPARE(grid.Cell(VSFlexGrid::CellForeColor, 3, 3).toUInt(), 0u);
    }

    // Text that is not a number as a whole counts as 0 and raises no error, as the formatted phone
    // number shows.
    void valueMatrixReadsNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("registration number") << "1234" << 1234.0;
        QTest::newRow("group separators") << "1,234.5" << 1234.5;
        QTest::newRow("blanks around") << " 42 " << 42.0;
        // A ticked box counts as -1, the numeric value of True in Visual Basic, so code must not
        // compare it with 1.
        QTest::newRow("ticked check box") << "True" << -1.0;
        QTest::newRow("unticked check box") << "False" << 0.0;
        QTest::newRow("formatted phone") << "(000)000-0000" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
    }

    void valueMatrixReadsNumbers() {
        QFETCH(QString, text);
        QFETCH(double, value);
        VSFlexGrid grid;
        // The leading tab leaves column 0 empty and puts the text in column 1. No column count is
        // set, so this relies on a new grid having at least two columns.
        grid.AddItem(QStringLiteral("\t") + text);
        QCOMPARE(grid.ValueMatrix(1, 1), value);
    }

    // The levels give rows 1 to 7 this tree: row 1 is a node over row 2, and row 3 a node over
    // rows 4 to 7, within which row 5 is an inner node over row 6. A node's rows end where the
    // level falls back to its own or lower, so row 7, at level 1, no longer belongs to row 5.
    void outlineNodesCollapseTheirRows() {
        ShownGrid g({"", "DFTATYTYP"});
        VSFlexGrid* grid = g.grid;
        grid->setOutlineBar(1);
        const QList<int> levels{0, 1, 0, 1, 1, 2, 1};
        for (int level : levels) {
            grid->AddItem(QStringLiteral("row"));
            grid->setRowOutlineLevel(grid->Rows() - 1, level);
            // Only subtotal rows act as nodes here: the two rows of level 0 and row 5, which is
            // needed as a node inside another.
            grid->setIsSubtotal(grid->Rows() - 1, level == 0 || grid->Rows() - 1 == 5);
        }
        QCOMPARE(grid->RowOutlineLevel(2), 1);
        QVERIFY(grid->IsSubtotal(3));
        QVERIFY(!grid->IsSubtotal(2));
        // Reads the state afresh on each call, so the same lambda serves before and after every
        // change.
        auto hiddenRows = [grid] {
            QList<int> rows;
            for (int r = 1; r < grid->Rows(); ++r) {
                if (grid->RowHidden(r))
                    rows << r;
            }
            return rows;
        };
        grid->setIsCollapsed(5, true);  // inner node (level 1) over row 6
        QCOMPARE(hiddenRows(), QList<int>{6});
        grid->setIsCollapsed(3, true);
        // Row 6 was already hidden by the inner node; collapsing row 3 adds the others beneath it,
        // down to the last row.
        QCOMPARE(hiddenRows(), (QList<int>{4, 5, 6, 7}));
        grid->setIsCollapsed(3, false);  // the inner node stays collapsed
        QCOMPARE(hiddenRows(), QList<int>{6});
        // The user collapses the first node with its button at the left of the outline cell.
        QApplication::processEvents();
        // The rectangle is taken only now because the hidden rows above have changed the layout. A
        // point 7 pixels in from the left edge falls on the node's button.
        const QRect cell = grid->cellRect(1, 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          QPoint(cell.left() + 7, cell.center().y()));
        QVERIFY(grid->IsCollapsed(1));
        // Row 2 is hidden by the click, and row 6 still by the inner node collapsed earlier.
        QCOMPARE(hiddenRows(), (QList<int>{2, 6}));
    }

    // The signal spies go on counting through the whole test unless cleared, so later counts
    // include the earlier clicks.
    void clicksOnDataCellsMoveTheCurrentCell() {
        ShownGrid g({"", "LAWRGS", "LAWNAM", "LAWEML"});
        VSFlexGrid* grid = g.grid;
        grid->AddItem(QStringLiteral("\t1\tSmith\ta@b.c"));
        grid->AddItem(QStringLiteral("\t2\tJones\t"));
        QApplication::processEvents();
        QSignalSpy clicks(grid, &VSFlexGrid::Click);
        QSignalSpy doubleClicks(grid, &VSFlexGrid::DblClick);
        QSignalSpy changes(grid, &VSFlexGrid::RowColChange);
        QSignalSpy downs(grid, &VSFlexGrid::MouseDown);

        // The current row starts as 1, the first data row, so this click really moves the cell.
        // The whole move is announced by one RowColChange.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, g.centreOf(2, 3));
        QCOMPARE(grid->Row(), 2);
        QCOMPARE(grid->Col(), 3);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(changes.count(), 1);

        // The header row: mouse events only, the current cell stays.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, g.centreOf(0, 3));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, g.centreOf(0, 2));
        QCOMPARE(grid->Row(), 2);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(doubleClicks.count(), 0);
        // Only a lower bound is checked, because the spy has counted since the first click and a
        // double click brings presses of its own.
        QVERIFY(downs.count() >= 2);

        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, g.centreOf(1, 2));
        QCOMPARE(grid->Row(), 1);
        QCOMPARE(doubleClicks.count(), 1);

        // A right click reports its button and position in twips, comparable with RowPos.
        downs.clear();
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, g.centreOf(2, 1));
        QCOMPARE(downs.count(), 1);
        // The first argument is the button, 2 for the right one, and the fourth is the vertical
        // position.
        QCOMPARE(downs.first().at(0).toInt(), 2);
        const int y = downs.first().at(3).toInt();
        QVERIFY(y > grid->RowPos(grid->FixedRows()));
        // The click was aimed in pixels and is reported in twips, so the pixel value is multiplied
        // before comparing.
        QCOMPARE(y, g.centreOf(2, 1).y() * VSFlexGrid::TwipsPerPixel);
        QCOMPARE(grid->MouseRow(), 2);
        QCOMPARE(grid->MouseCol(), 1);
    }

    // No window is shown: changing the row in code raises BeforeRowColChange just as a user's move
    // would, and the handler's answer decides whether the row changes.
    void cancelledRowColChangeKeepsTheCell() {
        VSFlexGrid grid;
        grid.setCols(3);
        grid.AddItem(QStringLiteral("\ta\tb"));
        grid.AddItem(QStringLiteral("\tc\td"));
        bool refuse = true;
        // The handler takes cancel by reference and captures refuse by reference too, so changing
        // the local variable later switches the same handler from refusing to allowing.
        connect(&grid, &VSFlexGrid::BeforeRowColChange,
                [&refuse](int, int, int, int, bool& cancel) { cancel = refuse; });
        grid.setRow(2);
        QCOMPARE(grid.Row(), 1);
        refuse = false;
        grid.setRow(2);
        QCOMPARE(grid.Row(), 2);
    }

    // The expected codes are Windows virtual key codes, not Qt's key values. The shift argument is
    // a sum of 1 for Shift and 2 for Ctrl, so Ctrl+Shift gives 3.
    void keyDownCarriesWindowsKeyCodes_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<int>("shift");
        QTest::newRow("context-menu key") << int(Qt::Key_Menu) << 0 << 93 << 0;
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << 121 << 1;
        QTest::newRow("Ctrl+Shift+letter")
            << int(Qt::Key_E) << int(Qt::ControlModifier | Qt::ShiftModifier) << 69 << 3;
        QTest::newRow("Down arrow") << int(Qt::Key_Down) << 0 << 40 << 0;
    }

    void keyDownCarriesWindowsKeyCodes() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, keyCode);
        QFETCH(int, shift);
        ShownGrid g({"", "LAWNAM"});
        g.grid->AddItem(QStringLiteral("\tSmith"));
        // Neither value can be reported for a real key, so a KeyDown that never arrives fails the
        // comparison.
        int seenCode = -1;
        int seenShift = -1;
        connect(g.grid, &VSFlexGrid::KeyDown, [&](int& code, int s) {
            seenCode = code;
            seenShift = s;
        });
        QTest::keyClick(g.grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(seenCode, keyCode);
        QCOMPARE(seenShift, shift);
    }

    // Handlers get the key code by reference, and setting it to 0 tells the grid to ignore the
    // key.
    void keyCodeZeroedByTheHandlerIsConsumed() {
        ShownGrid g({"", "LAWNAM"});
        for (int i = 0; i < 3; ++i)
            g.grid->AddItem(QStringLiteral("\trow"));
        g.grid->setRowHidden(2, true);
        QTest::keyClick(g.grid, Qt::Key_Down);
        QCOMPARE(g.grid->Row(), 3);  // the hidden row is passed over
        // Code 38 is the Up arrow. Without the zeroing, the key pressed below would move the cell
        // up from row 3; the other keys pass through unchanged.
        connect(g.grid, &VSFlexGrid::KeyDown, [](int& code, int) {
            if (code == 38)
                code = 0;
        });
        QTest::keyClick(g.grid, Qt::Key_Up);
        QCOMPARE(g.grid->Row(), 3);
    }

    // Runs one grid through the whole life of an edit: started by a click, committed with Return,
    // abandoned with Escape, toggled as a check box and refused by BeforeEdit. The steps build on
    // each other, since the current cell and the texts carry over.
    void clickEditsAnEditableCellInItsOwnEditor() {
        ShownGrid g({"", "DFTATYRGS", "DFTATYNAM", "CHGRCD"});
        VSFlexGrid* grid = g.grid;
        grid->setColDataType(3, VSFlexGrid::DataTypeBoolean);
        grid->setEditable(VSFlexGrid::EditKeyboardMouse);
        grid->AddItem(QStringLiteral("\t12\tSmith\tFalse"));
        grid->AddItem(QStringLiteral("\t13\tJones\tFalse"));
        QApplication::processEvents();
        // The handler notes every attempt and answers with the present value of refuse, so one
        // connection serves both the allowed and the refused edits.
        QList<QPair<int, int>> beforeEdits;
        bool refuse = false;
        connect(grid, &VSFlexGrid::BeforeEdit, [&](int row, int col, bool& cancel) {
            beforeEdits << qMakePair(row, col);
            cancel = refuse;
        });
        QSignalSpy afterEdits(grid, &VSFlexGrid::AfterEdit);
        QSignalSpy cellChanges(grid, &VSFlexGrid::CellChanged);

        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, g.centreOf(2, 2));
        QCOMPARE(beforeEdits, (QList<QPair<int, int>>{{2, 2}}));
        // The editor is looked up by its object name after the click, when it must exist and be
        // visible.
        auto* editor = grid->findChild<QLineEdit*>(QStringLiteral("gridEditor"));
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->text(), QStringLiteral("Jones"));
        // The typed letters must replace "Jones" rather than be added to it, as the text checked
        // below is just "Doe".
        QTest::keyClicks(editor, QStringLiteral("Doe"));
        QTest::keyClick(editor, Qt::Key_Return);
        QVERIFY(!editor->isVisible());
        QCOMPARE(grid->TextMatrix(2, 2), QStringLiteral("Doe"));
        QCOMPARE(afterEdits.count(), 1);
        QCOMPARE(cellChanges.count(), 1);

        // Escape leaves the cell as it was.
        QTest::keyClick(grid, Qt::Key_F2);
        // F2 has reopened the edit on the current cell, row 2, column 2. The pointer found earlier
        // is used again, so the grid has to keep one editor object from edit to edit.
        QTest::keyClicks(editor, QStringLiteral("x"));
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(grid->TextMatrix(2, 2), QStringLiteral("Doe"));

        // A check box toggles on a click; a cancelled BeforeEdit leaves it.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, g.centreOf(1, 3));
        // The box is stored as the text "True" or "False", and ValueMatrix turns the same cell
        // into -1.
        QCOMPARE(grid->TextMatrix(1, 3), QStringLiteral("True"));
        QCOMPARE(grid->ValueMatrix(1, 3), -1.0);
        refuse = true;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, g.centreOf(2, 3));
        QCOMPARE(grid->TextMatrix(2, 3), QStringLiteral("False"));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, g.centreOf(1, 1));
        // Refusal also holds for a text cell: no edit may be left open after the click.
        QVERIFY(!grid->isEditing());
    }

    // Editable is never set here, so the default applies. A click, typed letters and F2, each of
    // which could start an edit, must all leave the cell alone without even asking the handler.
    void readOnlyGridRaisesNoBeforeEdit() {
        ShownGrid g({"", "LAWNAM"});
        g.grid->AddItem(QStringLiteral("\tSmith"));
        QApplication::processEvents();
        int beforeEdits = 0;
        connect(g.grid, &VSFlexGrid::BeforeEdit,
                [&beforeEdits](int, int, bool&) { ++beforeEdits; });
        QTest::mouseClick(g.grid->viewport(), Qt::LeftButton, {}, g.centreOf(1, 1));
        QTest::keyClicks(g.grid, QStringLiteral("ab"));
        QTest::keyClick(g.grid, Qt::Key_F2);
        QCOMPARE(beforeEdits, 0);
        QCOMPARE(g.grid->TextMatrix(1, 1), QStringLiteral("Smith"));
    }

    // A lookup control edits the cell in BeforeEdit as the pickers do: laid over the current
    // cell, handing its text back when done. The grid's own editor stays away.
    void lookupControlTakesTheCellOver() {
        ShownGrid g({"", "OLDNAM", "NEWNAM"});
        VSFlexGrid* grid = g.grid;
        grid->setEditable(VSFlexGrid::EditKeyboardMouse);
        grid->AddItem(QStringLiteral("\tSMITH\t"));
        QApplication::processEvents();
        // The picker lives on the stack and is declared after the shown grid, so it is destroyed
        // first and its temporary parent never gets to delete it.
        QLineEdit picker;
        // The lookup side works only through the CellEditorHost interface, which the grid
        // implements, and needs nothing else of the grid.
        CellEditorHost* host = grid;
        connect(grid, &VSFlexGrid::BeforeEdit, [&](int, int col, bool& cancel) {
            // Only column 2 has a picker. Other columns are cancelled; for column 2 the flag is
            // left alone, so the edit goes on with the picker in place.
            if (col != 2) {
                cancel = true;
                return;
            }
            // The parent has to be set first, because the geometry is relative to it and setParent
            // hides the widget, which makes the show() below necessary.
            picker.setParent(host->cellEditorParent());
            picker.setGeometry(host->currentCellRect());
            picker.show();
            picker.setFocus();
        });
        // Done as the lookup controls do it: the focus to the cells' area, then the text back.
        connect(&picker, &QLineEdit::returnPressed, [&] {
            host->cellEditorParent()->setFocus();
            picker.hide();
            // Passing the text back with true stores it in the cell and ends the edit with one
            // AfterEdit, just as the grid's own editor would.
            host->finishCellEdit(picker.text(), true);
        });
        QSignalSpy afterEdits(grid, &VSFlexGrid::AfterEdit);

        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, g.centreOf(1, 2));
        QVERIFY(picker.isVisible());
        QCOMPARE(picker.geometry(), grid->cellRect(1, 2));
        QCOMPARE(host->currentRow(), 1);
        QCOMPARE(host->currentCol(), 2);
        // The edit counts as running although the grid's own editor is not in use; it lasts until
        // finishCellEdit is called.
        QVERIFY(grid->isEditing());
        auto* own = grid->findChild<QLineEdit*>(QStringLiteral("gridEditor"));
        // The own editor may never have been created, so a null pointer is as good as a hidden
        // one.
        QVERIFY(!own || !own->isVisible());
        QTest::keyClicks(&picker, QStringLiteral("SMITH JOHN"));
        QTest::keyClick(&picker, Qt::Key_Return);
        QCOMPARE(grid->TextMatrix(1, 2), QStringLiteral("SMITH JOHN"));
        QCOMPARE(afterEdits.count(), 1);
        QVERIFY(!grid->isEditing());
        QVERIFY(grid->hasFocus());
        // Takes the picker out of the grid again before the local objects are destroyed.
        picker.setParent(nullptr);
    }

    // Widths, heights and positions are set and read in twips, whereas cellRect and the viewport
    // work in pixels. At 15 twips to the pixel, 285 is 19 pixels and 960 is 64.
    void lengthsAreTwips() {
        ShownGrid g({"", "LAWRGS", "LAWNAM"});
        VSFlexGrid* grid = g.grid;
        grid->setColWidth(0, 285);
        grid->setColWidth(1, 960);
        grid->AddItem(QStringLiteral("\t1\tSmith"));
        grid->AddItem(QStringLiteral("\t2\tJones"));
        grid->setRowHeight(1, 300);
        grid->Select(2, 2);
        QCOMPARE(grid->ColWidth(1), 960);
        QCOMPARE(grid->cellRect(1, 1).width(), 64);
        // Column 2 starts after the two columns before it: 19 + 64 = 83 pixels, or 1245 twips.
        QCOMPARE(grid->ColPos(2), (19 + 64) * VSFlexGrid::TwipsPerPixel);
        // CellLeft, CellTop and CellHeight describe the current cell, which is why row 2, column 2
        // was selected first.
        QCOMPARE(grid->CellLeft(), grid->ColPos(2));
        QCOMPARE(grid->CellTop(), grid->RowPos(2));
        QCOMPARE(grid->CellHeight(), grid->RowHeight(2));
        // Row 2 begins exactly where row 1, set to 300 twips, ends.
        QCOMPARE(grid->RowPos(2), grid->RowPos(1) + 300);
        QCOMPARE(grid->ClientWidth(), grid->viewport()->width() * VSFlexGrid::TwipsPerPixel);
    }
};

// The platform must be chosen before QApplication is built, since that is when Qt reads it. A
// value already set in the environment is respected; otherwise the tests run without a screen. The
// exit code is the result of qExec, which is 0 when all tests pass.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    VSFlexGridTest tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_vsflexgrid.moc"
