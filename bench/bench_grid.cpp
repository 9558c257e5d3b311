// The grid at the size of a large search result: 10,000 rows of 13 cells loaded as the hub's
// result loader does it (BeginGridLoad, AddItem with TAB-separated cells, the row's read-only
// colour and the e-mail link style, EndGridLoad, first paint), by TextMatrix instead, and with
// painting left on; then sorting by name and painting one screen. Offscreen.

#include <QApplication>
#include <QStringList>
#include <cstdio>

#include "BenchSupport.h"
#include "ui/grid/GridColors.h"
#include "ui/grid/GridFunctions.h"
#include "ui/grid/VSFlexGrid.h"
#include "ui/mail/EMailLinks.h"

using namespace zanto;
using zbench::fixed;
using zbench::grouped;

namespace {

// Column 0 has an empty key and the other twelve carry field names. The order here must match the
// order of the cells in resultRows, because both AddItem's TAB-separated text and the TextMatrix
// loop place cells by position.
constexpr int kCols = 13;
const char* const kKeys[kCols] = {"",       "LAWRGS", "LAWNUM", "LAWNAM", "LAWST1",
                                  "LAWST2", "LAWCTY", "LAWSTA", "LAWZIP", "LAWPHN",
                                  "LAWFAX", "LAWADT", "LAWEML"};

// The rows as the result loader builds them from the database fields.
QStringList resultRows(int count) {
    // Names are scattered but distinct: 7919 is prime and shares no factor with 1,000 or 10,000,
    // so no remainder repeats. With 1,000 rows, row 1 gets 919 and row 2 gets 838. The width of 6
    // pads with leading spaces, so text order equals number order.
    QStringList rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Every third row, starting with row 0, has no address, so the link styling meets both
        // empty and filled cells.
        const QString email = i % 3 == 0 ? QString() : QStringLiteral("a%1@law.example").arg(i);
        rows << QStringList{QString(),
                            QString::number(100000 + i),
                            QString::number(1 + i % 3),
                            QStringLiteral("ATTORNEY NAME %1").arg((i * 7919) % count, 6),
                            QStringLiteral("%1 MAIN STREET").arg(i),
                            QStringLiteral("SUITE %1").arg(i % 50),
                            QStringLiteral("SPRINGFIELD"),
                            QStringLiteral("IL"),
                            QStringLiteral("627010000"),
                            QStringLiteral("(217)555-%1").arg(i % 10000, 4, 10, QLatin1Char('0')),
                            QStringLiteral("(000)000-0000"),
                            QStringLiteral("05/12/2024"),
                            email}
                    .join(QLatin1Char('\t'));
    }
    return rows;
}

// The grid is a child of the form, which deletes it; nothing else may delete it.
struct HubLikeWindow {
    QWidget form;
    VSFlexGrid* grid;
    HubLikeWindow() {
        grid = new VSFlexGrid(&form);
        grid->setCols(kCols);
        for (int c = 0; c < kCols; ++c) {
            grid->setColKey(c, QString::fromLatin1(kKeys[c]));
            grid->setTextMatrix(0, c, QString::fromLatin1(kKeys[c]));
        }
        grid->setGeometry(0, 0, 1000, 600);
        form.resize(1000, 600);
        SetGridDefaultColors(grid, true);
        form.show();
        // Delivers the show and layout events now, so that they don't fall into the first timed
        // run.
        QApplication::processEvents();
    }
    // repaint() paints before it returns, whereas update() would only queue the work and let it
    // slip out of the measured time.
    void paint() {
        QApplication::processEvents();
        grid->viewport()->repaint();
    }
};

void addResultRow(VSFlexGrid* grid, const QString& row, int emailCol) {
    grid->AddItem(row);
    // Read after AddItem, when the new row is the last one. The colour then covers that row from
    // the first non-fixed column to the last.
    const int last = grid->Rows() - 1;
    grid->setCell(VSFlexGrid::CellForeColor, last, grid->FixedCols(), last, grid->Cols() - 1,
                  ReadOnlyForeColor);
    StyleLinkCell(grid, last, emailCol);
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication is constructed, which picks the platform then. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    HubLikeWindow w;
    VSFlexGrid* grid = w.grid;
    const int emailCol = grid->ColIndex(QStringLiteral("LAWEML"));

    zbench::Table table({"<operation", "rows", "ms"});
    for (const int count : {1000, 10000}) {
        const QStringList rows = resultRows(count);
        // Runs for about a second and at least five times; the row texts are built outside the
        // timed part.
        const zbench::Timing load = zbench::timeRepeated(
            [&] {
                BeginGridLoad(&w.form, grid, true, true, false);
                for (const QString& row : rows)
                    addResultRow(grid, row, emailCol);
                EndGridLoad(&w.form, grid, true, false, true);
                w.paint();
            },
            1.0, 5, 1);
        table.addRow({"BeginGridLoad, AddItem + row colour + link, EndGridLoad, paint",
                      grouped(count), fixed(load.micros / 1000, 1)});
    }

    const QStringList rows = resultRows(10000);
    // Split beforehand, so this variant isn't charged for it. split keeps empty parts, so an empty
    // first cell or address still leaves 13 cells and row[c] stays in range.
    QList<QStringList> cells;
    for (const QString& row : rows)
        cells << row.split(QLatin1Char('\t'));
    const zbench::Timing byText = zbench::timeRepeated(
        [&] {
            BeginGridLoad(&w.form, grid, false, true, false);
            // An absolute count, so repeated runs overwrite the same rows instead of adding to
            // them.
            grid->setRows(grid->FixedRows() + int(cells.size()));
            for (int r = 0; r < cells.size(); ++r) {
                const QStringList& row = cells[r];
                // Row 0 holds the captions, so record 0 goes to grid row 1 and record 9,999 to row
                // 10,000. Unlike the AddItem variants, no row colour or link style is set here.
                for (int c = 0; c < kCols; ++c)
                    grid->setTextMatrix(r + 1, c, row[c]);
            }
            EndGridLoad(&w.form, grid, true, true, true);
            w.paint();
        },
        1.0, 5, 1);
    table.addRow({"BeginGridLoad, Rows + TextMatrix per cell, EndGridLoad (read-only), paint",
                  grouped(rows.size()), fixed(byText.micros / 1000, 1)});

    const zbench::Timing painting = zbench::timeRepeated(
        [&] {
            // Drops the rows of the previous run, so each run starts with the fixed rows alone;
            // the removal is part of the time.
            grid->setRows(grid->FixedRows());
            for (const QString& row : rows)
                addResultRow(grid, row, emailCol);
            w.paint();
        },
        1.0, 5, 1);
    table.addRow({"AddItem + row colour + link with painting left on, paint", grouped(rows.size()),
                  fixed(painting.micros / 1000, 1)});

    // Sorts the 10,000 rows left by the load above, so it has to follow it. Sorting by number
    // first breaks up the name order that the previous run left, so the name sort never starts on
    // sorted rows.
    const zbench::Timing sorting = zbench::timeRepeated(
        [&] {
            grid->setCol(grid->ColIndex(QStringLiteral("LAWRGS")));
            grid->setSort(VSFlexGrid::SortGenericDescending);
            grid->setCol(grid->ColIndex(QStringLiteral("LAWNAM")));
            grid->setSort(VSFlexGrid::SortGenericAscending);
        },
        1.0, 5, 1);
    table.addRow({"Sort generic: descending by number, then ascending by name (two sorts)",
                  grouped(rows.size()), fixed(sorting.micros / 1000, 1)});

    const zbench::Timing frame = zbench::timeRepeated(
        [&] {
            // Moves 500 rows on each run so that different rows are painted. With one fixed row
            // there are 10,001 rows: from 1 the top goes to 501 and on to 9,501, where the next
            // step would reach 10,001, not below 9,951, and it returns to the first row.
            grid->setTopRow(grid->TopRow() + 500 < grid->Rows() - 50 ? grid->TopRow() + 500
                                                                     : grid->FixedRows());
            grid->viewport()->repaint();
        },
        1.0, 50, 5);
    table.addRow({"scroll and paint one screen (1000 x 600 pixels)", grouped(rows.size()),
                  fixed(frame.micros / 1000, 2)});

    std::printf("Grid of %d columns, offscreen; item texts built beforehand.\n", kCols);
    table.print();
    return 0;
}
