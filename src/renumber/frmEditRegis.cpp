/*
 * Lets the clerk give the records that refer to an old registration number a new attorney, group
 * by group, and writes the choices in one transaction. Form_Load creates the query objects and
 * fills the grid through LoadAffectedRecords. The combo box then edits New Name cells in place,
 * and its handlers keep New Name and New Regis. in step. Their writes to New Regis. come back
 * through the grid's CellChanged signal, which decides whether the old attorney may be deleted.
 * cmdSave_Click reads the picks from the grid again, so the grid itself holds the state between
 * picking and saving.
 */
#include "frmEditRegis.h"

#include <QApplication>
#include <QDate>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "api/clsDefaultProsecutors.h"
#include "core/lookup/AttorneyLookupStatements.h"
#include "core/renumber/RegisApply.h"
#include "core/renumber/RegisPreview.h"
#include "core/save/SaveAttempts.h"
#include "data/Database.h"
#include "data/DatabaseTransaction.h"
#include "data/clsAS400Query.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/MailSlot.h"
#include "ui/controls/ProgressBar.h"
#include "ui/forms/MessageBox.h"
#include "ui/forms/WaitCursor.h"
#include "ui/grid/GridColors.h"
#include "ui/grid/GridFunctions.h"
#include "ui/grid/VSFlexGrid.h"

namespace zanto {

namespace {

constexpr int DataTypeLong = 3;
// The order of the first four entries matters: LoadAffectedRecords adds a row as one tab-separated
// string that fills the cells from the left. The handlers find their columns by key. The two
// hidden columns are still needed, because the save reads the record types and the old number back
// from them.
constexpr GridColumn kColumns[] = {
    {"RCDTYP", "Record", 1200, VSFlexGrid::AlignGeneral, VSFlexGrid::DataTypeEmpty, true},
    {"RCDCNT", "Count", 720, VSFlexGrid::AlignRightCenter, DataTypeLong, false},
    {"OLDRGS", "Old Regis.", 1200, VSFlexGrid::AlignRightCenter, DataTypeLong, true},
    {"OLDNAM", "Old Name", 3405, VSFlexGrid::AlignGeneral, VSFlexGrid::DataTypeEmpty, false},
    {"NEWNAM", "New Name", 3405, VSFlexGrid::AlignLeftCenter, VSFlexGrid::DataTypeEmpty, false},
    {"NEWRGS", "New Regis.", 1200, VSFlexGrid::AlignRightCenter, DataTypeLong, false},
};
constexpr int kColumnCount = int(std::size(kColumns));

const char* const kCaption = "Change Attorney Registration ";

}  // namespace

// Builds and wires the controls without touching the database; the query objects come in
// Form_Load, once the caller has set the old number. The controls are children of the window, so
// Qt deletes them with it.
frmEditRegis::frmEditRegis(QWidget* parent)
    : SuiteForm(parent),
      grd_(new VSFlexGrid(this)),
      cboAttorneys_(new ComboBox(this)),
      chkDeleteAttorney_(new CheckBox(this)),
      cmdSave_(new QPushButton(tr("Save"), this)),
      cmdExit_(new QPushButton(tr("Exit"), this)),
      prgBar_(new ProgressBar(this)),
      mailslot_(new MailSlot(this)) {
    setObjectName(QStringLiteral("frmEditRegis"));
    grd_->setObjectName(QStringLiteral("grd"));
    cboAttorneys_->setObjectName(QStringLiteral("cboAttorneys"));
    chkDeleteAttorney_->setObjectName(QStringLiteral("chkDeleteAttorney"));
    cmdSave_->setObjectName(QStringLiteral("cmdSave"));
    cmdExit_->setObjectName(QStringLiteral("cmdExit"));
    prgBar_->setObjectName(QStringLiteral("prgBar"));
    mailslot_->setObjectName(QStringLiteral("mailslot"));
    setWindowTitle(QString::fromLatin1(kCaption));

    // The grid as designed: one header row, no fixed column, edited by keyboard and mouse; the
    // grid is shown once loaded.
    grd_->setFixedRows(1);
    grd_->setFixedCols(0);
    grd_->setRows(1);
    grd_->setEditable(VSFlexGrid::EditKeyboardMouse);
    SetGridColumns(grd_, kColumns);
    grd_->setVisible(false);

    // The attorney picker edits the New Name cells in place; it is not shown otherwise.
    cboAttorneys_->setSetting(QStringLiteral("recordsource"),
                              AttorneyLookupStatements::ByNameSource());
    cboAttorneys_->setSetting(QStringLiteral("maxlength"), 35);
    cboAttorneys_->setSetting(QStringLiteral("datafieldtodisplay"), 1);
    cboAttorneys_->hide();

    chkDeleteAttorney_->setValuetype(CheckBox::Boolean);
    chkDeleteAttorney_->setCaption(tr("Delete attorney record after re-numbering"));
    // Both start disabled: the delete option opens through UpdateDeleteOption, Save with the first
    // picked attorney.
    chkDeleteAttorney_->setEnabled(false);
    cmdSave_->setEnabled(false);
    // Push buttons in a dialog are auto-default, so Enter pressed in the grid or the picker could
    // otherwise click Save or Exit.
    cmdSave_->setAutoDefault(false);
    cmdExit_->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkDeleteAttorney_);
    buttons->addStretch(1);
    buttons->addWidget(cmdSave_);
    buttons->addWidget(cmdExit_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grd_, 1);
    layout->addLayout(buttons);

    // Each column at least as wide as its (bold) caption in the screen's font; the window wide
    // enough for the shown columns and the vertical scroll bar.
    QFont bold = grd_->font();
    bold.setBold(true);
    const QFontMetrics captions(bold);
    int pixels = 0;
    for (int c = 0; c < kColumnCount; ++c) {
        // The comparison is made in pixels and the result turned back into twips for the grid. A
        // column designed 80 pixels wide whose caption needs 85 becomes 95 wide, the 10 extra
        // pixels included.
        const int caption = captions.horizontalAdvance(grd_->TextMatrix(0, c)) + 10;
        const int width = std::max(kColumns[c].width / VSFlexGrid::TwipsPerPixel, caption);
        grd_->setColWidth(c, width * VSFlexGrid::TwipsPerPixel);
        if (!kColumns[c].hidden)
            pixels += width;
    }
    pixels += style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * grd_->frameWidth() + 2;
    const QMargins m = layout->contentsMargins();
    resize(pixels + m.left() + m.right(), 280);

    connect(grd_, &VSFlexGrid::BeforeEdit, this, &frmEditRegis::grd_BeforeEdit);
    connect(grd_, &VSFlexGrid::KeyPress, this, &frmEditRegis::grd_KeyPress);
    // The picker's handlers do not call UpdateDeleteOption themselves; the delete option follows
    // their writes to New Regis. through this connection.
    connect(grd_, &VSFlexGrid::CellChanged, this, &frmEditRegis::grd_CellChanged);
    connect(cboAttorneys_, &ComboBox::ListOpening, this, &frmEditRegis::cboAttorneys_ListOpening);
    connect(cboAttorneys_, &ComboBox::ItemSelected, this, &frmEditRegis::cboAttorneys_ItemSelected);
    connect(cboAttorneys_, &ComboBox::Change, this, &frmEditRegis::cboAttorneys_Change);
    connect(cboAttorneys_, &ComboBox::EditDone, this, &frmEditRegis::cboAttorneys_EditDone);
    connect(cmdSave_, &QPushButton::clicked, this, &frmEditRegis::cmdSave_Click);
    connect(cmdExit_, &QPushButton::clicked, this, &frmEditRegis::cmdExit_Click);
}

frmEditRegis::~frmEditRegis() = default;

void frmEditRegis::parentHandleChanged(qint32 handle) {
    mailslot_->setParentHandle(handle);
}

// Looks a column up by its key in kColumns, so the handlers do not depend on column positions.
int frmEditRegis::Column(const char* key) const {
    return grd_->ColIndex(QString::fromLatin1(key));
}

// ---------------------------------------------------------------------------------------------
// Load, preview and closing

void frmEditRegis::Form_Load() {
    // The title shows the old number, and the preview is bound to it, so OldRegis has to be set
    // before the window loads.
    setWindowTitle(QStringLiteral("PC/TELO - ") + QString::fromLatin1(kCaption) +
                   QStringLiteral(" - ") + QString::number(oldRegis_));
    SetGridDefaultColors(grd_, true);
    // Has to exist before LoadAffectedRecords runs its statement. Until then the pointer is null,
    // which cmdSave_Click checks.
    adoMASTER_ = createService("adoMASTER");
    DefaultProsecutors_ = watchErrors(new clsDefaultProsecutors(this));
    cboAttorneys_->setGrid(grd_);
    cboAttorneys_->setSetting(
        QStringLiteral("headercaptions"),
        QStringLiteral("Regis.\tAttorney\tActive\tStreet 1\tStreet 2\tCity\tState\tZip"));
    grd_->setVisible(true);
    // False stands for an empty preview as well as for a failed statement; either way the window
    // is to close, but the rest of this handler still runs.
    if (!LoadAffectedRecords())
        scheduleUnload();
    chkDeleteAttorney_->setEnabled(false);
}

// Folds the preview's rows into one grid row per number and stored name. If type A with 3 records
// and type B with 2 share a key, the row ends up with the types "A,B" and the count 5. Also
// returns false when a statement failed, even if some rows had been read by then.
bool frmEditRegis::LoadAffectedRecords() {
    // Holds the Loading phase until the method returns; grd_CellChanged ignores the grid's changes
    // meanwhile.
    const PhaseScope loading(this, Phase::Loading);
    BeginGridLoad(this, grd_, false, true, false);
    const int typeCol = Column("RCDTYP");
    const int countCol = Column("RCDCNT");
    adoMASTER_->Execute(PreviewStatement(), {oldRegis_, oldRegis_, oldRegis_, oldRegis_});
    // Has to be read before the loop, which leaves the query at its end whether or not there were
    // rows.
    const bool found = !adoMASTER_->EOF();
    const QChar tab(u'\t');
    // A failure ends the loop too, even when EOF does not report the end.
    while (!adoMASTER_->EOF() && !lastLoadFailed()) {
        const QString type = adoMASTER_->FieldValue(QStringLiteral("RCDTYP")).toString();
        const QVariant regis = adoMASTER_->FieldValue(QStringLiteral("MASATR"));
        const QString name = adoMASTER_->FieldValue(QStringLiteral("MASATY")).toString();
        const qint64 count = adoMASTER_->FieldValue(QStringLiteral("RCDCNT")).toLongLong();
        const QString key = GroupKey(regis, name);
        const int row = grd_->FindRow(key);
        // A result above the first data row means that the key is not in the grid yet.
        if (row >= grd_->FixedRows()) {
            grd_->setTextMatrix(row, typeCol,
                                grd_->TextMatrix(row, typeCol) + QLatin1Char(',') + type);
            grd_->setTextMatrix(row, countCol,
                                QString::number(qint64(grd_->ValueMatrix(row, countCol)) + count));
        } else {
            // Four values for six columns: New Name and New Regis. stay empty until the clerk
            // picks.
            grd_->AddItem(type + tab + QString::number(count) + tab +
                          QString::number(regis.toLongLong()) + tab + name);
            // The key stays with the row, so that FindRow meets it when a later record belongs to
            // the same group.
            grd_->setRowData(grd_->Rows() - 1, key);
        }
        adoMASTER_->MoveNext();
    }
    adoMASTER_->CloseQuery();
    // After a failed statement the error has been shown; an empty preview is not reported too.
    EndGridLoad(this, grd_, !lastLoadFailed(), true, true);
    if (grd_->Rows() > grd_->FixedRows()) {
        // The picked attorneys read in the grid's own colour, apart from what was found; the
        // clerk starts on the first row's New Name, where typing opens the attorney picker.
        grd_->setCell(VSFlexGrid::CellForeColor, grd_->FixedRows(), Column("NEWNAM"),
                      grd_->Rows() - 1, Column("NEWRGS"), QVariant());
        grd_->Select(grd_->FixedRows(), Column("NEWNAM"));
    }
    return found && !lastLoadFailed();
}

void frmEditRegis::cmdExit_Click() {
    close();
}

// ---------------------------------------------------------------------------------------------
// Picking the new attorney

void frmEditRegis::grd_KeyPress(int& KeyAscii) {
    // A key typed on a cell starts its editing; the picker that takes the cell over gets it.
    startKey_ = QChar(char16_t(KeyAscii));
    // The zero timer fires once control is back in the event loop. A key that started no edit is
    // forgotten by then and cannot slip into a later edit begun with the mouse.
    QTimer::singleShot(0, this, [this] { startKey_ = QChar(); });
}

// Refuses editing outside the New Name cells of the data rows. For those it notes the row's
// present number, opens the picker over the cell and passes on the key that started the edit.
void frmEditRegis::grd_BeforeEdit(int Row, int Col, bool& Cancel) {
    // Taken and cleared before the checks, so a refused edit leaves no key behind for the next
    // one.
    const QChar key = startKey_;
    startKey_ = QChar();
    if (Col != Column("NEWNAM") || Row < grd_->FixedRows()) {
        Cancel = true;
        return;
    }
    // Noted before the picker opens, because its handlers rely on both values:
    // cboAttorneys_EditDone falls back on this number when no attorney was chosen.
    editStartRegis_ = grd_->TextMatrix(Row, Column("NEWRGS"));
    pickedInEdit_ = false;
    cboAttorneys_->BeginCellEdit();
    // There is no key when the edit did not begin with typing, and without the focus the picker's
    // editor is not ready to take one.
    if (!key.isNull() && cboAttorneys_->editor()->hasFocus()) {
        // Qt's key codes for letters are those of the capitals, while the text keeps the character
        // as typed: an "s" is sent with code 0x53 and the text "s".
        QKeyEvent press(QEvent::KeyPress, key.toUpper().unicode(), Qt::NoModifier, QString(key));
        QKeyEvent release(QEvent::KeyRelease, key.toUpper().unicode(), Qt::NoModifier,
                          QString(key));
        // sendEvent delivers at once and does not take ownership, so the events can live on the
        // stack.
        QApplication::sendEvent(cboAttorneys_->editor(), &press);
        QApplication::sendEvent(cboAttorneys_->editor(), &release);
    }
}

// Opens the list at the attorney the row already has. The search goes by registration number, not
// by name, and is skipped when the text is empty, the row has no new number or the list has no
// entries.
void frmEditRegis::cboAttorneys_ListOpening() {
    const int row = grd_->Row();
    const int regisCol = Column("NEWRGS");
    if (cboAttorneys_->Text().isEmpty() || grd_->ValueMatrix(row, regisCol) <= 0 ||
        cboAttorneys_->ListCount() < 1)
        return;
    const int found =
        cboAttorneys_->FindItem(grd_->TextMatrix(row, regisCol),
                                cboAttorneys_->ColumnIndex(QStringLiteral("LAWRGS")), 0, 0);
    if (found > 0)
        cboAttorneys_->setListIndex(found);
}

// Copies the chosen attorney's number and name into the current row. The flag tells
// cboAttorneys_EditDone that the number now in the row is a real choice and must not be replaced
// by the earlier one.
void frmEditRegis::cboAttorneys_ItemSelected() {
    const LookupItem chosen = cboAttorneys_->SelectedItem();
    const int row = grd_->Row();
    pickedInEdit_ = true;
    grd_->setTextMatrix(row, Column("NEWRGS"),
                        QString::number(chosen[QStringLiteral("LAWRGS")].toLongLong()));
    grd_->setTextMatrix(row, Column("NEWNAM"), chosen[QStringLiteral("LAWNAM")].toString());
    // Save stays enabled from the first pick on; rows that IsRowChanged does not accept are
    // skipped by the run.
    cmdSave_->setEnabled(true);
}

// Emptying the text, blanks included, takes the number away at once. Other typing leaves the
// number alone until the edit ends, and changes outside a cell edit are ignored.
void frmEditRegis::cboAttorneys_Change() {
    if (!cboAttorneys_->isEditingCell() || !cboAttorneys_->Text().trimmed().isEmpty())
        return;
    grd_->setTextMatrix(grd_->Row(), Column("NEWRGS"), QString());
}

void frmEditRegis::cboAttorneys_EditDone() {
    // A name shows only with the number it stands for: an edit left without a choice keeps (or
    // gets back) the attorney the row had; an emptied cell has none.
    const int row = grd_->Row();
    // Suppose the row began with 120 and the clerk emptied the text, which cleared the number,
    // then typed again without choosing. If the name cell holds text at the end, 120 is written
    // back.
    const int regisCol = Column("NEWRGS");
    const int nameCol = Column("NEWNAM");
    if (grd_->TextMatrix(row, nameCol).trimmed().isEmpty())
        grd_->setTextMatrix(row, regisCol, QString());
    else if (!pickedInEdit_)
        grd_->setTextMatrix(row, regisCol, editStartRegis_);
    // Has to come after the number is settled: a row that had no attorney before and got only
    // typed text has no number here, so the text goes too.
    if (grd_->TextMatrix(row, regisCol).isEmpty())
        grd_->setTextMatrix(row, nameCol, QString());
    pickedInEdit_ = false;
}

// Only a new number can change whether the old attorney may be deleted.
void frmEditRegis::grd_CellChanged(int Row, int Col) {
    Q_UNUSED(Row);
    if (Col == Column("NEWRGS") && phase() != Phase::Loading)
        UpdateDeleteOption();
}

void frmEditRegis::UpdateDeleteOption() {
    // Only when every group goes to another attorney may the old one be deleted.
    const int regisCol = Column("NEWRGS");
    // A grid without data rows never offers the deletion.
    bool available = grd_->Rows() > grd_->FixedRows();
    for (int row = grd_->FixedRows(); row < grd_->Rows() && available; ++row) {
        // An empty cell counts as 0. With three rows whose new numbers are 200, 200 and nothing,
        // the third makes the option unavailable.
        const qint32 regis = qint32(grd_->ValueMatrix(row, regisCol));
        if (regis == 0 || regis == oldRegis_)
            available = false;
    }
    chkDeleteAttorney_->setEnabled(available);
    // cmdSave_Click looks only at the tick, not at whether the box is enabled, so a disabled box
    // must not stay ticked.
    if (!available)
        chkDeleteAttorney_->setValue(false);
}

// ---------------------------------------------------------------------------------------------
// Apply

void frmEditRegis::ApplyRecordType(int Row, const QString& RecordType) {
    // The row's values are read from the grid at the call, so the update uses the picks as they
    // stand.
    const RenumberRow row{
        grd_->TextMatrix(Row, Column("RCDTYP")), qint32(grd_->ValueMatrix(Row, Column("OLDRGS"))),
        grd_->TextMatrix(Row, Column("OLDNAM")), qint32(grd_->ValueMatrix(Row, Column("NEWRGS"))),
        grd_->TextMatrix(Row, Column("NEWNAM"))};
    // The date goes along as text, month first: the fifth of March begins with 0305, followed by
    // the four-digit year.
    const auto update = UpdateFor(RecordType, row, userID_,
                                  QDate::currentDate().toString(QStringLiteral("MMddyyyy")));
    if (!update)
        return;
    // Set before the statement runs, so the bar names the step in progress.
    prgBar_->setText(update->ProgressText);
    // The outcome is not returned; the caller has to ask lastSaveFailed after each call.
    adoMASTER_->Execute(update->Statement, update->Params);
}

// Runs the whole change as one attempt that runSave may repeat. Inside it the order is fixed: the
// row updates and default prosecutor entries first, then the count of remaining references, then
// the deletion, then the commit. Returning before the commit gives up everything the attempt
// wrote.
void frmEditRegis::cmdSave_Click() {
    if (!adoMASTER_)
        return;
    // The option as the clerk left it; references found by the run untick it once it is through.
    const bool deleteAsked = chkDeleteAttorney_->isChecked();
    bool stillReferred = false;
    bool deleted = false;
    // The bar covers Exit while the run lasts, a failure's box included.
    prgBar_->ShowAt(grd_->Rows() - grd_->FixedRows(), cmdExit_);
    SaveAttempts::Outcome outcome;
    {
        // Lives only in this block, so the normal cursor is back before the closing message boxes.
        const WaitCursor hourglass;
        outcome = runSave([&]() -> SaveAttempt {
            // Cleared in each attempt: a repeated run must not report what a rolled-back one had
            // found or deleted.
            stillReferred = false;
            deleted = false;
            prgBar_->setValue(0);
            DatabaseTransaction transaction;
            if (!transaction.isActive())
                return SaveAttempt::notBegun(transaction);
            // Renames of case rows queue behind each other (see the editor's name cascade).
            if (!Database::serialise(Database::SerialLock::CaseNames, 0))
                return SaveAttempt::lockRefused();
            for (int r = grd_->FixedRows(); r < grd_->Rows(); ++r) {
                const RenumberRow row{grd_->TextMatrix(r, Column("RCDTYP")),
                                      qint32(grd_->ValueMatrix(r, Column("OLDRGS"))),
                                      grd_->TextMatrix(r, Column("OLDNAM")),
                                      qint32(grd_->ValueMatrix(r, Column("NEWRGS"))),
                                      grd_->TextMatrix(r, Column("NEWNAM"))};
                // Rows without a change are skipped but still move the bar, whose maximum is the
                // number of data rows.
                if (IsRowChanged(row)) {
                    // Splits the list of types that LoadAffectedRecords joined with commas, so
                    // each kind of reference gets its own statement.
                    for (const QString& code : RecordTypeCodes(row.RecordTypes)) {
                        ApplyRecordType(r, code);
                        if (lastSaveFailed())
                            return saveFailure();
                    }
                    // Runs once per changed row, after its record types, and inside the same
                    // transaction.
                    DefaultProsecutors_->ReNumber(row.OldRegis, 0, row.NewRegis, 0);
                    if (lastSaveFailed())
                        return saveFailure();
                }
                prgBar_->setValue(prgBar_->Value() + 1);
            }

            if (deleteAsked) {
                // Counted after the updates and in the same transaction, so the references just
                // moved no longer count for the old number.
                adoMASTER_->Execute(ReferenceCountStatement(),
                                    {oldRegis_, oldRegis_, oldRegis_, oldRegis_});
                while (!adoMASTER_->EOF()) {
                    // One kind of record that still refers to the old number is enough to keep the
                    // attorney.
                    if (adoMASTER_->FieldValue(QStringLiteral("RCDCNT")).toLongLong() > 0) {
                        stillReferred = true;
                        break;
                    }
                    adoMASTER_->MoveNext();
                }
                adoMASTER_->CloseQuery();
                // Has to be checked before the result is used: a failed count returns no rows,
                // which would look like no references and lead to the deletion.
                if (lastSaveFailed())
                    return saveFailure();
                if (!stillReferred) {
                    DefaultProsecutors_->Delete(oldRegis_, 0);
                    if (lastSaveFailed())
                        return saveFailure();
                    // True only when a record was really removed; the message about the deletion
                    // depends on it.
                    deleted = adoMASTER_->Execute(DeleteAttorneyStatement(), {oldRegis_}) > 0;
                    if (lastSaveFailed())
                        return saveFailure();
                }
            }
            if (!transaction.commit())
                return SaveAttempt::notCommitted(transaction);
            return SaveAttempt::done();
        });
    }
    prgBar_->hide();
    // The failure has been shown: the window closes, unless the database was busy or the
    // connection lost, when it stays with the clerk's picks for another Save.
    if (outcome != SaveAttempts::Outcome::Done)
        return;
    // The renumbering is committed all the same; only the deletion was left out.
    if (stillReferred)
        chkDeleteAttorney_->setValue(false);

    if (deleted)
        MessageBox::show(this, QStringLiteral("Attorney record has been deleted."),
                         QStringLiteral("Done"), MessageBox::Buttons::OkOnly,
                         MessageBox::Icon::None);
    // Sent only after the commit, so the windows that listen read the new numbers.
    mailslot_->Send(QStringLiteral("SAVE"));
    MessageBox::show(this, QStringLiteral("Done"),
                     QStringLiteral("Change Attorney Registration Number"),
                     MessageBox::Buttons::OkOnly, MessageBox::Icon::None);
    done(QDialog::Accepted);
}

}  // namespace zanto
