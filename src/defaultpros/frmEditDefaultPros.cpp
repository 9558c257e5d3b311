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

#include "core/format/Formatting.h"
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
    : QDialog(parent),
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
    setUpPicker(cboDFTATYRGS,
                QStringLiteral("Select LAWRGS,LAWNAM,LAWACT,LAWST1,LAWST2,LAWCTY,LAWSTA,LAWZIP "
                               "From LEXLIB.LAWADR Where LAWRGS= &TEXT  And LAWNUM = 1 Order By "
                               "LAWRGS"));
    cboDFTATYRGS->setSetting(QStringLiteral("datatype"), ComboBox::Digits);
    cboDFTATYRGS->setSetting(QStringLiteral("datafield"), 0);
    setUpPicker(cboDFTATYNAM,
                QStringLiteral("Select LAWRGS,LAWNAM,LAWACT,LAWST1,LAWST2,LAWCTY,LAWSTA,LAWZIP "
                               "From LEXLIB.LAWIDX Where LAWNAM Like '&TEXT%'  And LAWNUM = 1 "
                               "Order By LAWNAM,LAWRGS"));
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

    Form_Load();
}

frmEditDefaultPros::~frmEditDefaultPros() = default;

void frmEditDefaultPros::Form_Load() {
    setWindowTitle(QStringLiteral("PC/TELO") + QStringLiteral(" - ") +
                   tr("Edit Default Prosecutor Information"));
    TypeQuery = new clsAS400Query(this);
    AgencyQuery = new clsAS400Query(this);
    DefaultQuery = new clsAS400Query(this);
    for (clsAS400Query* query : {TypeQuery, AgencyQuery, DefaultQuery})
        connect(query, &clsAS400Query::Error, this,
                [this, query](qint32&, QString&) { query_Error(query); });
    SetGridDefaultColors(grd, true);
    LoadGrid();
    cboDFTATYRGS->setGrid(grd);
    cboDFTATYNAM->setGrid(grd);
    FitToGrid();
    if (loadFailed_)
        // The error has been shown; an incomplete grid is not offered for editing.
        QTimer::singleShot(1, this, [this] { QDialog::done(QDialog::Rejected); });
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
    loading_ = true;
    TypeQuery->setSQL(QStringLiteral(
        "Select TYPCTP,TYPDSC From LEXLIB.ARYTYP Where TYPCRM='Y' And TYPCTP<>'T' And "
        "Substr(TYPCTP,1,1)<>'J' Order By TYPCTP"));
    // A name of blanks is no name on any engine (DB2's blank-padded comparison made "AGNLIT>''"
    // say so there only).
    AgencyQuery->setSQL(
        QStringLiteral("Select RRN(LEXLIB.ARYAGN) As AGNCOD,AGNLIT From LEXLIB.ARYAGN Where "
                       "Trim(AGNLIT)>'' Order By RRN(LEXLIB.ARYAGN)"));
    DefaultQuery->setSQL(QStringLiteral(
        "Select D.*,IfNull(L.LAWNAM,'') As LAWNAM From LEXLIB.DFTATYDTA As D Left Join "
        "LEXLIB.LAWADR As L On L.LAWRGS=D.DFTATYRGS And L.LAWNUM=D.DFTATYNUM Where "
        "DFTATYTYP=? And DFTATYAGN=?"));
    DefaultQuery->setPrepared(true);

    const QChar tab(u'\t');
    // The case types and the agencies are read in full before the rows' defaults: a result
    // must not stay open on the connection while another statement runs (PostgreSQL's driver
    // drops it).
    QList<QPair<QString, QString>> types;  // code, description
    TypeQuery->Execute();
    while (!TypeQuery->EOF() && !loadFailed_) {
        types.append({TypeQuery->FieldValue(QStringLiteral("TYPCTP")).toString().trimmed(),
                      TypeQuery->FieldValue(QStringLiteral("TYPDSC")).toString()});
        TypeQuery->MoveNext();
    }
    TypeQuery->CloseQuery();
    QList<QPair<qint32, QString>> agencies;  // code, name
    bool agenciesRead = false;

    for (const auto& [code, description] : std::as_const(types)) {
        if (loadFailed_)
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
                while (!AgencyQuery->EOF() && !loadFailed_) {
                    agencies.append({AgencyQuery->FieldValue(QStringLiteral("AGNCOD")).toInt(),
                                     AgencyQuery->FieldValue(QStringLiteral("AGNLIT")).toString()});
                    AgencyQuery->MoveNext();
                }
                AgencyQuery->CloseQuery();
            }
            for (const auto& [agency, name] : std::as_const(agencies)) {
                if (loadFailed_)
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
    loading_ = false;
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

    saveFailed_ = false;
    saving_ = true;
    {
        DatabaseTransaction transaction;
        if (!transaction.isActive()) {
            transaction.ShowError(this);
            saveFailed_ = true;
        }
        const int lastRow = grd->Rows() - 1;
        for (int row = grd->FixedRows(); row <= lastRow && !saveFailed_; ++row) {
            if (grd->RowOutlineLevel(row) != 1 || !RowChanged(row))
                continue;
            const QString type = grd->TextMatrix(row, typeCol);
            const qint32 agency = qint32(grd->ValueMatrix(row, agencyCol));
            const qint32 regis = qint32(grd->ValueMatrix(row, regisCol));
            const QVariantList values{regis, qint32(1), today, userID_, type, agency};
            const QVariantList key{type, agency};
            DefaultQuery->Execute(QStringLiteral("Select * From LEXLIB.DFTATYDTA Where "
                                                 "DFTATYTYP=? And DFTATYAGN=?"),
                                  key);
            if (saveFailed_)
                break;
            const bool exists = !DefaultQuery->EOF();
            DefaultQuery->CloseQuery();
            if (exists && regis == 0)
                DefaultQuery->Execute(QStringLiteral("Delete From LEXLIB.DFTATYDTA Where "
                                                     "DFTATYTYP=? And DFTATYAGN=?"),
                                      key);
            else if (exists && regis > 0)
                DefaultQuery->Execute(
                    QStringLiteral("Update LEXLIB.DFTATYDTA Set DFTATYRGS=?,DFTATYNUM=?,"
                                   "DFTATYUDT=?,DFTATYUSR=? Where DFTATYTYP=? And DFTATYAGN=?"),
                    values);
            else if (!exists && regis > 0)
                DefaultQuery->Execute(
                    QStringLiteral("Insert Into LEXLIB.DFTATYDTA (DFTATYRGS,DFTATYNUM,DFTATYUDT,"
                                   "DFTATYUSR,DFTATYTYP,DFTATYAGN) Values(?,?,?,?,?,?)"),
                    values);
        }
        if (!saveFailed_ && !transaction.commit()) {
            transaction.ShowError(this);
            saveFailed_ = true;
        }
        // Leaving the block rolls back whatever a failed save has written.
    }
    saving_ = false;
    if (saveFailed_) {
        cmdSave->setEnabled(true);
        return;
    }
    QDialog::done(QDialog::Accepted);
}

void frmEditDefaultPros::query_Error(clsAS400Query* query) {
    query->ShowError(this);
    if (saving_)
        saveFailed_ = true;
    else if (loading_)
        loadFailed_ = true;
}

void frmEditDefaultPros::reject() {
    bool cancel = false;
    ConfirmDiscard(cmdSave, cancel);
    if (!cancel)
        QDialog::reject();
}

}  // namespace zanto
