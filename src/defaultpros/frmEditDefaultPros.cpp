/*
 * Shows an outline grid of default attorneys by case type and agency, lets the user change them
 * through two pickers laid over the cells, and writes the changed rows back. Loading puts the type
 * and agency codes into columns of the grid itself, and these later serve as the database key of a
 * row. A picker's signal ends in SetRowAttorney and MarkRowChanged, so the grid is the one store
 * of unsaved edits and CHGRCD tells which rows Save must handle. Saving validates those rows
 * first, then runs one transaction over them. OpeningPicker_, startKey_ and rowsWritten_ carry
 * state between event handlers.
 */
#include "frmEditDefaultPros.h"

#include <QApplication>
#include <QDate>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QPair>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/defaultpros/DefaultProsecutorStatements.h"
#include "core/format/Formatting.h"
#include "core/lookup/AttorneyLookupStatements.h"
#include "core/save/SaveAttempts.h"
#include "data/Database.h"
#include "data/DatabaseTransaction.h"
#include "data/clsAS400Query.h"
#include "ui/controls/ComboBox.h"
#include "ui/forms/FormSupport.h"
#include "ui/grid/GridColors.h"
#include "ui/grid/GridFunctions.h"
#include "ui/grid/VSFlexGrid.h"

namespace zanto {

namespace {

constexpr int DataTypeLong = 3;
constexpr int DataTypeString = 8;
// The order matters twice. FitColumn takes the designed width by grid column index, and LoadGrid
// fills the first three columns from tab-separated text: caption, type code, agency number. Widths
// are in twips and are divided by TwipsPerPixel where pixels are needed.
constexpr GridColumn kColumns[] = {
    {"", "", 2310, VSFlexGrid::AlignLeftCenter, VSFlexGrid::DataTypeEmpty, false},
    {"DFTATYTYP", "DFTATYTYP", 960, VSFlexGrid::AlignGeneral, VSFlexGrid::DataTypeEmpty, true},
    {"DFTATYAGN", "DFTATYAGN", 960, VSFlexGrid::AlignGeneral, VSFlexGrid::DataTypeEmpty, true},
    {"DFTATYRGS", "Regis", 1395, VSFlexGrid::AlignRightCenter, DataTypeLong, false},
    {"DFTATYNAM", "Attorney", 3495, VSFlexGrid::AlignLeftCenter, DataTypeString, false},
    {"DFTATYUDT", "Changed", 1200, VSFlexGrid::AlignRightCenter, VSFlexGrid::DataTypeEmpty, false},
    {"DFTATYUSR", "User", 960, VSFlexGrid::AlignGeneral, VSFlexGrid::DataTypeEmpty, false},
    {"CHGRCD", "CHGRCD", 960, VSFlexGrid::AlignGeneral, VSFlexGrid::DataTypeBoolean, true},
};

const QString kCaptions =
    QStringLiteral("Regis.\tAttorney\tActive\tStreet 1\tStreet 2\tCity\tState\tZip");
// The same two field names are read from the chosen item in both ItemSelected handlers, so the
// sources of both pickers have to supply them.
const QString kKeys = QStringLiteral("LAWRGS|LAWNAM");

// Settings common to both pickers; the constructor then adds what differs, such as the data field.
// The picker ends up hidden because it has no place in the layout and appears over a cell when
// editing begins.
void setUpPicker(ComboBox* picker, const QString& source) {
    picker->setSetting(QStringLiteral("recordsource"), source);
    picker->setSetting(QStringLiteral("headercaptions"), kCaptions);
    picker->setSetting(QStringLiteral("keyitems"), kKeys);
    picker->setSetting(QStringLiteral("maxlength"), 35);
    picker->hide();
}

}  // namespace

// The controls are children of the window, so Qt deletes them with it and the destructor has
// nothing to do.
frmEditDefaultPros::frmEditDefaultPros(QWidget* parent)
    : SuiteForm(parent),
      grd_(new VSFlexGrid(this)),
      cboDFTATYRGS_(new ComboBox(this)),
      cboDFTATYNAM_(new ComboBox(this)),
      cmdSave_(new QPushButton(tr("&Save"), this)),
      cmdExit_(new QPushButton(tr("E&xit"), this)) {
    setObjectName(QStringLiteral("frmEditDefaultPros"));
    grd_->setObjectName(QStringLiteral("grd"));
    cboDFTATYRGS_->setObjectName(QStringLiteral("cboDFTATYRGS"));
    cboDFTATYNAM_->setObjectName(QStringLiteral("cboDFTATYNAM"));
    cmdSave_->setObjectName(QStringLiteral("cmdSave"));
    cmdExit_->setObjectName(QStringLiteral("cmdExit"));
    // An auto-default button in a dialog answers the Enter key. With this off, Enter pressed in
    // the grid or a picker does not press Save or Exit.
    cmdSave_->setAutoDefault(false);
    cmdExit_->setAutoDefault(false);

    // The grid as designed: one fixed row and column, an outline tree in the fixed column.
    grd_->setFixedRows(1);
    grd_->setFixedCols(1);
    // Just the header row. LoadGrid appends below it and uses Rows() as the index of the next row.
    grd_->setRows(1);
    grd_->setEditable(VSFlexGrid::EditKeyboardMouse);
    grd_->setOutlineBar(1);
    grd_->setOutlineCol(0);
    SetGridColumns(grd_, kColumns);

    // The pickers edit the grid's cells in place; they are not shown otherwise.
    setUpPicker(cboDFTATYRGS_, AttorneyLookupStatements::ByRegisSource());
    cboDFTATYRGS_->setSetting(QStringLiteral("datatype"), ComboBox::Digits);
    cboDFTATYRGS_->setSetting(QStringLiteral("datafield"), 0);
    setUpPicker(cboDFTATYNAM_, AttorneyLookupStatements::ByNameSource());
    cboDFTATYNAM_->setSetting(QStringLiteral("datafield"), 1);
    cboDFTATYNAM_->setSetting(QStringLiteral("datafieldtodisplay"), 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSave_);
    buttons->addWidget(cmdExit_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grd_, 1);
    layout->addLayout(buttons);

    connect(grd_, &VSFlexGrid::BeforeEdit, this, &frmEditDefaultPros::grd_BeforeEdit);
    connect(grd_, &VSFlexGrid::KeyPress, this, &frmEditDefaultPros::grd_KeyPress);
    connect(cboDFTATYRGS_, &ComboBox::ItemSelected, this,
            &frmEditDefaultPros::cboDFTATYRGS_ItemSelected);
    connect(cboDFTATYNAM_, &ComboBox::ItemSelected, this,
            &frmEditDefaultPros::cboDFTATYNAM_ItemSelected);
    // EditDone does not tell the handler which picker finished, so the lambda passes it along and
    // one handler serves both.
    connect(cboDFTATYRGS_, &ComboBox::EditDone, this, [this] { picker_EditDone(cboDFTATYRGS_); });
    connect(cboDFTATYNAM_, &ComboBox::EditDone, this, [this] { picker_EditDone(cboDFTATYNAM_); });
    connect(cmdSave_, &QPushButton::clicked, this, &frmEditDefaultPros::cmdSave_Click);
    connect(cmdExit_, &QPushButton::clicked, this, &QWidget::close);

    setDiscardButton(cmdSave_);
    keepOpenAfterFailedSave(true);
    // Comes last because loading uses what was built above: Form_Load fills the grid, attaches the
    // pickers and, in FitToGrid, reads the margins of the layout.
    loadNow();
}

frmEditDefaultPros::~frmEditDefaultPros() = default;

// The order counts: the queries must exist before LoadGrid uses them, and FitToGrid measures the
// texts that LoadGrid has put into the grid.
void frmEditDefaultPros::Form_Load() {
    setWindowTitle(QStringLiteral("PC/TELO") + QStringLiteral(" - ") +
                   tr("Edit Default Prosecutor Information"));
    TypeQuery_ = createService("TypeQuery");
    AgencyQuery_ = createService("AgencyQuery");
    DefaultQuery_ = createService("DefaultQuery");
    // The general colours go on before the rows are filled, since LoadGrid then sets its own text
    // colour on the read-only cells.
    SetGridDefaultColors(grd_, true);
    LoadGrid();
    cboDFTATYRGS_->setGrid(grd_);
    cboDFTATYNAM_->setGrid(grd_);
    FitToGrid();
    // After a failed load (the error has been shown) the unload timer closes the window: an
    // incomplete grid is not offered for editing.
}

void frmEditDefaultPros::FitColumn(int Col) {
    // The designed width, or wider where the screen font needs it: the text after the cell's
    // margins and, in the outline column, after the level's indent and the node button.
    constexpr int margin = 3, indent = 12, button = 9;
    // The designed width is the lower limit; the loop below can widen it but not shrink it.
    int pixels = kColumns[Col].width / VSFlexGrid::TwipsPerPixel;
    QFont bold = grd_->font();
    bold.setBold(true);
    const QFontMetrics plain(grd_->font()), strong(bold);
    for (int row = 0; row < grd_->Rows(); ++row) {
        const bool isBold =
            row < grd_->FixedRows() || grd_->Cell(VSFlexGrid::CellFontBold, row, Col).toBool();
        // Worked for a text 100 pixels wide in the outline column: an agency row (level 1) starts
        // at 3 + 12 + 9 + 3 = 27 and needs 27 + 100 + 3 + 2 = 132 pixels. A type row (level 0)
        // starts at 15 and needs 120. A header cell has neither indent nor button and needs 108.
        int left = margin;
        if (Col == grd_->OutlineCol() && row >= grd_->FixedRows())
            left += grd_->RowOutlineLevel(row) * indent + button + margin;
        const QString text = grd_->TextMatrix(row, Col);
        const int width = left + (isBold ? strong : plain).horizontalAdvance(text) + margin + 2;
        pixels = std::max(pixels, width);
    }
    grd_->setColWidth(Col, pixels * VSFlexGrid::TwipsPerPixel);
}

// Fits the two columns that hold free text, then sizes the window from the resulting column
// widths, so the fitting has to come first.
void frmEditDefaultPros::FitToGrid() {
    FitColumn(0);
    FitColumn(Column("DFTATYNAM"));
    // Wide enough for every shown column and the vertical scroll bar; the window may be made
    // narrower than that, not wider.
    int pixels = 0;
    for (int c = 0; c < grd_->Cols(); ++c)
        if (!grd_->ColHidden(c))
            pixels += grd_->ColWidth(c) / VSFlexGrid::TwipsPerPixel;
    pixels += style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * grd_->frameWidth() + 2;
    const QMargins m = layout()->contentsMargins();
    resize(pixels + m.left() + m.right(), 560);
    // Read back after the resize, so the limit is the width the window really has.
    maxWidth_ = width();
    setMaximumWidth(maxWidth_);
}

// Finds a column by its key in kColumns, so callers need not know its position.
int frmEditDefaultPros::Column(const char* key) const {
    return grd_->ColIndex(QString::fromLatin1(key));
}

// Builds the outline from the top down: a type row, then its agency rows, whose stored default is
// read as soon as the row exists. A failed statement ends the loops early and leaves the grid
// incomplete.
void frmEditDefaultPros::LoadGrid() {
    const PhaseScope loading(this, Phase::Loading);
    TypeQuery_->setSQL(DefaultProsecutorStatements::CaseTypes());
    AgencyQuery_->setSQL(DefaultProsecutorStatements::Agencies());
    DefaultQuery_->setSQL(DefaultProsecutorStatements::DefaultWithName());
    // The same statement runs once per agency row with other parameters, so it is prepared once
    // and reused.
    DefaultQuery_->setPrepared(true);

    const QChar tab(u'\t');
    // The case types and the agencies are read in full before the rows' defaults: a result
    // must not stay open on the connection while another statement runs (PostgreSQL's driver
    // drops it).
    QList<QPair<QString, QString>> types;  // code, description
    TypeQuery_->Execute();
    // The failure test is needed beside EOF: after an error the loop must end even if the end of
    // the result was not reached.
    while (!TypeQuery_->EOF() && !lastLoadFailed()) {
        // The code is trimmed because it is compared with "TR" and "OV" below and later used as a
        // key; padding blanks would break the comparison.
        types.append({TypeQuery_->FieldValue(QStringLiteral("TYPCTP")).toString().trimmed(),
                      TypeQuery_->FieldValue(QStringLiteral("TYPDSC")).toString()});
        TypeQuery_->MoveNext();
    }
    TypeQuery_->CloseQuery();
    QList<QPair<qint32, QString>> agencies;  // code, name
    bool agenciesRead = false;

    for (const auto& [code, description] : std::as_const(types)) {
        if (lastLoadFailed())
            break;
        // Taken before the row is added, so it is the index the new row will get.
        const int typeRow = grd_->Rows();
        // The tab splits the text over the columns: description in column 0, code in DFTATYTYP.
        // The agency column of a type row stays empty.
        AddOutlineRow(grd_, description + tab + code, typeRow, 0, true);
        grd_->setCell(VSFlexGrid::CellForeColor, typeRow, grd_->FixedCols(), typeRow,
                      grd_->Cols() - 1, ReadOnlyForeColor);
        grd_->setCell(VSFlexGrid::CellFontBold, typeRow, 0, true);
        // These two types get a row per agency; the others get a single row with agency 0.
        if (code == QLatin1String("TR") || code == QLatin1String("OV")) {
            // The agencies are read when the first such type turns up and kept for the second, so
            // the query runs at most once.
            if (!agenciesRead) {
                agenciesRead = true;
                AgencyQuery_->Execute();
                while (!AgencyQuery_->EOF() && !lastLoadFailed()) {
                    agencies.append(
                        {AgencyQuery_->FieldValue(QStringLiteral("AGNCOD")).toInt(),
                         AgencyQuery_->FieldValue(QStringLiteral("AGNLIT")).toString()});
                    AgencyQuery_->MoveNext();
                }
                AgencyQuery_->CloseQuery();
            }
            for (const auto& [agency, name] : std::as_const(agencies)) {
                if (lastLoadFailed())
                    break;
                // For an agency 12 called "City" under "TR" the text is City, TR and 12 joined by
                // tabs, which fills columns 0 to 2. LoadRowDefault reads the last two back as its
                // key, so they must be in place before it is called.
                AddOutlineRow(grd_, name + tab + code + tab + QString::number(agency), grd_->Rows(),
                              1, false);
                LoadRowDefault(grd_->Rows() - 1);
            }
        } else {
            // Agency 0 stands for all agencies here, and Save writes it as the agency of this row.
            AddOutlineRow(grd_,
                          QStringLiteral("All Agencies") + tab + code + tab + QLatin1Char('0'),
                          grd_->Rows(), 1, false);
            LoadRowDefault(grd_->Rows() - 1);
        }
    }
    TypeQuery_->CloseQuery();
    AgencyQuery_->CloseQuery();
    // LoadRowDefault leaves its result open when it returns, so the last one is released here.
    DefaultQuery_->CloseQuery();

    // Without data rows the range would run from row 1 back to row 0, hence the test.
    if (grd_->Rows() > grd_->FixedRows())
        grd_->setCell(VSFlexGrid::CellForeColor, grd_->FixedRows(), Column("DFTATYUDT"),
                      grd_->Rows() - 1, grd_->Cols() - 1, ReadOnlyForeColor);
    // Filling the grid is not a change by the user, so Save starts disabled; MarkRowChanged turns
    // it on.
    cmdSave_->setEnabled(false);
}

// Looks the default up by the type and agency codes already in the row. When none is stored, the
// attorney, date and user cells stay empty.
void frmEditDefaultPros::LoadRowDefault(int Row) {
    ClearBooleanCells(grd_, Row);
    DefaultQuery_->Execute(QString(), {grd_->TextMatrix(Row, Column("DFTATYTYP")),
                                       qint32(grd_->ValueMatrix(Row, Column("DFTATYAGN")))});
    if (DefaultQuery_->EOF())
        return;
    SetRowAttorney(Row, DefaultQuery_->FieldValue(QStringLiteral("DFTATYRGS")),
                   DefaultQuery_->FieldValue(QStringLiteral("LAWNAM")).toString());
    // The date is stored as a number. cmdSave_Click makes it in the order month, day, year, the
    // same order this mask splits.
    const QVariant changed =
        NumberToDate(DefaultQuery_->FieldValue(QStringLiteral("DFTATYUDT")).toInt(),
                     QStringLiteral("##/##/####"), QStringLiteral("MM/dd/yyyy"));
    grd_->setTextMatrix(Row, Column("DFTATYUDT"), changed.toString());
    grd_->setTextMatrix(
        Row, Column("DFTATYUSR"),
        DefaultQuery_->FieldValue(QStringLiteral("DFTATYUSR")).toString().trimmed());
}

void frmEditDefaultPros::SetRowAttorney(int Row, const QVariant& Regis, const QString& Name) {
    if (OpeningPicker_)
        return;
    const qint32 regis = Regis.toInt();
    // The blank matters later: it reads back as 0, and a changed row with 0 is what Save takes as
    // a request to remove the stored default.
    grd_->setTextMatrix(Row, Column("DFTATYRGS"), regis == 0 ? QString() : QString::number(regis));
    grd_->setTextMatrix(Row, Column("DFTATYNAM"), Name);
}

// The date and user put into the cells are for display. Save works out its own date and takes the
// user from userID_, not from these cells.
void frmEditDefaultPros::MarkRowChanged(int Row) {
    grd_->setTextMatrix(Row, Column("CHGRCD"), QStringLiteral("True"));
    grd_->setTextMatrix(Row, Column("DFTATYUDT"),
                        QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")));
    grd_->setTextMatrix(Row, Column("DFTATYUSR"), userID_);
    cmdSave_->setEnabled(true);
}

bool frmEditDefaultPros::hasPendingChanges() const {
    // The change marks are not removed from the grid after a save, so without this test closing
    // the window would still count the written rows as pending.
    if (rowsWritten_)
        return false;
    for (int row = grd_->FixedRows(); row < grd_->Rows(); ++row)
        if (grd_->RowOutlineLevel(row) == 1 && RowChanged(row))
            return true;
    return false;
}

// CHGRCD is set as the text "True", so the test is for any non-zero value and not for a certain
// number.
bool frmEditDefaultPros::RowChanged(int Row) const {
    return grd_->ValueMatrix(Row, Column("CHGRCD")) != 0;
}

// Number and name must be both present or both empty; both empty is valid and means no default. A
// number 1234 without a name is reported at the Regis cell, a name with number 0 at the Attorney
// cell. Invalid is set but not reset here, so the caller starts it at false.
void frmEditDefaultPros::ValidateRow(int Row, bool& Invalid) {
    const qint32 regis = qint32(grd_->ValueMatrix(Row, Column("DFTATYRGS")));
    const QString name = grd_->TextMatrix(Row, Column("DFTATYNAM"));
    if (regis > 0 && name.isEmpty()) {
        Invalid = true;
        GoToCell(grd_, Row, Column("DFTATYRGS"), QStringLiteral("Invalid registration number."),
                 QStringLiteral("Error"));
    } else if (!name.isEmpty() && regis == 0) {
        Invalid = true;
        GoToCell(grd_, Row, Column("DFTATYNAM"), QStringLiteral("Invalid attorney name."),
                 QStringLiteral("Error"));
    }
}

// Unchanged rows are skipped, so stored data the user did not touch cannot block a save. Stopping
// at the first problem gives one message and leaves the cursor on its cell.
bool frmEditDefaultPros::HasInvalidRows() {
    for (int row = grd_->FixedRows(); row < grd_->Rows(); ++row) {
        if (grd_->RowOutlineLevel(row) != 1 || !RowChanged(row))
            continue;
        bool invalid = false;
        ValidateRow(row, invalid);
        if (invalid)
            return true;
    }
    return false;
}

void frmEditDefaultPros::grd_KeyPress(int& KeyAscii) {
    // A key typed on a cell starts its editing; the picker that takes the cell over gets it.
    startKey_ = QChar(char16_t(KeyAscii));
    // Runs once the present event has been dealt with. If the key started no editing it is
    // forgotten, and a later edit begun with the mouse does not receive it.
    QTimer::singleShot(0, this, [this] { startKey_ = QChar(); });
}

void frmEditDefaultPros::grd_BeforeEdit(int Row, int Col, bool& Cancel) {
    // Taken and cleared before the early return below, so a refused edit leaves no key behind for
    // the next one.
    const QChar key = startKey_;
    startKey_ = QChar();
    CancelIfReadOnly(grd_, Row, Col, Cancel);
    if (Cancel)
        return;
    ComboBox* picker = nullptr;
    // Opening a picker may set its value and emit signals. While this flag is up SetRowAttorney
    // ignores them, so opening alone does not overwrite the row's attorney.
    OpeningPicker_ = true;
    if (Col == Column("DFTATYRGS"))
        picker = cboDFTATYRGS_;
    else if (Col == Column("DFTATYNAM"))
        picker = cboDFTATYNAM_;
    if (picker)
        picker->BeginCellEdit();
    OpeningPicker_ = false;
    // For other columns there is no picker and the grid goes on with its own editing. The key is
    // passed on when the picker's editor really has the focus.
    if (picker && !key.isNull() && picker->editor()->hasFocus()) {
        // Qt numbers letter keys by their capital, while the text keeps the typed case: "a" is
        // sent as key code 65 with the text "a".
        QKeyEvent press(QEvent::KeyPress, key.toUpper().unicode(), Qt::NoModifier, QString(key));
        QKeyEvent release(QEvent::KeyRelease, key.toUpper().unicode(), Qt::NoModifier,
                          QString(key));
        // sendEvent delivers before it returns, so the events can live on the stack.
        QApplication::sendEvent(picker->editor(), &press);
        QApplication::sendEvent(picker->editor(), &release);
    }
}

void frmEditDefaultPros::cboDFTATYRGS_ItemSelected() {
    const LookupItem chosen = cboDFTATYRGS_->SelectedItem();
    // Sets the other picker to the same attorney, so that both agree whichever is opened next. The
    // row is then written from the same chosen item.
    cboDFTATYNAM_->setDataValue(chosen[QStringLiteral("LAWNAM")]);
    SetRowAttorney(grd_->Row(), chosen[QStringLiteral("LAWRGS")],
                   chosen[QStringLiteral("LAWNAM")].toString());
    MarkRowChanged(grd_->Row());
}

// The mirror of the registration number handler: here the number picker follows the name.
void frmEditDefaultPros::cboDFTATYNAM_ItemSelected() {
    const LookupItem chosen = cboDFTATYNAM_->SelectedItem();
    cboDFTATYRGS_->setDataValue(chosen[QStringLiteral("LAWRGS")]);
    SetRowAttorney(grd_->Row(), chosen[QStringLiteral("LAWRGS")],
                   chosen[QStringLiteral("LAWNAM")].toString());
    MarkRowChanged(grd_->Row());
}

// Ending an edit without a chosen item clears the attorney and marks the row, so Save will delete
// its stored default. With a chosen item there is nothing to do, as the ItemSelected handler
// writes the row.
void frmEditDefaultPros::picker_EditDone(ComboBox* picker) {
    if (picker->ItemChosen())
        return;
    SetRowAttorney(grd_->Row(), 0, QString());
    MarkRowChanged(grd_->Row());
}

void frmEditDefaultPros::cmdSave_Click() {
    // Switched off first, so a second click cannot start another save while this one runs.
    cmdSave_->setEnabled(false);
    if (HasInvalidRows()) {
        // The problem has been shown at its cell; Save stays off until the next change marks a
        // row, and the rows stay changed (closing still asks before they are lost).
        return;
    }
    const int typeCol = Column("DFTATYTYP");
    const int agencyCol = Column("DFTATYAGN");
    const int regisCol = Column("DFTATYRGS");
    // Worked out once before the save, so all rows get the same date, also when the save is
    // repeated past midnight.
    const qint32 today = DateToNumber(QDate::currentDate(), QString(), QStringLiteral("MMddyyyy"));

    // This block can run more than once, so it takes the rows from the grid each time and changes
    // nothing there.
    const SaveAttempts::Outcome outcome = runSave([&]() -> SaveAttempt {
        // Leaving the block before the commit drops this object and with it the work of the
        // attempt.
        DatabaseTransaction transaction;
        if (!transaction.isActive())
            return SaveAttempt::notBegun(transaction);
        const int lastRow = grd_->Rows() - 1;
        for (int row = grd_->FixedRows(); row <= lastRow; ++row) {
            if (grd_->RowOutlineLevel(row) != 1 || !RowChanged(row))
                continue;
            const QString type = grd_->TextMatrix(row, typeCol);
            const qint32 agency = qint32(grd_->ValueMatrix(row, agencyCol));
            const qint32 regis = qint32(grd_->ValueMatrix(row, regisCol));
            // One list serves both the update and the insert, so the two statements must take
            // their parameters in this order, with the key last.
            const QVariantList values{regis, qint32(1), today, userID_, type, agency};
            const QVariantList key{type, agency};
            DefaultQuery_->Execute(DefaultProsecutorStatements::FindDefault(), key);
            if (lastSaveFailed())
                return saveFailure();
            // Noted before the result is closed, because the answer belongs to the open result.
            // Closing comes before the next statement on the same connection.
            const bool exists = !DefaultQuery_->EOF();
            DefaultQuery_->CloseQuery();
            // Stored and cleared is deleted, stored and filled is updated, new and filled is
            // inserted. A row with nothing stored and nothing entered matches no branch and needs
            // no statement.
            if (exists && regis == 0)
                DefaultQuery_->Execute(DefaultProsecutorStatements::DeleteDefault(), key);
            else if (exists && regis > 0)
                DefaultQuery_->Execute(DefaultProsecutorStatements::UpdateDefault(), values);
            else if (!exists && regis > 0)
                DefaultQuery_->Execute(DefaultProsecutorStatements::InsertDefault(), values);
            if (lastSaveFailed())
                return saveFailure();
        }
        if (!transaction.commit())
            return SaveAttempt::notCommitted(transaction);
        return SaveAttempt::done();
    });
    // The failure has been shown and every row of the save rolled back; the rows stay changed.
    if (outcome != SaveAttempts::Outcome::Done) {
        cmdSave_->setEnabled(true);
        return;
    }
    // Must be set before the dialog is closed, since hasPendingChanges would otherwise still find
    // the marked rows.
    rowsWritten_ = true;
    done(QDialog::Accepted);
}

}  // namespace zanto
