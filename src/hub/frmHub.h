#pragma once

#include <QMainWindow>
#include <QString>
#include <QVariantList>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;

namespace zanto {

class AlphaMericBox;
class CaseNumber;
class MailSlot;
class TextSQL;
class VSFlexGrid;
class clsAS400Query;

// The attorney search hub ("PC/TELO - Attorney Hub"): four ways to search the registry (by
// registration number, by name, by case, by the user's own condition), one read-only grid of the
// addresses found, and the commands on them (edit or view, change the registration number,
// e-mail, envelope, label, the grid as a report, e-mail to every attorney of a case).
//
// The creator sets UserID and StartTab (and, with StartTab 2, the case to search) and shows the
// window without waiting; the first showing loads it (the user's right to change attorneys, the
// grid colours, the menu preferences). Right after it appears it opens on StartTab, or on the tab
// used last, and starts listening for "SAVE" from the editors, after which a hub with
// "&Auto Refresh" checked reruns its current search (not on the SQL tab).
//
// A database error on the SQL tab ends the search with an empty grid; a condition that would
// change the database or run a second statement is refused before it runs and the user is told,
// and so is every failure that is not a mistake in the clerk's own condition (a refused right, a
// login, a search stopped at its limits, a second address that cannot be used).
// Elsewhere the error is shown and the hub closes. A search that finds the connection lost is run
// once more on a new connection; when none can be made, that is shown on any tab and the hub
// stays, to search again.
class frmHub : public QMainWindow {
    Q_OBJECT
    Q_PROPERTY(QString UserID READ UserID WRITE setUserID)
    Q_PROPERTY(qint16 StartTab READ StartTab WRITE setStartTab)

public:
    explicit frmHub(QWidget* parent = nullptr);
    ~frmHub() override;

    QString UserID() const { return userID_; }
    void setUserID(const QString& userID) { userID_ = userID; }
    qint16 StartTab() const { return startTab_; }
    void setStartTab(qint16 tab) { startTab_ = tab; }
    // The case searched at start when StartTab is 2 and CaseYear above 0.
    qint16 CaseYear = 0;
    QString CaseType;
    qint32 CaseSequence = 0;
    QString CaseLitigantType;
    qint16 CaseLitigantNumber = 0;

    // The controls, as the user meets them.
    QTabWidget* tabSearch() const { return tabSearch_; }
    AlphaMericBox* txtLAWRGS() const { return txtLAWRGS_; }
    AlphaMericBox* txtLAWNAM() const { return txtLAWNAM_; }
    CaseNumber* cas() const { return cas_; }
    TextSQL* txtSQL() const { return txtSQL_; }
    QPushButton* cmdSearch(int index) const { return cmdSearch_[index]; }
    QPushButton* cmdShowAppointedCounsel() const { return cmdShowAppointedCounsel_; }
    QPushButton* cmdPrint() const { return cmdPrint_; }
    QPushButton* cmdExit() const { return cmdExit_; }
    VSFlexGrid* grd() const { return grd_; }
    clsAS400Query* adoLAWADR() const { return adoLAWADR_; }
    clsAS400Query* adoARYSEC() const { return adoARYSEC_; }
    QMenu* mnuPop() const { return mnuPop_; }
    QAction* mnuPopEdit() const { return mnuPopEdit_; }
    QAction* mnuPopUpdateRegis() const { return mnuPopUpdateRegis_; }
    QAction* mnuPopEMail() const { return mnuPopEMail_; }
    QAction* mnuPopPrintEnvelope() const { return mnuPopPrintEnvelope_; }
    QAction* mnuPopPrintLabel() const { return mnuPopPrintLabel_; }
    QAction* mnuAppFileNew() const { return mnuAppFileNew_; }
    QAction* mnuAppEditPreferencesAutoRefresh() const { return mnuAppEditPreferencesAutoRefresh_; }
    QAction* mnuAppViewSequence() const { return mnuAppViewSequence_; }
    QAction* mnuAppToolsEMailAll() const { return mnuAppToolsEMailAll_; }
    QAction* mnuAppToolsCompareRoll() const { return mnuAppToolsCompareRoll_; }
    MailSlot* mailslot() const { return mailslot_; }
    // The ";"-joined e-mail addresses of the rows loaded last ("E&mail all" sends to them).
    QString EMailAllRecipients() const { return emailAllTag_; }

    // Searching (search criteria and statements).
    void cmdSearch_Click(int Index);
    void tabSearch_Click(int PreviousTab);
    void RefreshSearch();
    // A name search as a clerk makes it: the name tab chosen, the name entered, Search pressed.
    void SearchByName(const QString& Name);

    // The result grid.
    void LoadResults(const QString& Statement, const QVariantList& Parameters = {});
    void cmdShowAppointedCounsel_Click();

    // The commands.
    void PreparePopupMenu(int Row);
    void ShowPopupMenu(int Row, bool AtMouse);
    void QueuePopupCommand(QAction* MenuItem);
    void mnuPopEMail_Click();
    void mnuAppFileNew_Click();
    void mnuAppToolsEMailAll_Click();
    // "Compare with Bar Roll...": the comparison window, modal, over the hub.
    void mnuAppToolsCompareRoll_Click();
    // Opens an address in the editor as the grid's Edit command does (View for a clerk without
    // the right to change attorneys); returns once the editor has closed.
    void EditAttorney(qint32 Regis, qint16 AddressNo);
    // The same for an attorney named by registration number only, on its first address; a
    // failed look-up is shown and opens nothing.
    void OpenAttorney(qint32 Regis);
    void cmdPrint_Click();

    // Tab routines: the tab remembered under "LastTab" of the window's settings section.
    static bool RestoreLastTab(QWidget* Form, QTabWidget* Tab, int Default);
    static void SaveLastTab(QWidget* Form, QTabWidget* Tab);
    static bool SelectUsableTab(QTabWidget* Tab, int FromIndex, int ToIndex, int StepBy);
    // Ctrl+Tab and Ctrl+Shift+Tab: the next or previous usable tab; KeyCode becomes 0 then.
    static void TabKeyDown(QTabWidget* Tab, int& KeyCode, int Shift);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    QWidget* buildTab(int index, const QString& label, QWidget* entry);
    void buildGrid();
    void buildMenus();
    void Form_Load();
    void Form_Unload();
    void tmrOneTimeProcessing_Timer();
    void tmrPopupMenu_Timer();
    void adoLAWADR_Error(qint32& ErrNumber, QString& ErrDescription);
    void adoARYSEC_Error(qint32& ErrNumber, QString& ErrDescription);
    void mailslot_MessageReceived(const QString& Message);
    void ApplySequenceView();
    void FitEMailColumn();
    void entry_Change(int index);
    void grd_Click();
    void grd_DblClick();
    void grd_KeyDown(int& KeyCode, int Shift);
    void grd_MouseDown(int Button, int Shift, int X, int Y);
    void grd_MouseMove(int Button, int Shift, int X, int Y);

    QString userID_;
    qint16 startTab_ = -1;
    bool loaded_ = false;
    bool canUpdate_ = false;
    qint32 SelectedRegis_ = 0;
    qint16 SelectedAddressNo_ = 0;
    int maxWidth_ = 0;
    int popupRow_ = -1;     // the row the pop-up menu was opened for
    QString popupCommand_;  // the pop-up command waiting to run
    QString emailAllTag_;
    bool searchFailureShown_ = false;  // the last search failed and the user has been told why

    QTabWidget* tabSearch_ = nullptr;
    AlphaMericBox* txtLAWRGS_ = nullptr;
    AlphaMericBox* txtLAWNAM_ = nullptr;
    CaseNumber* cas_ = nullptr;
    TextSQL* txtSQL_ = nullptr;
    QPushButton* cmdSearch_[4] = {};
    QPushButton* cmdShowAppointedCounsel_ = nullptr;
    QPushButton* cmdPrint_ = nullptr;
    QPushButton* cmdExit_ = nullptr;
    VSFlexGrid* grd_ = nullptr;
    QMenu* mnuPop_ = nullptr;
    QMenu* mnuPopPrint_ = nullptr;
    QAction* mnuPopEdit_ = nullptr;
    QAction* mnuPopUpdateRegis_ = nullptr;
    QAction* mnuPopEMail_ = nullptr;
    QAction* mnuPopPrintEnvelope_ = nullptr;
    QAction* mnuPopPrintLabel_ = nullptr;
    QAction* mnuAppFileNew_ = nullptr;
    QAction* mnuAppFileExit_ = nullptr;
    QAction* mnuAppEditPreferencesAutoRefresh_ = nullptr;
    QAction* mnuAppViewSequence_ = nullptr;
    QAction* mnuAppToolsEMailAll_ = nullptr;
    QAction* mnuAppToolsCompareRoll_ = nullptr;
    QTimer* tmrOneTimeProcessing_ = nullptr;
    QTimer* tmrUnload_ = nullptr;
    QTimer* tmrPopupMenu_ = nullptr;
    MailSlot* mailslot_ = nullptr;
    clsAS400Query* adoLAWADR_ = nullptr;
    clsAS400Query* adoARYSEC_ = nullptr;
};

}  // namespace zanto
