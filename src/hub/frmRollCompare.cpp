// The comparison with the bar's roll: the window, its runs (comparing, registering) with their
// progress bar, and its commands.

#include "frmRollCompare.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/roll/RollComparison.h"
#include "core/roll/RollMap.h"
#include "suite/GridPrinter.h"
#include "suite/RollReportWriter.h"
#include "ui/controls/MailSlot.h"
#include "ui/controls/ProgressBar.h"
#include "ui/forms/FileChooser.h"
#include "ui/forms/MessageBox.h"
#include "ui/grid/GridColors.h"
#include "ui/grid/VSFlexGrid.h"

namespace zanto {

namespace {

const QString kTitle = QStringLiteral("Compare with Bar Roll");
const QString kRegisterTitle = QStringLiteral("Register New Attorneys");
// The bar's steps (per cent), and how often it is painted at most (milliseconds).
constexpr int kSteps = 100;
constexpr qint64 kPaintEvery = 100;
// While the lists are filled, the window answers every so many rows (a few milliseconds).
constexpr qint64 kRowsPerAnswer = 4096;

// The words shown in the progress bar for a stage. When the text changes between stages, step()
// repaints at once without waiting for its interval, so each stage needs a text of its own.
QString stageText(RollStage stage) {
    switch (stage) {
        case RollStage::Reading:
            return QStringLiteral("Reading the roll");
        case RollStage::Comparing:
            return QStringLiteral("Comparing with the registry");
        case RollStage::Registering:
            return QStringLiteral("Registering the new attorneys");
    }
    // Reached only by a value outside the three stages above; the bar then gets an empty text.
    return QString();
}

// Auto-default is switched off because a button in a QDialog otherwise has it on, and Enter would
// press whichever button has the focus. The default button is chosen in refreshCommands() alone.
QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// The widgets must exist before clearLists() and refreshCommands() run, since both work on them,
// so buildWindow() comes first.
frmRollCompare::frmRollCompare(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmRollCompare"));
    buildWindow();
    mailslot_ = new MailSlot(this);
    mailslot_->setObjectName(QStringLiteral("mailslot"));
    clearLists();
    refreshCommands();
}

frmRollCompare::~frmRollCompare() = default;

void frmRollCompare::setUserID(const QString& userID) {
    userID_ = userID;
    // The right the hub asks before it offers to add an attorney (SECF50); a right that cannot
    // be read is no right.
    QString error;
    // The call on the left of && runs first, so the error text is already filled in when it is
    // tested. Registering is allowed only on a yes with no error.
    mayRegister_ = RollImport::mayRegister(userID_, &error) && error.isEmpty();
    refreshCommands();
}

void frmRollCompare::buildWindow() {
    setWindowTitle(QStringLiteral("PC/TELO - ") + kTitle);
    txtRollFile_ = new QLineEdit(this);
    txtRollFile_->setObjectName(QStringLiteral("txtRollFile"));
    txtMapFile_ = new QLineEdit(this);
    txtMapFile_->setObjectName(QStringLiteral("txtMapFile"));
    txtMapFile_->setPlaceholderText(
        QStringLiteral("(the plain columns: regis, name, status, ...)"));
    cmdBrowseRoll_ = button(QStringLiteral("&Browse..."), "cmdBrowseRoll", this);
    cmdBrowseMap_ = button(QStringLiteral("Bro&wse..."), "cmdBrowseMap", this);
    cmdCompare_ = button(QStringLiteral("Co&mpare"), "cmdCompare", this);
    cmdCancel_ = button(QStringLiteral("Cancel"), "cmdCancel", this);
    auto* rollCaption = new QLabel(QStringLiteral("&Roll file:"), this);
    rollCaption->setBuddy(txtRollFile_);
    auto* mapCaption = new QLabel(QStringLiteral("Map fil&e:"), this);
    mapCaption->setBuddy(txtMapFile_);

    auto* files = new QGridLayout;
    files->addWidget(rollCaption, 0, 0);
    files->addWidget(txtRollFile_, 0, 1);
    files->addWidget(cmdBrowseRoll_, 0, 2);
    files->addWidget(cmdCompare_, 0, 3);
    files->addWidget(mapCaption, 1, 0);
    files->addWidget(txtMapFile_, 1, 1);
    files->addWidget(cmdBrowseMap_, 1, 2);
    files->addWidget(cmdCancel_, 1, 3);
    files->setColumnStretch(1, 1);

    // The status line; the progress bar covers it while a run goes on.
    lblStatus_ = new QLabel(this);
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    // The progress bar is laid over this label during a run, so the label keeps a height even
    // while its text is empty.
    lblStatus_->setMinimumHeight(24);
    prgRun_ = new ProgressBar(this);
    prgRun_->setObjectName(QStringLiteral("prgRun"));
    prgRun_->setShowpercentage(true);

    tabLists_ = new QTabWidget(this);
    tabLists_->setObjectName(QStringLiteral("tabLists"));
    const char* captions[] = {"&New", "C&hanged", "M&issing", "Re&fused"};
    // The List values serve as index into the captions, the grids and the tabs alike. A new list,
    // or a change of order, must be made in all of these and in the arrays of buildGrid() and
    // showReport().
    for (int list = NewList; list <= RefusedList; ++list) {
        grids_[list] = buildGrid(List(list));
        tabLists_->addTab(grids_[list], QLatin1String(captions[list]));
    }

    cmdOpen_ = button(QStringLiteral("Open &Attorney"), "cmdOpen", this);
    cmdRegister_ = button(QStringLiteral("Re&gister New..."), "cmdRegister", this);
    cmdPrint_ = button(QStringLiteral("&Print"), "cmdPrint", this);
    cmdSave_ = button(QStringLiteral("&Save Report..."), "cmdSave", this);
    cmdClose_ = button(QStringLiteral("&Close"), "cmdClose", this);
    auto* commands = new QHBoxLayout;
    commands->addWidget(cmdOpen_);
    commands->addWidget(cmdRegister_);
    commands->addStretch(1);
    commands->addWidget(cmdPrint_);
    commands->addWidget(cmdSave_);
    commands->addWidget(cmdClose_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(files);
    layout->addWidget(lblStatus_);
    layout->addWidget(tabLists_, 1);
    layout->addLayout(commands);

    connect(txtRollFile_, &QLineEdit::textChanged, this, &frmRollCompare::refreshCommands);
    connect(cmdBrowseRoll_, &QPushButton::clicked, this, [this] {
        const QString path = FileChooser::openFile(
            this, QStringLiteral("Bar Roll"), QStringLiteral("Rolls (*.csv *.txt);;All files (*)"),
            txtRollFile_->text());
        // An empty path means no file was chosen; the path already entered then stays.
        if (!path.isEmpty())
            txtRollFile_->setText(path);
    });
    connect(cmdBrowseMap_, &QPushButton::clicked, this, [this] {
        const QString path = FileChooser::openFile(
            this, QStringLiteral("Column Map"),
            QStringLiteral("Maps (*.map *.conf *.txt);;All files (*)"), txtMapFile_->text());
        if (!path.isEmpty())
            txtMapFile_->setText(path);
    });
    connect(cmdCompare_, &QPushButton::clicked, this, &frmRollCompare::cmdCompare_Click);
    // Cancel only raises a flag. The run sees it when step() next returns, and it ends through its
    // own return path, not from inside this click.
    connect(cmdCancel_, &QPushButton::clicked, this, [this] { stopAsked_ = true; });
    connect(cmdOpen_, &QPushButton::clicked, this, &frmRollCompare::cmdOpen_Click);
    connect(cmdRegister_, &QPushButton::clicked, this, &frmRollCompare::cmdRegister_Click);
    connect(cmdPrint_, &QPushButton::clicked, this, &frmRollCompare::cmdPrint_Click);
    connect(cmdSave_, &QPushButton::clicked, this, &frmRollCompare::cmdSave_Click);
    connect(cmdClose_, &QPushButton::clicked, this, &frmRollCompare::reject);
    // Connected only now because adding the first tab already emits currentChanged, and
    // refreshCommands() uses buttons that are created after the tabs.
    connect(tabLists_, &QTabWidget::currentChanged, this, &frmRollCompare::refreshCommands);
    resize(1240, 720);
}

// Builds one empty list with a single header row, which is also its only row, so currentRegis()
// finds nothing to open in it. RowColChange is connected after the rows are set, so this setup
// does not call refreshCommands() while the window is half built.
VSFlexGrid* frmRollCompare::buildGrid(List list) {
    static const char* names[] = {"grdNew", "grdChanged", "grdMissing", "grdRefused"};
    auto* grid = new VSFlexGrid(this);
    grid->setObjectName(QLatin1String(names[list]));
    grid->setFixedRows(1);
    grid->setFixedCols(1);
    grid->setRows(1);
    grid->setEditable(VSFlexGrid::EditNone);
    grid->setSelectionMode(1);
    SetGridDefaultColors(grid, true);
    connect(grid, &VSFlexGrid::DblClick, this, [this, list] { grid_DblClick(list); });
    connect(grid, &VSFlexGrid::RowColChange, this, &frmRollCompare::refreshCommands);
    // The viewport is watched, not the grid, because its width is the room the columns really
    // have; eventFilter() refits the wide column when it changes.
    grid->viewport()->installEventFilter(this);
    return grid;
}

// The one place where commands are enabled, worked out afresh from running_, report_, registered_,
// mayRegister_ and the current row. Call it after changing any of these. The command handlers test
// the same conditions again, as they can be reached without their button.
void frmRollCompare::refreshCommands() {
    const bool idle = !running_;
    const bool compared = report_.has_value();
    for (QWidget* w : {static_cast<QWidget*>(txtRollFile_), static_cast<QWidget*>(txtMapFile_),
                       static_cast<QWidget*>(cmdBrowseRoll_), static_cast<QWidget*>(cmdBrowseMap_),
                       static_cast<QWidget*>(tabLists_)})
        w->setEnabled(idle);
    cmdCompare_->setEnabled(idle && !txtRollFile_->text().trimmed().isEmpty());
    cmdCompare_->setDefault(cmdCompare_->isEnabled());
    cmdCancel_->setEnabled(running_);
    cmdOpen_->setEnabled(idle && currentRegis() > 0);
    // Testing compared before report_-> is essential, as there may be no report. Once registered_
    // holds results the button stays off until a new comparison clears them, so the same entries
    // are not registered twice.
    cmdRegister_->setEnabled(idle && compared && mayRegister_ && !report_->added.isEmpty() &&
                             registered_.isEmpty());
    cmdPrint_->setEnabled(idle && compared);
    cmdSave_->setEnabled(idle && compared);
    cmdClose_->setEnabled(idle);
}

bool frmRollCompare::progress(RollStage stage, qint64 done, qint64 total) {
    return step(stageText(stage), done, total);
}

// Shows the progress, lets waiting events run and returns false once a stop was asked. The step is
// a whole per cent held between 0 and 100: done 100 of total 250 gives 40, and a total of 0 gives
// 0 without dividing. A step skipped because the bar was painted too recently is not noted in
// shownStep_, so a later call still sees it as new.
bool frmRollCompare::step(const QString& text, qint64 done, qint64 total) {
    // Each change of the bar paints at once, at the cost of painting the whole window: it is
    // shown anew at most every kPaintEvery, while the window answers the clerk at every step.
    const int step = total > 0 ? int(qBound(qint64(0), done * kSteps / total, qint64(kSteps))) : 0;
    if (text != shownText_ ||
        (step != shownStep_ && (!painted_.isValid() || painted_.elapsed() >= kPaintEvery))) {
        if (text != shownText_)
            prgRun_->setText(text);
        prgRun_->setValue(step);
        shownText_ = text;
        shownStep_ = step;
        painted_.start();
    }
    // Cancel, the close box, painting.
    QCoreApplication::processEvents();
    // Read after the events have run, so a click on Cancel handled in this very call already stops
    // the run.
    return !stopAsked_;
}

// Counts one listed row; false tells the caller to stop filling. Only every 4096th row goes
// through step(): with 10,000 rows to list, the first such call shows 40 per cent. A stop is
// therefore noticed at the next multiple of 4096, or not at all if the lists are finished before
// that.
bool frmRollCompare::rowListed() {
    if (++listed_ % kRowsPerAnswer != 0)
        return true;
    return step(QStringLiteral("Listing the differences"), listed_, toList_);
}

// Every run is bracketed by beginRun() and endRun(). The flags and the bar's memory are reset
// here, so a stop asked in an earlier run cannot end this one and the first step is painted
// without waiting.
void frmRollCompare::beginRun() {
    running_ = true;
    stopAsked_ = false;
    closeAfterRun_ = false;
    shownStep_ = -1;
    shownText_.clear();
    painted_.invalidate();
    refreshCommands();
    // Must follow refreshCommands(), which enables Cancel; a disabled button does not take the
    // focus.
    cmdCancel_->setFocus();
    prgRun_->ShowAt(kSteps, lblStatus_);
}

// running_ is cleared before refreshCommands(), or the commands would stay disabled. stopAsked_
// and closeAfterRun_ are left as they are, because the caller still reads closeAfterRun_ to decide
// whether to close.
void frmRollCompare::endRun() {
    running_ = false;
    prgRun_->hide();
    refreshCommands();
}

void frmRollCompare::reject() {
    // Closing while a run goes on stops the run first; the window closes once it has.
    if (running_) {
        // This call comes from processEvents() inside the running work, so the window must not
        // close here. cmdCompare_Click() and cmdRegister_Click() look at closeAfterRun_ after
        // endRun() and close it then.
        stopAsked_ = true;
        closeAfterRun_ = true;
        return;
    }
    QDialog::reject();
}

// The close box during a run: the event is ignored so that the window stays, and the wish to close
// is noted by reject().
void frmRollCompare::closeEvent(QCloseEvent* event) {
    if (running_) {
        event->ignore();
        reject();
        return;
    }
    QDialog::closeEvent(event);
}

// Only listens: the event is always passed on to the base class. The null test matters because the
// filter is installed in buildGrid(), before the grid is stored in grids_.
bool frmRollCompare::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        for (int list = NewList; list <= RefusedList; ++list)
            if (grids_[list] && watched == grids_[list]->viewport())
                fitWideColumn(List(list));
    return QDialog::eventFilter(watched, event);
}

void frmRollCompare::cmdCompare_Click() {
    const QString path = txtRollFile_->text().trimmed();
    if (running_ || path.isEmpty())
        return;
    QString error;
    RollMap map = RollMap::plain();
    const QString mapPath = txtMapFile_->text().trimmed();
    if (!mapPath.isEmpty()) {
        // The map is read before anything is cleared, so a map file that cannot be used leaves the
        // previous comparison on the screen.
        std::optional<RollMap> fromFile = RollMap::fromFile(mapPath, &error);
        if (!fromFile) {
            MessageBox::show(this, error, kTitle, MessageBox::Buttons::OkOnly,
                             MessageBox::Icon::Exclamation);
            return;
        }
        map = *fromFile;
    }
    // The old result goes before the run starts, so a failed or cancelled run cannot leave an
    // older report to print, save or register from. Emptying registered_ makes Register available
    // again for the new report.
    report_.reset();
    registered_.clear();
    clearLists();
    lblStatus_->clear();
    beginRun();
    // Three results are possible: no report, with the reason in error; a report marked as
    // cancelled; or a complete one. Only the complete one is kept in report_.
    std::optional<RollReport> report = RollComparison::run(
        path, map, [this](RollStage s, qint64 d, qint64 t) { return progress(s, d, t); }, &error);
    const bool compared = report && !report->cancelled;
    if (compared) {
        report_ = std::move(report);
        // Listing can be cancelled too. The report is then dropped and the partly filled lists are
        // emptied, so that the window never shows an incomplete comparison as a finished one.
        if (!listReport()) {
            report_.reset();
            clearLists();
        }
    }
    endRun();
    if (closeAfterRun_) {
        QDialog::reject();
        return;
    }
    // A failure shows its message. A cancelled run, whether stopped while comparing or while
    // listing, has no error to show and is caught by the test of report_ below.
    if (!compared && !report) {
        lblStatus_->setText(QStringLiteral("The roll was not compared."));
        MessageBox::show(this, error, kTitle, MessageBox::Buttons::OkOnly,
                         MessageBox::Icon::Exclamation);
        return;
    }
    if (!report_) {
        lblStatus_->setText(QStringLiteral("The comparison was cancelled."));
        return;
    }
    showReport();
}

// Fills the four lists in turn; && stops at the first one that was cancelled, and the result is
// then false. A changed attorney counts double in the total for the bar: 3 new, 2 changed, 1
// missing and none refused make 8.
bool frmRollCompare::listReport() {
    listed_ = 0;
    toList_ = report_->added.size() + 2 * report_->changed.size() + report_->missing.size() +
              report_->refused.size();
    return fillNew(grids_[NewList]) && fillChanged(grids_[ChangedList]) &&
           fillMissing(grids_[MissingList]) && fillRefused(grids_[RefusedList]);
}

void frmRollCompare::showReport() {
    // In the order of the List values, since the loops below use one index for the count, the
    // caption and the tab. If all counts are 0, the current tab stays.
    const qsizetype counts[] = {report_->added.size(), report_->changed.size(),
                                report_->missing.size(), report_->refused.size()};
    const char* captions[] = {"&New (%1)", "C&hanged (%1)", "M&issing (%1)", "Re&fused (%1)"};
    for (int list = NewList; list <= RefusedList; ++list)
        tabLists_->setTabText(list, QString::fromLatin1(captions[list]).arg(counts[list]));
    // The two-text form of arg() puts both values in at once, so a per cent sign in the first text
    // is not taken for a place marker.
    lblStatus_->setText(QStringLiteral("%1 rows of the roll: %2.")
                            .arg(QLocale().toString(report_->rows), report_->counts()));
    // The first list with anything in it.
    for (int list = NewList; list <= RefusedList; ++list)
        if (counts[list] > 0) {
            tabLists_->setCurrentIndex(list);
            break;
        }
    refreshCommands();
}

void frmRollCompare::cmdRegister_Click() {
    if (running_ || !report_ || !mayRegister_ || report_->added.isEmpty() || !registered_.isEmpty())
        return;
    const qsizetype count = report_->added.size();
    const QString question = count == 1
                                 ? QStringLiteral("Register the new attorney of the roll?")
                                 : QStringLiteral("Register the %1 new attorneys of the roll?")
                                       .arg(QLocale().toString(qint64(count)));
    if (MessageBox::show(this, question, kRegisterTitle, MessageBox::Buttons::YesNo,
                         MessageBox::Icon::Question,
                         MessageBox::Answer::No) != MessageBox::Answer::Yes)
        return;
    beginRun();
    // Stored before endRun(), whose refreshCommands() reads registered_ to keep Register disabled.
    // The entries come straight from report_, which stays unchanged meanwhile because Compare does
    // nothing during a run.
    registered_ = RollImport::registerEntries(
        report_->added, userID_,
        [this](RollStage s, qint64 d, qint64 t) { return progress(s, d, t); });
    endRun();
    showRegistration();
    // Counts the successes only, as an entry may have failed. The other hubs are told before the
    // window may close below, so attorneys registered before a stop reach them as well.
    const auto done = std::count_if(registered_.begin(), registered_.end(),
                                    [](const RollImport::Result& r) { return r.registered(); });
    // Hubs with Auto Refresh search again, as after an editor's save.
    if (done > 0)
        mailslot_->Send(QStringLiteral("SAVE"));
    if (closeAfterRun_) {
        QDialog::reject();
        return;
    }
    // After a cancelled run this tells how far it got, for example "3 of 10 new attorneys
    // registered."; when the window is closing, it is not shown.
    const QString text =
        QStringLiteral("%1 of %2 new attorneys registered.")
            .arg(QLocale().toString(qint64(done)), QLocale().toString(qint64(count)));
    lblStatus_->setText(text);
    MessageBox::show(this, text, kRegisterTitle, MessageBox::Buttons::OkOnly,
                     MessageBox::Icon::Information);
}

// The registration number of the current row in the visible list, or 0 when there is nothing to
// open: no tab, no current row, or the header row. refreshCommands() and cmdOpen_Click() both take
// 0 as "not available".
qint32 frmRollCompare::currentRegis() const {
    if (!tabLists_)
        return 0;
    const int list = tabLists_->currentIndex();
    if (list < NewList || list > RefusedList || !grids_[list])
        return 0;
    VSFlexGrid* grid = grids_[list];
    const int row = grid->Row();
    if (row < grid->FixedRows() || row >= grid->Rows())
        return 0;
    // Each row's RowData is the registration number it opens: the changed and missing
    // attorneys, and the new ones once registered.
    return grid->RowData(row).toInt();
}

// cmdOpen_Click() opens the row of the visible tab, so a double click is passed on only when it
// comes from that tab's grid.
void frmRollCompare::grid_DblClick(List list) {
    if (tabLists_->currentIndex() == list)
        cmdOpen_Click();
}

void frmRollCompare::cmdOpen_Click() {
    const qint32 regis = currentRegis();
    // Tested again here because a double click does not go through the button and its enabled
    // state. The editor is not opened by this window; it only emits the number.
    if (!running_ && regis > 0)
        emit OpenAttorney(regis);
}

void frmRollCompare::cmdPrint_Click() {
    if (running_ || !report_)
        return;
    // A hidden grid is filled just for printing, so the lists on the screen stay as they are. It
    // is a local object and is destroyed on return, after the printer, which was created later.
    VSFlexGrid report(this);
    report.hide();
    fillReportGrid(&report);
    const std::unique_ptr<GridPrinter> printer = GridPrinter::create(this);
    printer->PrintGrid(&report, RollReportWriter::title(), true, GridPrinter::Landscape, 720, 720,
                       720, 720);
}

void frmRollCompare::cmdSave_Click() {
    if (running_ || !report_)
        return;
    const QString path =
        FileChooser::saveFile(this, QStringLiteral("Save Report"),
                              QStringLiteral("CSV files (*.csv);;PDF files (*.pdf)"));
    if (path.isEmpty())
        return;
    QString error;
    // registered_ is empty until a registration has run, so a report saved before that carries no
    // results of one.
    if (!RollReportWriter::write(path, *report_, &error, registered_)) {
        MessageBox::show(this, error, kTitle, MessageBox::Buttons::OkOnly,
                         MessageBox::Icon::Exclamation);
        return;
    }
    lblStatus_->setText(QStringLiteral("The report was saved to %1.").arg(path));
}

}  // namespace zanto
