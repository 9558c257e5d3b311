// The hub's commands: the grid's pop-up menu and its deferred commands, a new attorney, e-mail
// to one or all attorneys found, and the printed grid.

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "api/clsAttorney.h"
#include "core/format/Formatting.h"
#include "core/hub/HubStatements.h"
#include "data/clsAS400Query.h"
#include "frmHub.h"
#include "frmRollCompare.h"
#include "suite/GridPrinter.h"
#include "suite/LabelPrinter.h"
#include "ui/controls/AlphaMericBox.h"
#include "ui/controls/CaseNumber.h"
#include "ui/forms/MessageBox.h"
#include "ui/forms/WaitCursor.h"
#include "ui/grid/GridFunctions.h"
#include "ui/grid/VSFlexGrid.h"
#include "ui/mail/EMailLinks.h"

namespace zanto {

// Runs the commands for the attorney rows found and for the hub's menus. PreparePopupMenu turns a
// grid row into the shared selection (row, registration number, address number); QueuePopupCommand
// then notes the chosen action and starts a timer, whose tick runs it against that selection. A
// row must therefore be prepared before a command is queued. Adding, viewing and updating go
// through a clsAttorney made for the one call, which gets the hub's window handle first.
void frmHub::PreparePopupMenu(int Row) {
    mnuPop_->setEnabled(false);
    if (Row < grd_->FixedRows() || Row >= grd_->Rows())
        return;
    mnuPop_->setEnabled(true);
    popupRow_ = Row;
    SelectedRegis_ = qint32(grd_->ValueMatrix(Row, grd_->ColIndex(QStringLiteral("LAWRGS"))));
    SelectedAddressNo_ = qint16(grd_->ValueMatrix(Row, grd_->ColIndex(QStringLiteral("LAWNUM"))));
    mnuPopEMail_->setEnabled(
        !grd_->TextMatrix(Row, grd_->ColIndex(QStringLiteral("LAWEML"))).isEmpty());
}

void frmHub::ShowPopupMenu(int Row, bool AtMouse) {
    PreparePopupMenu(Row);
    if (!mnuPop_->isEnabled())
        return;
    // The clicked row becomes the current one because mnuPopEMail_Click reads the grid's current
    // row, not popupRow_.
    grd_->setRow(Row);
    if (AtMouse)
        mnuPop_->exec(QCursor::pos());
    else
        PopupMenuAtCell(this, mnuPop_, grd_);
}

void frmHub::QueuePopupCommand(QAction* MenuItem) {
    // The action is remembered by object name, so the names set on the menu actions must match the
    // strings compared in tmrPopupMenu_Timer; an unmatched name does nothing there.
    popupCommand_ = MenuItem->objectName();
    tmrPopupMenu_->start();
}

void frmHub::tmrPopupMenu_Timer() {
    const WindowHourglass hourglass(this);
    const int row = popupRow_;
    const QString command = popupCommand_;
    const auto cell = [this, row](const char* key) {
        return grd_->TextMatrix(row, grd_->ColIndex(QLatin1String(key)));
    };
    if (command == QLatin1String("mnuPopEdit")) {
        EditAttorney(SelectedRegis_, SelectedAddressNo_);
    } else if (command == QLatin1String("mnuPopUpdateRegis")) {
        clsAttorney attorney;
        attorney.setParentHandle(qint32(winId()));
        attorney.UpdateRegis(userID_, SelectedRegis_);
    } else if (command == QLatin1String("mnuPopPrintEnvelope")) {
        // An envelope is printed from the grid's own cells, including the street, city, state and
        // ZIP columns that LoadResults fills, without another query.
        const std::unique_ptr<LabelPrinter> printer = LabelPrinter::create(this);
        printer->PrintEnvelope(cell("LAWNAM"), cell("LAWST1"), cell("LAWST2"), cell("LAWCTY"),
                               cell("LAWSTA"), cell("LAWZIP").toInt());
    } else if (command == QLatin1String("mnuPopPrintLabel")) {
        // The label printer reads the address itself, by its key bound as two numbers.
        const std::unique_ptr<LabelPrinter> printer = LabelPrinter::create(this);
        printer->PrintLabels({LabelAddress{SelectedRegis_, SelectedAddressNo_}});
    }
    popupCommand_.clear();
    tmrPopupMenu_->stop();
}

void frmHub::EditAttorney(qint32 Regis, qint16 AddressNo) {
    clsAttorney attorney;
    attorney.setParentHandle(qint32(winId()));
    // The menu entry's caption decides the mode: exactly "&View" opens the record read-only, and
    // with another caption, even one differing only in its ampersand, it opens for update.
    if (mnuPopEdit_->text() == QLatin1String("&View"))
        attorney.View(userID_, Regis, AddressNo);
    else
        attorney.Update(userID_, Regis, AddressNo);
}

void frmHub::OpenAttorney(qint32 Regis) {
    // A service object of its own: a failed look-up is told here, and does not close the hub
    // as a failed search would.
    clsAS400Query lookup;
    bool failed = false;
    connect(&lookup, &clsAS400Query::Error, this, [&failed](qint32&, QString&) { failed = true; });
    const HubStatement s = HubStatements::FirstAddress(Regis);
    lookup.Execute(s.Statement, s.Parameters);
    if (failed) {
        // The request can come from the modal roll comparison, so the error box belongs to the
        // modal window on top, and to the hub only when there is none.
        QWidget* owner = QApplication::activeModalWidget();
        lookup.ShowError(owner ? owner : this);
        return;
    }
    // No row gives address number 0, and the editor then stays closed. The number is read before
    // the query is closed.
    const qint16 addressNo =
        lookup.EOF() ? 0 : qint16(lookup.FieldValue(QStringLiteral("LAWNUM")).toInt());
    lookup.CloseQuery();
    if (addressNo > 0)
        EditAttorney(Regis, addressNo);
}

void frmHub::mnuAppToolsCompareRoll_Click() {
    frmRollCompare window(this);
    window.setUserID(userID_);
    // While exec() runs, the comparison window can ask for an attorney; OpenAttorney answers with
    // the editor on top of it.
    connect(&window, &frmRollCompare::OpenAttorney, this, &frmHub::OpenAttorney);
    window.exec();
}

void frmHub::mnuPopEMail_Click() {
    OpenMailTo(this, grd_->TextMatrix(grd_->Row(), grd_->ColIndex(QStringLiteral("LAWEML"))));
}

void frmHub::mnuAppFileNew_Click() {
    const WindowHourglass hourglass(this);
    qint32 regis = 0;
    QString name;
    // Only the first two tabs hand over what was typed, a number or a name; from another tab the
    // new attorney starts with 0 and an empty name.
    if (tabSearch_->currentIndex() == 0)
        regis = qint32(txtLAWRGS_->Value());
    else if (tabSearch_->currentIndex() == 1)
        name = txtLAWNAM_->Text();
    clsAttorney attorney;
    attorney.setParentHandle(qint32(winId()));
    attorney.Add(userID_, regis, name);
}

void frmHub::mnuAppToolsEMailAll_Click() {
    // LoadResults puts one semicolon between addresses, so 99 semicolons mean 100 recipients and
    // pass, while 100 semicolons mean 101 and are refused.
    if (emailAllTag_.count(QLatin1Char(';')) > 99) {
        MessageBox::show(this, QStringLiteral("Bulk email is limited to 100 recipients."),
                         QStringLiteral("Error"), MessageBox::Buttons::OkOnly,
                         MessageBox::Icon::None);
        return;
    }
    OpenMailTo(this, emailAllTag_,
               FormatCaseNumber(cas_->Year(), cas_->CaseType(), cas_->Sequence(),
                                cas_->LitigantType(), cas_->LitigantNumber(), true));
}

void frmHub::cmdPrint_Click() {
    const std::unique_ptr<GridPrinter> printer = GridPrinter::create(this);
    printer->PrintGrid(grd_, QStringLiteral("PC/TELO Attorney Information ") + userID_, true, 1,
                       720, 720, 720, 720);
}

}  // namespace zanto
