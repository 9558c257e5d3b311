// The hub's result grid: its columns, loading a search's rows, and the mouse and key gestures.

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "core/format/Formatting.h"
#include "core/hub/HubStatements.h"
#include "data/clsAS400Query.h"
#include "frmHub.h"
#include "ui/forms/MessageBox.h"
#include "ui/grid/GridFunctions.h"
#include "ui/grid/VSFlexGrid.h"
#include "ui/mail/EMailLinks.h"

namespace zanto {

namespace {

// Sets up the result grid, fills it from a search and turns mouse and key gestures into commands
// for a row. The column table fixes the order in which LoadResults must build its cells, while the
// other methods find columns by their key. Loading also gathers the e-mail addresses found into
// emailAllTag_, which the bulk e-mail command uses later. buildGrid has to run first, since the
// rest works on the grid it makes.
constexpr int DataTypeInteger = 2;
constexpr int DataTypeLong = 3;
constexpr int DataTypeDate = 7;
constexpr int DataTypeString = 8;

constexpr int General = VSFlexGrid::AlignGeneral;
constexpr int Right = VSFlexGrid::AlignRightCenter;
// Thirteen entries, matched by position with the thirteen cells LoadResults joins for each row; a
// column added, removed or moved here needs the same change there. The keys matter too: the
// envelope command reads the name and address columns by them.
constexpr GridColumn kColumns[] = {
    {"", "", 285, General, VSFlexGrid::DataTypeEmpty, false},
    // 1125 twips rather than 960: a nine-digit registration number takes about 1,035 twips in
    // the grid's font, and 960 cut its last digit off.
    {"LAWRGS", "Regis", 1125, General, DataTypeLong, false},
    {"LAWNUM", "No.", 450, General, DataTypeInteger, false},
    {"LAWNAM", "Name", 3795, General, VSFlexGrid::DataTypeEmpty, false},
    {"LAWST1", "LAWST1", 960, General, VSFlexGrid::DataTypeEmpty, true},
    {"LAWST2", "LAWST2", 960, General, VSFlexGrid::DataTypeEmpty, true},
    {"LAWCTY", "LAWCTY", 960, General, VSFlexGrid::DataTypeEmpty, true},
    {"LAWSTA", "LAWSTA", 960, General, VSFlexGrid::DataTypeEmpty, true},
    {"LAWZIP", "LAWZIP", 960, General, VSFlexGrid::DataTypeEmpty, true},
    {"LAWPHN", "Phone", 1485, Right, VSFlexGrid::DataTypeEmpty, false},
    {"LAWFAX", "Fax", 1485, Right, VSFlexGrid::DataTypeEmpty, false},
    {"LAWADT", "Last\nAppointed", 1125, Right, DataTypeDate, false},
    {"LAWEML", "Email", 1440, General, DataTypeString, false},
};

}  // namespace

void frmHub::buildGrid() {
    grd_ = new VSFlexGrid(centralWidget());
    grd_->setObjectName(QStringLiteral("grd"));
    grd_->setFixedRows(1);
    grd_->setFixedCols(1);
    // With one row, the fixed caption row, the grid counts as empty: Rows() equals FixedRows(),
    // the comparison that later decides whether Print is offered.
    grd_->setRows(1);
    grd_->setEditable(VSFlexGrid::EditNone);
    grd_->setSelectionMode(1);
    SetGridColumns(grd_, kColumns);
    // Room for the two-line caption of the appointment date.
    grd_->setRowHeight(0, 2 * grd_->RowHeight(0));
    connect(grd_, &VSFlexGrid::Click, this, &frmHub::grd_Click);
    connect(grd_, &VSFlexGrid::DblClick, this, &frmHub::grd_DblClick);
    connect(grd_, &VSFlexGrid::KeyDown, this, &frmHub::grd_KeyDown);
    connect(grd_, &VSFlexGrid::MouseDown, this, &frmHub::grd_MouseDown);
    connect(grd_, &VSFlexGrid::MouseMove, this, &frmHub::grd_MouseMove);
}

void frmHub::FitEMailColumn() {
    // The e-mail column takes the room the other columns leave, never less than its width.
    const int email = grd_->ColIndex(QStringLiteral("LAWEML"));
    int used = 0;
    for (int c = 0; c < grd_->Cols(); ++c)
        if (c != email && !grd_->ColHidden(c))
            used += grd_->ColWidth(c);
    // Four pixels stay free, converted to twips like the widths. For example, with other visible
    // columns adding up to 9750 twips, a client width of 15000 and 15 twips per pixel, the column
    // gets 15000 - 9750 - 60 = 5190; a client width of 11000 would leave 1190, so it stays at
    // 1440.
    const int room = grd_->ClientWidth() - used - 4 * VSFlexGrid::TwipsPerPixel;
    grd_->setColWidth(email, qMax(1440, room));
}

void frmHub::LoadResults(const QString& Statement, const QVariantList& Parameters) {
    BeginGridLoad(this, grd_, true, true, false);
    cmdPrint_->setEnabled(false);
    emailAllTag_.clear();
    // Reset before the query runs, so that a failure reported during this search, and not one left
    // from the last, decides about the closing message.
    searchFailureShown_ = false;

    adoLAWADR_->setSQL(Statement);
    adoLAWADR_->Execute(QString(), Parameters);
    if (!adoLAWADR_->SQL().isEmpty() && !adoLAWADR_->EOF()) {
        int count = 0;
        int limit = 100;
        // Each column is found by its name once per search; the rows are read by place.
        QHash<const char*, int> places;
        // The hash compares the addresses of the name literals, not their text. Each literal in
        // the loop keeps its address from row to row, so its column is looked up on the first row
        // and reused after that.
        const auto field = [this, &places](const char* name) {
            auto place = places.constFind(name);
            if (place == places.constEnd())
                place = places.insert(name, adoLAWADR_->fieldIndex(QLatin1String(name)));
            return adoLAWADR_->fieldAt(place.value());
        };
        const auto text = [&field](const char* name) { return field(name).toString(); };
        const auto number = [&field](const char* name) { return field(name).toLongLong(); };
        const int emailCol = grd_->ColIndex(QStringLiteral("LAWEML"));
        while (!adoLAWADR_->EOF()) {
            const QString email = text("LAWEML");
            const QStringList cells = {
                QString(),
                QString::number(number("LAWRGS")),
                QString::number(number("LAWNUM")),
                text("LAWNAM"),
                text("LAWST1"),
                text("LAWST2"),
                text("LAWCTY"),
                text("LAWSTA"),
                QString::number(number("LAWZIP")),
                FormatPhoneNumber(number("LAWPHN")),
                FormatPhoneNumber(number("LAWFAX")),
                NumberToDate(qint32(number("LAWADT")), QStringLiteral("####/##/##"),
                             QStringLiteral("MM/dd/yyyy"))
                    .toString(),
                email,
            };
            // The tabs separate the columns. The empty first cell fills the fixed column, so the
            // registration number lands in column 1.
            grd_->AddItem(cells.join(QLatin1Char('\t')));
            ++count;
            const int row = grd_->Rows() - 1;
            grd_->setCell(VSFlexGrid::CellForeColor, row, grd_->FixedCols(), row, grd_->Cols() - 1,
                          ReadOnlyForeColor);
            // Comes after the row's colour, which covers the e-mail cell as well.
            StyleLinkCell(grd_, row, emailCol);
            if (!email.isEmpty()) {
                // The separator goes only between addresses, never at the ends; the recipient
                // limit in mnuAppToolsEMailAll_Click counts on this. Rows without an address add
                // nothing.
                if (!emailAllTag_.isEmpty())
                    emailAllTag_ += QLatin1Char(';');
                emailAllTag_ += email;
            }
            // Asks at 100 rows, and after each No again 100 rows later, at 200, 300 and so on. The
            // test comes before MoveNext, so a search with exactly 100 hits asks too. Yes keeps
            // the rows loaded so far, and the address list then covers only those.
            if (count >= limit) {
                const auto answer = MessageBox::show(
                    this, QStringLiteral("%1 hits loaded--terminate search?.").arg(count),
                    QStringLiteral("Search"), MessageBox::Buttons::YesNo, MessageBox::Icon::None,
                    MessageBox::Answer::Yes);
                if (answer == MessageBox::Answer::Yes)
                    break;
                limit += 100;
            }
            adoLAWADR_->MoveNext();
        }
    }
    // A failed search (a refused condition, a lost connection) has been explained already, and a
    // hub closing after an error has shown it: "No record found." would only confuse then.
    EndGridLoad(this, grd_, !searchFailureShown_ && !tmrUnload_->isActive(), false, true);
    // Print depends on the rows present, so a search the user cut short can still be printed.
    cmdPrint_->setEnabled(grd_->Rows() > grd_->FixedRows());
}

void frmHub::cmdShowAppointedCounsel_Click() {
    LoadResults(HubStatements::AppointedCounsel());
}

void frmHub::grd_Click() {
    const int col = grd_->Col();
    // A click in an e-mail cell that holds an address starts a message at once; mnuPopEMail_Click
    // reads the same current row again.
    if (col == grd_->ColIndex(QStringLiteral("LAWEML")) &&
        !grd_->TextMatrix(grd_->Row(), col).isEmpty())
        mnuPopEMail_Click();
}

void frmHub::grd_DblClick() {
    const int row = grd_->Row();
    if (row < grd_->FixedRows() || row > grd_->Rows() - 1)
        return;
    PreparePopupMenu(row);
    // Double-clicking acts as the menu's edit entry, so it obeys the same enabling. The command is
    // queued, which lets this handler return before the editor opens from the timer.
    if (mnuPopEdit_->isEnabled() && mnuPop_->isEnabled()) {
        SelectedRegis_ = qint32(grd_->ValueMatrix(row, grd_->ColIndex(QStringLiteral("LAWRGS"))));
        SelectedAddressNo_ =
            qint16(grd_->ValueMatrix(row, grd_->ColIndex(QStringLiteral("LAWNUM"))));
        QueuePopupCommand(mnuPopEdit_);
    }
}

void frmHub::grd_KeyDown(int& KeyCode, int Shift) {
    // The keyboard has no pointer position to go by, so the menu opens at the current cell. The
    // second key counts only when Shift is exactly 1.
    if (KeyCode == 93 || (KeyCode == 121 && Shift == 1))
        ShowPopupMenu(grd_->Row(), false);
}

void frmHub::grd_MouseDown(int Button, int, int, int Y) {
    // Clicks on the caption row are left out. The row under the pointer is passed, which need not
    // be the current one; a position outside the data rows is turned away by PreparePopupMenu.
    if (Button == 2 && Y > grd_->RowPos(grd_->FixedRows()))
        ShowPopupMenu(grd_->MouseRow(), true);
}

void frmHub::grd_MouseMove(int, int, int, int) {
    SetLinkCursor(grd_, grd_->ColIndex(QStringLiteral("LAWEML")), -1);
}

}  // namespace zanto
