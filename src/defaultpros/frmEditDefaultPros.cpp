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
#include <iterator>

#include "core/defaultpros/DefaultProsecutorStatements.h"
#include "core/format/Formatting.h"
#include "core/lookup/AttorneyLookupStatements.h"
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
constexpr int kColumnCount = int(std::size(kColumns));

const QString kCaptions =
    QStringLiteral("Regis.\tAttorney\tActive\tStreet 1\tStreet 2\tCity\tState\tZip");
const QString kKeys = QStringLiteral("LAWRGS|LAWNAM");

void setUpPicker(ComboBox* picker, const QString& source) {
    picker->setSetting(QStringLiteral("recordsource"), source);
    picker->setSetting(QStringLiteral("headercaptions"), kCaptions);
    picker->setSetting(QStringLiteral("keyitems"), kKeys);
    picker->setSetting(QStringLiteral("maxlength"), 35);
    picker->hide();
}

}  // namespace

frmEditDefaultPros::frmEditDefaultPros(QWidget* parent)
    : SuiteForm(parent),
      grd(new VSFlexGrid(this)),
      cboDFTATYRGS(new ComboBox(this)),
      cboDFTATYNAM(new ComboBox(this)),
      cmdSave(new QPushButton(tr("&Save"), this)),
      cmdExit(new QPushButton(tr("E&xit"), this)) {
    setObjectName(QStringLiteral("frmEditDefaultPros"));
    grd->setObjectName(QStringLiteral("grd"));
    cboDFTATYRGS->setObjectName(QStringLiteral("cboDFTATYRGS"));
    cboDFTATYNAM->setObjectName(QStringLiteral("cboDFTATYNAM"));
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdSave->setAutoDefault(false);
    cmdExit->setAutoDefault(false);

    // The grid as designed: one fixed row and column, an outline tree in the fixed column.
    grd->setFixedRows(1);
    grd->setFixedCols(1);
    grd->setRows(1);
    grd->setEditable(VSFlexGrid::EditKeyboardMouse);
    grd->setOutlineBar(1);
    grd->setOutlineCol(0);
    SetGridColumns(grd, kColumns);

    // The pickers edit the grid's cells in place; they are not shown otherwise.
    setUpPicker(cboDFTATYRGS, AttorneyLookupStatements::ByRegisSource());
    cboDFTATYRGS->setSetting(QStringLiteral("datatype"), ComboBox::Digits);
    cboDFTATYRGS->setSetting(QStringLiteral("datafield"), 0);
    setUpPicker(cboDFTATYNAM, AttorneyLookupStatements::ByNameSource());
    cboDFTATYNAM->setSetting(QStringLiteral("datafield"), 1);
    cboDFTATYNAM->setSetting(QStringLiteral("datafieldtodisplay"), 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grd, 1);
    layout->addLayout(buttons);

    connect(grd, &VSFlexGrid::BeforeEdit, this, &frmEditDefaultPros::grd_BeforeEdit);
    connect(grd, &VSFlexGrid::KeyPress, this, &frmEditDefaultPros::grd_KeyPress);
    connect(cboDFTATYRGS, &ComboBox::ItemSelected, this,
            &frmEditDefaultPros::cboDFTATYRGS_ItemSelected);
    connect(cboDFTATYNAM, &ComboBox::ItemSelected, this,
            &frmEditDefaultPros::cboDFTATYNAM_ItemSelected);
    connect(cboDFTATYRGS, &ComboBox::EditDone, this, [this] { picker_EditDone(cboDFTATYRGS); });
    connect(cboDFTATYNAM, &ComboBox::EditDone, this, [this] { picker_EditDone(cboDFTATYNAM); });
    connect(cmdSave, &QPushButton::clicked, this, &frmEditDefaultPros::cmdSave_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);

    setDiscardButton(cmdSave);
    keepOpenAfterFailedSave(true);
    loadNow();
}

frmEditDefaultPros::~frmEditDefaultPros() = default;

void frmEditDefaultPros::Form_Load() {
    setWindowTitle(QStringLiteral("PC/TELO") + QStringLiteral(" - ") +
                   tr("Edit Default Prosecutor Information"));
    TypeQuery = createService("TypeQuery");
    AgencyQuery = createService("AgencyQuery");
    DefaultQuery = createService("DefaultQuery");
    SetGridDefaultColors(grd, true);
    LoadGrid();
    cboDFTATYRGS->setGrid(grd);
    cboDFTATYNAM->setGrid(grd);
    FitToGrid();
    // After a failed load (the error has been shown) the unload timer closes the window: an
    // incomplete grid is not offered for editing.
}

void frmEditDefaultPros::FitColumn(int Col) {
    // The designed width, or wider where the screen font needs it: the text after the cell's
    // margins and, in the outline column, after the level's indent and the node button.
    constexpr int margin = 3, indent = 12, button = 9;
    int pixels = kColumns[Col].width / VSFlexGrid::TwipsPerPixel;
    QFont bold = grd->font();
    bold.setBold(true);
    const QFontMetrics plain(grd->font()), strong(bold);
    for (int row = 0; row < grd->Rows(); ++row) {
        const bool isBold =
            row < grd->FixedRows() || grd->Cell(VSFlexGrid::CellFontBold, row, Col).toBool();
        int left = margin;
        if (Col == grd->OutlineCol() && row >= grd->FixedRows())
            left += grd->RowOutlineLevel(row) * indent + button + margin;
        const QString text = grd->TextMatrix(row, Col);
        const int width = left + (isBold ? strong : plain).horizontalAdvance(text) + margin + 2;
        pixels = std::max(pixels, width);
    }
    grd->setColWidth(Col, pixels * VSFlexGrid::TwipsPerPixel);
}

void frmEditDefaultPros::FitToGrid() {
    FitColumn(0);
    FitColumn(Column("DFTATYNAM"));
    // Wide enough for every shown column and the vertical scroll bar; the window may be made
    // narrower than that, not wider.
    int pixels = 0;
    for (int c = 0; c < grd->Cols(); ++c)
        if (!grd->ColHidden(c))
            pixels += grd->ColWidth(c) / VSFlexGrid::TwipsPerPixel;
    pixels += style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * grd->frameWidth() + 2;
    const QMargins m = layout()->contentsMargins();
    resize(pixels + m.left() + m.right(), 560);
    maxWidth_ = width();
    setMaximumWidth(maxWidth_);
}

int frmEditDefaultPros::Column(const char* key) const {
    return grd->ColIndex(QString::fromLatin1(key));
}

void frmEditDefaultPros::LoadGrid() {
    const PhaseScope loading(this, Phase::Loading);
    TypeQuery->setSQL(DefaultProsecutorStatements::CaseTypes());
    AgencyQuery->setSQL(DefaultProsecutorStatements::Agencies());
    DefaultQuery->setSQL(DefaultProsecutorStatements::DefaultWithName());
    DefaultQuery->setPrepared(true);

    const QChar tab(u'\t');
    // The case types and the agencies are read in full before the rows' defaults: a result
    // must not stay open on the connection while another statement runs (PostgreSQL's driver
    // drops it).
    QList<QPair<QString, QString>> types;  // code, description
    TypeQuery->Execute();
    while (!TypeQuery->EOF() && !lastLoadFailed()) {
        types.append({TypeQuery->FieldValue(QStringLiteral("TYPCTP")).toString().trimmed(),
                      TypeQuery->FieldValue(QStringLiteral("TYPDSC")).toString()});
        TypeQuery->MoveNext();
    }
    TypeQuery->CloseQuery();
    QList<QPair<qint32, QString>> agencies;  // code, name
    bool agenciesRead = false;

    for (const auto& [code, description] : std::as_const(types)) {
        if (lastLoadFailed())
            break;
        const int typeRow = grd->Rows();
        AddOutlineRow(grd, description + tab + code, typeRow, 0, true);
        grd->setCell(VSFlexGrid::CellForeColor, typeRow, grd->FixedCols(), typeRow, grd->Cols() - 1,
                     ReadOnlyForeColor);
        grd->setCell(VSFlexGrid::CellFontBold, typeRow, 0, true);
        if (code == QLatin1String("TR") || code == QLatin1String("OV")) {
            if (!agenciesRead) {
                agenciesRead = true;
                AgencyQuery->Execute();
                while (!AgencyQuery->EOF() && !lastLoadFailed()) {
                    agencies.append({AgencyQuery->FieldValue(QStringLiteral("AGNCOD")).toInt(),
                                     AgencyQuery->FieldValue(QStringLiteral("AGNLIT")).toString()});
                    AgencyQuery->MoveNext();
                }
                AgencyQuery->CloseQuery();
            }
            for (const auto& [agency, name] : std::as_const(agencies)) {
                if (lastLoadFailed())
                    break;
                AddOutlineRow(grd, name + tab + code + tab + QString::number(agency), grd->Rows(),
                              1, false);
                LoadRowDefault(grd->Rows() - 1);
            }
        } else {
            AddOutlineRow(grd, QStringLiteral("All Agencies") + tab + code + tab + QLatin1Char('0'),
                          grd->Rows(), 1, false);
            LoadRowDefault(grd->Rows() - 1);
        }
    }
    TypeQuery->CloseQuery();
    AgencyQuery->CloseQuery();
    DefaultQuery->CloseQuery();

    if (grd->Rows() > grd->FixedRows())
        grd->setCell(VSFlexGrid::CellForeColor, grd->FixedRows(), Column("DFTATYUDT"),
                     grd->Rows() - 1, grd->Cols() - 1, ReadOnlyForeColor);
    cmdSave->setEnabled(false);
}

void frmEditDefaultPros::LoadRowDefault(int Row) {
    ClearBooleanCells(grd, Row);
    DefaultQuery->Execute(QString(), {grd->TextMatrix(Row, Column("DFTATYTYP")),
                                      qint32(grd->ValueMatrix(Row, Column("DFTATYAGN")))});
    if (DefaultQuery->EOF())
        return;
    SetRowAttorney(Row, DefaultQuery->FieldValue(QStringLiteral("DFTATYRGS")),
                   DefaultQuery->FieldValue(QStringLiteral("LAWNAM")).toString());
    const QVariant changed =
        NumberToDate(DefaultQuery->FieldValue(QStringLiteral("DFTATYUDT")).toInt(),
                     QStringLiteral("##/##/####"), QStringLiteral("MM/dd/yyyy"));
    grd->setTextMatrix(Row, Column("DFTATYUDT"), changed.toString());
    grd->setTextMatrix(Row, Column("DFTATYUSR"),
                       DefaultQuery->FieldValue(QStringLiteral("DFTATYUSR")).toString().trimmed());
}

void frmEditDefaultPros::SetRowAttorney(int Row, const QVariant& Regis, const QString& Name) {
    if (OpeningPicker)
        return;
    const qint32 regis = Regis.toInt();
    grd->setTextMatrix(Row, Column("DFTATYRGS"), regis == 0 ? QString() : QString::number(regis));
    grd->setTextMatrix(Row, Column("DFTATYNAM"), Name);
}

void frmEditDefaultPros::MarkRowChanged(int Row) {
    grd->setTextMatrix(Row, Column("CHGRCD"), QStringLiteral("True"));
    grd->setTextMatrix(Row, Column("DFTATYUDT"),
                       QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")));
    grd->setTextMatrix(Row, Column("DFTATYUSR"), userID_);
    cmdSave->setEnabled(true);
}

bool frmEditDefaultPros::RowChanged(int Row) const {
    return grd->ValueMatrix(Row, Column("CHGRCD")) != 0;
}

void frmEditDefaultPros::ValidateRow(int Row, bool& Invalid) {
    const qint32 regis = qint32(grd->ValueMatrix(Row, Column("DFTATYRGS")));
    const QString name = grd->TextMatrix(Row, Column("DFTATYNAM"));
    if (regis > 0 && name.isEmpty()) {
        Invalid = true;
        GoToCell(grd, Row, Column("DFTATYRGS"), QStringLiteral("Invalid registration number."),
                 QStringLiteral("Error"));
    } else if (!name.isEmpty() && regis == 0) {
        Invalid = true;
        GoToCell(grd, Row, Column("DFTATYNAM"), QStringLiteral("Invalid attorney name."),
                 QStringLiteral("Error"));
    }
}

bool frmEditDefaultPros::HasInvalidRows() {
    for (int row = grd->FixedRows(); row < grd->Rows(); ++row) {
        if (grd->RowOutlineLevel(row) != 1 || !RowChanged(row))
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
    QTimer::singleShot(0, this, [this] { startKey_ = QChar(); });
}

void frmEditDefaultPros::grd_BeforeEdit(int Row, int Col, bool& Cancel) {
    const QChar key = startKey_;
    startKey_ = QChar();
    CancelIfReadOnly(grd, Row, Col, Cancel);
    if (Cancel)
        return;
    ComboBox* picker = nullptr;
    OpeningPicker = true;
    if (Col == Column("DFTATYRGS"))
        picker = cboDFTATYRGS;
    else if (Col == Column("DFTATYNAM"))
        picker = cboDFTATYNAM;
    if (picker)
        picker->BeginCellEdit();
    OpeningPicker = false;
    if (picker && !key.isNull() && picker->editor()->hasFocus()) {
        QKeyEvent press(QEvent::KeyPress, key.toUpper().unicode(), Qt::NoModifier, QString(key));
        QKeyEvent release(QEvent::KeyRelease, key.toUpper().unicode(), Qt::NoModifier,
                          QString(key));
        QApplication::sendEvent(picker->editor(), &press);
        QApplication::sendEvent(picker->editor(), &release);
    }
}

void frmEditDefaultPros::cboDFTATYRGS_ItemSelected() {
    const LookupItem chosen = cboDFTATYRGS->SelectedItem();
    cboDFTATYNAM->setDataValue(chosen[QStringLiteral("LAWNAM")]);
    SetRowAttorney(grd->Row(), chosen[QStringLiteral("LAWRGS")],
                   chosen[QStringLiteral("LAWNAM")].toString());
    MarkRowChanged(grd->Row());
}

void frmEditDefaultPros::cboDFTATYNAM_ItemSelected() {
    const LookupItem chosen = cboDFTATYNAM->SelectedItem();
    cboDFTATYRGS->setDataValue(chosen[QStringLiteral("LAWRGS")]);
    SetRowAttorney(grd->Row(), chosen[QStringLiteral("LAWRGS")],
                   chosen[QStringLiteral("LAWNAM")].toString());
    MarkRowChanged(grd->Row());
}

void frmEditDefaultPros::picker_EditDone(ComboBox* picker) {
    if (picker->ItemChosen())
        return;
    SetRowAttorney(grd->Row(), 0, QString());
    MarkRowChanged(grd->Row());
}

void frmEditDefaultPros::cmdSave_Click() {
    cmdSave->setEnabled(false);
    if (HasInvalidRows()) {
        // The problem has been shown at its cell; the rows stay changed, and so does the window.
        cmdSave->setEnabled(true);
        return;
    }
    const int typeCol = Column("DFTATYTYP");
    const int agencyCol = Column("DFTATYAGN");
    const int regisCol = Column("DFTATYRGS");
    const qint32 today = DateToNumber(QDate::currentDate(), QString(), QStringLiteral("MMddyyyy"));

    {
        const PhaseScope saving(this, Phase::Saving);
        DatabaseTransaction transaction;
        if (!transaction.began(this))
            markSaveFailed();
        const int lastRow = grd->Rows() - 1;
        for (int row = grd->FixedRows(); row <= lastRow && !lastSaveFailed(); ++row) {
            if (grd->RowOutlineLevel(row) != 1 || !RowChanged(row))
                continue;
            const QString type = grd->TextMatrix(row, typeCol);
            const qint32 agency = qint32(grd->ValueMatrix(row, agencyCol));
            const qint32 regis = qint32(grd->ValueMatrix(row, regisCol));
            const QVariantList values{regis, qint32(1), today, userID_, type, agency};
            const QVariantList key{type, agency};
            DefaultQuery->Execute(DefaultProsecutorStatements::FindDefault(), key);
            if (lastSaveFailed())
                break;
            const bool exists = !DefaultQuery->EOF();
            DefaultQuery->CloseQuery();
            if (exists && regis == 0)
                DefaultQuery->Execute(DefaultProsecutorStatements::DeleteDefault(), key);
            else if (exists && regis > 0)
                DefaultQuery->Execute(DefaultProsecutorStatements::UpdateDefault(), values);
            else if (!exists && regis > 0)
                DefaultQuery->Execute(DefaultProsecutorStatements::InsertDefault(), values);
        }
        if (!lastSaveFailed() && !transaction.committed(this))
            markSaveFailed();
        // Leaving the block rolls back whatever a failed save has written.
    }
    if (lastSaveFailed()) {
        cmdSave->setEnabled(true);
        return;
    }
    done(QDialog::Accepted);
}

}  // namespace zanto
