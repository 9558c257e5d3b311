/*
 * Builds the attorney search window and carries it from first show to close. The constructor
 * assembles widgets, timers and mail slot; showing the window runs Form_Load, which creates the
 * two queries and reads the user's right, and a short timer then picks the starting tab and begins
 * listening for messages. A tab index from 0 to 3 ties together an entry, its Search button, its
 * change handler and its statement. Closing runs Form_Unload, which saves the settings and deletes
 * the queries, so a later show loads afresh.
 */
#include "frmHub.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/security/SecurityStatements.h"
#include "core/settings/SettingsKeys.h"
#include "data/clsAS400Query.h"
#include "ui/controls/AlphaMericBox.h"
#include "ui/controls/CaseNumber.h"
#include "ui/controls/MailSlot.h"
#include "ui/controls/TextSQL.h"
#include "ui/forms/FormSupport.h"
#include "ui/forms/KeyCodes.h"
#include "ui/grid/GridColors.h"
#include "ui/grid/VSFlexGrid.h"

namespace zanto {

namespace {

// Compares with the one spelling that writeBool stores for true; any other text reads as false.
bool readBool(const QSettings& settings, const settings::Key& key) {
    return key.read(settings) == QLatin1String(settings::kTrue);
}

void writeBool(QSettings& settings, const settings::Key& key, bool b) {
    settings.setValue(key.key(), QLatin1String(b ? settings::kTrue : settings::kFalse));
}

// The range is tested first, so callers may pass -1 or an index past the last tab.
bool usable(QTabWidget* tab, int index) {
    return index >= 0 && index < tab->count() && tab->isTabVisible(index) &&
           tab->isTabEnabled(index);
}

}  // namespace

// No query exists yet when this returns; Form_Load makes them at the first show, so the caller can
// still set the user, the starting tab and the case values.
frmHub::frmHub(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmHub"));
    buildWindow();
    buildMenus();

    tmrOneTimeProcessing_ = new QTimer(this);
    tmrOneTimeProcessing_->setObjectName(QStringLiteral("tmrOneTimeProcessing"));
    tmrOneTimeProcessing_->setInterval(2);
    tmrOneTimeProcessing_->setSingleShot(true);
    connect(tmrOneTimeProcessing_, &QTimer::timeout, this, &frmHub::tmrOneTimeProcessing_Timer);
    tmrUnload_ = new QTimer(this);
    tmrUnload_->setObjectName(QStringLiteral("tmrUnload"));
    tmrUnload_->setInterval(1);
    // The error handlers start this timer instead of closing at once: close() runs Form_Unload,
    // which deletes the queries, and a query must not be deleted while its own Error signal is
    // being delivered. The timer repeats, so it is stopped before the close.
    connect(tmrUnload_, &QTimer::timeout, this, [this] {
        tmrUnload_->stop();
        close();
    });
    tmrPopupMenu_ = new QTimer(this);
    tmrPopupMenu_->setObjectName(QStringLiteral("tmrPopupMenu"));
    tmrPopupMenu_->setInterval(1);
    tmrPopupMenu_->setSingleShot(true);
    connect(tmrPopupMenu_, &QTimer::timeout, this, &frmHub::tmrPopupMenu_Timer);

    mailslot_ = new MailSlot(this);
    mailslot_->setObjectName(QStringLiteral("mailslot"));
    connect(mailslot_, &MailSlot::MessageReceived, this, &frmHub::mailslot_MessageReceived);

    // The window sees key strokes before its controls (Ctrl+Tab while an entry has the focus).
    qApp->installEventFilter(this);
}

// The application outlives the window, so the filter is taken off before the child widgets go.
frmHub::~frmHub() {
    qApp->removeEventFilter(this);
}

// Makes the page for one tab and files its button under the same index, which the click later
// hands to cmdSearch_Click. The page has no parent yet; addTab takes it over, and the layout makes
// the entry a child of the frame.
QWidget* frmHub::buildTab(int index, const QString& label, QWidget* entry) {
    auto* page = new QWidget;
    auto* frame = new QGroupBox(page);
    frame->setObjectName(QStringLiteral("fraTab%1").arg(index));
    auto* caption = new QLabel(label, frame);
    caption->setBuddy(entry);
    auto* button = new QPushButton(tr("Search"), frame);
    button->setObjectName(QStringLiteral("cmdSearch%1").arg(index));
    // Off until entry_Change finds the entry complete enough to search with.
    button->setEnabled(false);
    button->setAutoDefault(false);
    cmdSearch_[index] = button;
    auto* grid = new QGridLayout(frame);
    // The SQL entry is taller than one line, so its caption and button stand at the top instead of
    // in the middle.
    grid->addWidget(caption, 0, 0, index == 3 ? Qt::AlignTop : Qt::AlignVCenter);
    grid->addWidget(entry, 0, 1);
    grid->addWidget(button, 0, 2, index == 3 ? Qt::AlignTop : Qt::AlignVCenter);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(frame);
    connect(button, &QPushButton::clicked, this, [this, index] { cmdSearch_Click(index); });
    return page;
}

void frmHub::buildWindow() {
    setWindowTitle(tr("Attorney Hub"));
    auto* central = new QWidget(this);
    setCentralWidget(central);

    tabSearch_ = new QTabWidget(central);
    tabSearch_->setObjectName(QStringLiteral("tabSearch"));
    txtLAWRGS_ = new AlphaMericBox;
    txtLAWRGS_->setObjectName(QStringLiteral("txtLAWRGS"));
    txtLAWRGS_->setDatatype(AlphaMericBox::Digits);
    // cmdSearch_Click casts this value to qint32, which has room for nine digits but not for every
    // number of ten.
    txtLAWRGS_->setMaxlength(9);
    txtLAWRGS_->setAlignment(AlphaMericBox::Right);
    txtLAWRGS_->setMaximumWidth(120);
    txtLAWNAM_ = new AlphaMericBox;
    txtLAWNAM_->setObjectName(QStringLiteral("txtLAWNAM"));
    txtLAWNAM_->setCasetype(AlphaMericBox::UpperCase);
    txtLAWNAM_->setMaxlength(35);
    cas_ = new CaseNumber;
    cas_->setObjectName(QStringLiteral("cas"));
    txtSQL_ = new TextSQL;
    txtSQL_->setObjectName(QStringLiteral("txtSQL"));
    txtSQL_->setLibrary(QStringLiteral("LEXLIB"));
    txtSQL_->setTable(QStringLiteral("LAWADR"));
    txtSQL_->setMaximumHeight(70);

    // The numbers given to buildTab must match the order of the addTab calls, since the current
    // tab's index is used directly to pick the button, the entry and the statement.
    tabSearch_->addTab(buildTab(0, tr("Registration no."), txtLAWRGS_), tr("&Regis No."));
    tabSearch_->addTab(buildTab(1, tr("Name:"), txtLAWNAM_), tr("&Name"));
    tabSearch_->addTab(buildTab(2, tr("Enter a case number:"), cas_), tr("&Case"));
    tabSearch_->addTab(buildTab(3, tr("SQL:"), txtSQL_), tr("SQ&L"));
    // Keeps the tabs at their natural height, so extra height goes to the grid.
    tabSearch_->setMaximumHeight(tabSearch_->sizeHint().height());
    // Connected after the tabs are added: adding the first one already changes the current index,
    // and tabSearch_Click would then reach for buttons and a menu action not made yet. Qt reports
    // the new index, so the tab being left is kept in a property; before the first change the
    // property is unset and reads as 0, the first tab.
    connect(tabSearch_, &QTabWidget::currentChanged, this, [this](int) {
        const int previous = property("previousTab").toInt();
        setProperty("previousTab", tabSearch_->currentIndex());
        tabSearch_Click(previous);
    });

    connect(txtLAWRGS_, &AlphaMericBox::Change, this, [this] { entry_Change(0); });
    connect(txtLAWNAM_, &AlphaMericBox::Change, this, [this] { entry_Change(1); });
    connect(cas_, &CaseNumber::Change, this, [this] { entry_Change(2); });
    connect(txtSQL_, &TextSQL::Change, this, [this] { entry_Change(3); });

    // Has to come before the layout below, which places grd_.
    buildGrid();

    cmdShowAppointedCounsel_ = new QPushButton(tr("Show &Appointed Counsel"), central);
    cmdShowAppointedCounsel_->setObjectName(QStringLiteral("cmdShowAppointedCounsel"));
    cmdPrint_ = new QPushButton(tr("&Print"), central);
    cmdPrint_->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint_->setEnabled(false);
    cmdExit_ = new QPushButton(tr("E&xit"), central);
    cmdExit_->setObjectName(QStringLiteral("cmdExit"));
    for (QPushButton* b : {cmdShowAppointedCounsel_, cmdPrint_, cmdExit_})
        b->setAutoDefault(false);
    connect(cmdShowAppointedCounsel_, &QPushButton::clicked, this,
            &frmHub::cmdShowAppointedCounsel_Click);
    connect(cmdPrint_, &QPushButton::clicked, this, &frmHub::cmdPrint_Click);
    connect(cmdExit_, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdShowAppointedCounsel_);
    buttons->addStretch(1);
    buttons->addWidget(cmdPrint_);
    buttons->addWidget(cmdExit_);
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(tabSearch_);
    layout->addWidget(grd_, 1);
    // Takes the room of the grid while it is hidden (before a search, after one that found
    // nothing), so the entries stay at the top.
    layout->addStretch(0);
    layout->addLayout(buttons);
    resize(960, 680);
}

void frmHub::buildMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->setObjectName(QStringLiteral("mnuAppFile"));
    mnuAppFileNew_ = file->addAction(tr("&New Attorney"));
    mnuAppFileNew_->setObjectName(QStringLiteral("mnuAppFileNew"));
    file->addSeparator();
    mnuAppFileExit_ = file->addAction(tr("E&xit"));
    mnuAppFileExit_->setObjectName(QStringLiteral("mnuAppFileExit"));
    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    edit->setObjectName(QStringLiteral("mnuAppEdit"));
    QMenu* preferences = edit->addMenu(tr("&Preferences"));
    preferences->setObjectName(QStringLiteral("mnuAppEditPreferences"));
    mnuAppEditPreferencesAutoRefresh_ = preferences->addAction(tr("&Auto Refresh"));
    mnuAppEditPreferencesAutoRefresh_->setObjectName(
        QStringLiteral("mnuAppEditPreferencesAutoRefresh"));
    mnuAppEditPreferencesAutoRefresh_->setCheckable(true);
    QMenu* view = menuBar()->addMenu(tr("&View"));
    view->setObjectName(QStringLiteral("mnuAppView"));
    mnuAppViewSequence_ = view->addAction(tr("Sequence"));
    mnuAppViewSequence_->setObjectName(QStringLiteral("mnuAppViewSequence"));
    mnuAppViewSequence_->setCheckable(true);
    QMenu* tools = menuBar()->addMenu(tr("&Tools"));
    tools->setObjectName(QStringLiteral("mnuAppTools"));
    mnuAppToolsEMailAll_ = tools->addAction(tr("E&mail all"));
    mnuAppToolsEMailAll_->setObjectName(QStringLiteral("mnuAppToolsEMailAll"));
    mnuAppToolsEMailAll_->setEnabled(false);
    mnuAppToolsCompareRoll_ = tools->addAction(tr("Compare with Bar Roll..."));
    mnuAppToolsCompareRoll_->setObjectName(QStringLiteral("mnuAppToolsCompareRoll"));

    connect(mnuAppFileNew_, &QAction::triggered, this, &frmHub::mnuAppFileNew_Click);
    connect(mnuAppFileExit_, &QAction::triggered, this, &QWidget::close);
    // triggered fires for the user's click but not for setChecked(), so Form_Load calls
    // ApplySequenceView itself after restoring the tick.
    connect(mnuAppViewSequence_, &QAction::triggered, this, &frmHub::ApplySequenceView);
    connect(mnuAppToolsEMailAll_, &QAction::triggered, this, &frmHub::mnuAppToolsEMailAll_Click);
    connect(mnuAppToolsCompareRoll_, &QAction::triggered, this,
            &frmHub::mnuAppToolsCompareRoll_Click);

    // The pop-up menu of the grid (not in the menu bar).
    mnuPop_ = new QMenu(this);
    mnuPop_->setObjectName(QStringLiteral("mnuPop"));
    mnuPopEdit_ = mnuPop_->addAction(tr("&Edit"));
    mnuPopEdit_->setObjectName(QStringLiteral("mnuPopEdit"));
    mnuPopUpdateRegis_ = mnuPop_->addAction(tr("Change Regis."));
    mnuPopUpdateRegis_->setObjectName(QStringLiteral("mnuPopUpdateRegis"));
    mnuPopEMail_ = mnuPop_->addAction(tr("Email"));
    mnuPopEMail_->setObjectName(QStringLiteral("mnuPopEMail"));
    mnuPopPrint_ = mnuPop_->addMenu(tr("&Print"));
    mnuPopPrint_->setObjectName(QStringLiteral("mnuPopPrint"));
    mnuPopPrintEnvelope_ = mnuPopPrint_->addAction(tr("E&nvelope"));
    mnuPopPrintEnvelope_->setObjectName(QStringLiteral("mnuPopPrintEnvelope"));
    mnuPopPrintLabel_ = mnuPopPrint_->addAction(tr("&Label"));
    mnuPopPrintLabel_->setObjectName(QStringLiteral("mnuPopPrintLabel"));
    // These four commands go through QueuePopupCommand, while Email is connected straight to its
    // handler.
    for (QAction* a : {mnuPopEdit_, mnuPopUpdateRegis_, mnuPopPrintEnvelope_, mnuPopPrintLabel_})
        connect(a, &QAction::triggered, this, [this, a] { QueuePopupCommand(a); });
    connect(mnuPopEMail_, &QAction::triggered, this, &frmHub::mnuPopEMail_Click);
}

// Loads once per opening. Form_Unload clears loaded_, so a window shown again after a close is
// loaded again, while one merely hidden and shown is not.
void frmHub::showEvent(QShowEvent* event) {
    if (!loaded_)
        Form_Load();
    QMainWindow::showEvent(event);
}

// Creates the queries, settles what the user may do and restores the ticks of the menus. userID_
// must be set before the window is shown, as the right is read here.
void frmHub::Form_Load() {
    // Set first, so a further show event during the load does not start a second one.
    loaded_ = true;
    setWindowTitle(QStringLiteral("PC/TELO - ") + tr("Attorney Hub"));
    adoLAWADR_ = new clsAS400Query(this);
    adoLAWADR_->setObjectName(QStringLiteral("adoLAWADR"));
    adoARYSEC_ = new clsAS400Query(this);
    adoARYSEC_->setObjectName(QStringLiteral("adoARYSEC"));
    // Connected before the first Execute, so that a failure there reaches its handler.
    connect(adoLAWADR_, &clsAS400Query::Error, this, &frmHub::adoLAWADR_Error);
    connect(adoARYSEC_, &clsAS400Query::Error, this, &frmHub::adoARYSEC_Error);

    adoARYSEC_->Execute(SecurityStatements::UserRights(), {userID_});
    // A user without a row, or with anything but Y in the field, may only view. Blanks around the
    // value do not count, so "Y " grants the right.
    canUpdate_ =
        !adoARYSEC_->EOF() &&
        adoARYSEC_->FieldValue(QStringLiteral("SECF50")).toString().trimmed() == QLatin1String("Y");
    // Without the right the window stays usable for searching: New is disabled, Edit is renamed to
    // View and the change of number is hidden.
    if (!canUpdate_) {
        mnuAppFileNew_->setEnabled(false);
        mnuPopEdit_->setText(tr("&View"));
        mnuPopUpdateRegis_->setEnabled(false);
        mnuPopUpdateRegis_->setVisible(false);
    }
    SetGridDefaultColors(grd_, false);
    QSettings settings = settings::applicationSettings();
    settings.beginGroup(settings::sectionOf(this));
    mnuAppEditPreferencesAutoRefresh_->setChecked(readBool(settings, settings::kAutoRefresh));
    mnuAppViewSequence_->setChecked(readBool(settings, settings::kSequenceView));
    ApplySequenceView();
    // The window may be made narrower and taller, never wider than it opened.
    maxWidth_ = width();
    setMaximumWidth(maxWidth_);
    // The starting tab waits for the timer, so the focus is set and a first search is run after
    // this show event is over.
    tmrOneTimeProcessing_->start();
}

// Chooses the first tab: the one saved last when startTab_ is below 1, else startTab_. Setting a
// tab that is already current emits no signal, so tabSearch_Click is then called by hand; without
// it no button would be the default and no entry would have the focus.
void frmHub::tmrOneTimeProcessing_Timer() {
    tmrOneTimeProcessing_->stop();
    if (startTab_ < 1) {
        if (!RestoreLastTab(this, tabSearch_,
                            QString::fromLatin1(settings::kLastTab.defaultValue).toInt()))
            tabSearch_Click(tabSearch_->currentIndex());
    } else {
        const int before = tabSearch_->currentIndex();
        tabSearch_->setCurrentIndex(startTab_);
        if (tabSearch_->currentIndex() == before)
            tabSearch_Click(before);
        // A caller that gave a case sees its result at once. The handler is called directly, so
        // the button's state plays no part, and CaseYear at 0 or below means that no case was
        // given.
        if (tabSearch_->currentIndex() == 2 && CaseYear > 0) {
            cas_->setYear(CaseYear);
            cas_->setCaseType(CaseType);
            cas_->setSequence(CaseSequence);
            cas_->setLitigantType(CaseLitigantType);
            cas_->setLitigantNumber(CaseLitigantNumber);
            cmdSearch_Click(2);
        }
    }
    // Listening starts last, so a message cannot refresh a search while the starting tab is still
    // being set up.
    mailslot_->setListening(true);
}

void frmHub::closeEvent(QCloseEvent* event) {
    Form_Unload();
    QMainWindow::closeEvent(event);
}

// Undoes Form_Load and saves the tab and the menu ticks. The guard makes a second close harmless,
// since the queries are null after the first.
void frmHub::Form_Unload() {
    if (!loaded_)
        return;
    loaded_ = false;
    // Messages and timers are stopped before the queries are deleted, because a refresh or a
    // pop-up command arriving later could reach for them.
    mailslot_->setListening(false);
    tmrOneTimeProcessing_->stop();
    tmrPopupMenu_->stop();
    SaveLastTab(this, tabSearch_);
    QSettings settings = settings::applicationSettings();
    settings.beginGroup(settings::sectionOf(this));
    writeBool(settings, settings::kAutoRefresh, mnuAppEditPreferencesAutoRefresh_->isChecked());
    writeBool(settings, settings::kSequenceView, mnuAppViewSequence_->isChecked());
    adoLAWADR_->CloseQuery();
    adoARYSEC_->CloseQuery();
    // Deleted here and not left to the parent, as the window may be shown again and Form_Load
    // would add a new pair each time.
    delete adoLAWADR_;
    delete adoARYSEC_;
    adoLAWADR_ = adoARYSEC_ = nullptr;
}

// The call to resize comes back here with the width at the limit, so the second pass goes straight
// to fitting the column. A maxWidth_ of 0 means no limit yet.
void frmHub::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (!isMinimized() && maxWidth_ > 0 && width() > maxWidth_)
        resize(maxWidth_, height());
    FitEMailColumn();
}

bool frmHub::event(QEvent* event) {
    // Form_Activate: a window about to close after an error is hidden.
    if (event->type() == QEvent::WindowActivate && tmrUnload_->isActive())
        hide();
    return QMainWindow::event(event);
}

// Does two jobs: it refits the email column when the grid or its viewport changes size or appears,
// and it turns Ctrl+Tab into a change of search tab whichever control has the focus. The test of
// window() leaves the keys of other windows alone.
bool frmHub::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == grd_ || watched == grd_->viewport()) &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        FitEMailColumn();
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        auto* key = static_cast<QKeyEvent*>(event);
        int code = VirtualKeyCode(*key);
        // Qt reports Shift+Tab as a key of its own, Backtab. It is turned into code 9 with the
        // Shift bit 1 set, so Ctrl+Shift+Tab arrives in TabKeyDown as 2 | 1 = 3.
        if (key->key() == Qt::Key_Backtab)
            code = 9;
        const int shift = ShiftState(key->modifiers()) | (key->key() == Qt::Key_Backtab ? 1 : 0);
        if (code == 9) {
            // Sets code to 0 when it has handled the key. A plain Tab keeps code 9 without the
            // Ctrl bit 2 and goes on to move the focus as usual.
            TabKeyDown(tabSearch_, code, shift);
            // Any other Ctrl+Tab (with Alt, say) does nothing: the tab control must not take it
            // as its own Ctrl+Tab either.
            if (code == 0 || (shift & 2))
                return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// A main window, unlike a dialog, does not press its default button by itself. The keypad modifier
// is ignored because the Enter of the number pad carries it; Enter with Shift, Ctrl or Alt is
// passed on.
void frmHub::keyPressEvent(QKeyEvent* event) {
    // Enter presses the current tab's default Search button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & ~Qt::KeypadModifier)) {
        QPushButton* button = cmdSearch_[tabSearch_->currentIndex()];
        if (button->isDefault() && button->isEnabled()) {
            button->click();
            event->accept();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

// Sorts a failed search three ways: a lost connection is shown and the window stays; on the SQL
// tab the window also stays, and the message depends on the kind of error; on the other tabs the
// message is followed by closing the window.
void frmHub::adoLAWADR_Error(qint32& ErrNumber, QString&) {
    // The service has run the search once more on a new connection, and could not make one: the
    // clerk is told, on any tab, and the hub stays; its next search tries again.
    if (adoLAWADR_->lastErrorIsConnectionLost()) {
        searchFailureShown_ = true;
        adoLAWADR_->ShowError(this);
        return;
    }
    if (tabSearch_->currentIndex() == 3) {
        // The failed condition is not left behind in the query.
        adoLAWADR_->setSQL(QString());
        // A condition that would write or run a second statement was refused (before it ran,
        // or by the engine's read-only transaction, SQLSTATE 25006), the engine stopped it (past
        // the time limit or the memory it may use), or anything else went wrong that is no
        // mistake in the clerk's own condition (a refused right, a login, a second address that
        // cannot be used): the user is told why nothing was found. A mistake in the condition
        // that the engine found (its syntax, a type) ends as no record found.
        if (ErrNumber == -104 || ErrNumber == -817 || ErrNumber == 25006 ||
            ErrNumber == clsAS400Query::kStoppedNumber ||
            ErrNumber == clsAS400Query::kTooLargeNumber ||
            !adoLAWADR_->lastErrorIsInTheStatement()) {
            searchFailureShown_ = true;
            adoLAWADR_->ShowError(this);
        }
        return;
    }
    adoLAWADR_->ShowError(this);
    // Starts after the message has been shown, so the window does not close underneath it.
    tmrUnload_->start();
}

// Without an answer about the user's right the hub does not stay open.
void frmHub::adoARYSEC_Error(qint32&, QString&) {
    adoARYSEC_->ShowError(this);
    tmrUnload_->start();
}

// Repeats the search when a SAVE message comes in and Auto Refresh is ticked. The SQL tab is left
// out, so a condition typed by the user is not run without a click.
void frmHub::mailslot_MessageReceived(const QString& Message) {
    if (mnuAppEditPreferencesAutoRefresh_->isChecked() && tabSearch_->currentIndex() != 3 &&
        Message == QLatin1String("SAVE"))
        RefreshSearch();
}

void frmHub::RefreshSearch() {
    const int tab = tabSearch_->currentIndex();
    // An entry too incomplete to search with has its button off, so a refresh does not run it.
    if (cmdSearch_[tab]->isEnabled())
        cmdSearch_Click(tab);
}

// Showing or hiding the column changes the room that is left, so the email column is fitted again.
void frmHub::ApplySequenceView() {
    grd_->setColHidden(grd_->ColIndex(QStringLiteral("LAWNUM")), !mnuAppViewSequence_->isChecked());
    FitEMailColumn();
}

// Returns true when the current tab has really changed, in which case currentChanged has done the
// work of a tab change. On false, the caller has to do that work itself.
bool frmHub::RestoreLastTab(QWidget* Form, QTabWidget* Tab, int Default) {
    const int before = Tab->currentIndex();
    QSettings settings = settings::applicationSettings();
    settings.beginGroup(settings::sectionOf(Form));
    bool ok = false;
    int value =
        settings.value(settings::kLastTab.key(), QString::number(Default)).toString().toShort(&ok);
    if (!ok)
        value = Default;
    // A number that reads well may still name no usable tab: a saved 7 with four tabs falls back
    // to the first usable one, and so does an unusable Default.
    if (!usable(Tab, value)) {
        value = -1;
        for (int i = 0; i < Tab->count() && value < 0; ++i)
            if (usable(Tab, i))
                value = i;
    }
    if (value < 0)
        return false;  // no usable tab: the current one stays
    Tab->setCurrentIndex(value);
    return value != before;
}

void frmHub::SaveLastTab(QWidget* Form, QTabWidget* Tab) {
    QSettings settings = settings::applicationSettings();
    settings.beginGroup(settings::sectionOf(Form));
    settings.setValue(settings::kLastTab.key(), QString::number(Tab->currentIndex()));
}

// Selects the first usable tab from FromIndex to ToIndex, both included, and returns false with
// the tab unchanged if there is none. A range that runs against the step is simply empty, which
// TabKeyDown relies on at the ends. A step of 0 is turned away, as the loop would not advance.
bool frmHub::SelectUsableTab(QTabWidget* Tab, int FromIndex, int ToIndex, int StepBy) {
    if (StepBy == 0)
        return false;
    for (int i = FromIndex; StepBy > 0 ? i <= ToIndex : i >= ToIndex; i += StepBy) {
        if (usable(Tab, i)) {
            Tab->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

// Shift is 2 for Ctrl and 3 for Ctrl with Shift; other values leave KeyCode as it is. KeyCode is
// set to 0 even when no other tab is usable, which tells eventFilter that the key is used up.
void frmHub::TabKeyDown(QTabWidget* Tab, int& KeyCode, int Shift) {
    if (KeyCode != 9)
        return;
    const int current = Tab->currentIndex();
    if (Shift == 2) {
        KeyCode = 0;
        // Looks to the right first, then wraps to the left end, stopping short of the current tab.
        // From tab 3 of four, the range 4 to 3 is empty, and the second call tries 0 to 2.
        if (!SelectUsableTab(Tab, current + 1, Tab->count() - 1, 1))
            SelectUsableTab(Tab, 0, current - 1, 1);
    } else if (Shift == 3) {
        KeyCode = 0;
        // The same in reverse: from tab 0 the range -1 down to 0 is empty, and the second call
        // tries 3 down to 1.
        if (!SelectUsableTab(Tab, current - 1, 0, -1))
            SelectUsableTab(Tab, Tab->count() - 1, current + 1, -1);
    }
}

}  // namespace zanto
