#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <optional>

#include "core/roll/RollEntry.h"
#include "core/roll/RollImport.h"
#include "core/roll/RollReport.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace zanto {

class MailSlot;
class ProgressBar;
class VSFlexGrid;

// "Compare with Bar Roll": the bar's published roll (a CSV file, with a map file when its columns
// are not the plain ones) compared with the registry, and its four lists: the new attorneys
// (active on the roll, not registered), the changed ones (registry and roll side by side, the
// fields that differ marked), the registered ones the roll does not list, and the rows of the
// roll refused (with their line and reason).
//
// The reading and the comparison run on the window's thread with a progress bar; the window keeps
// answering meanwhile (its events are handled at every step of the bar), and Cancel, Escape or
// the close box stop the run, which then leaves the lists empty. From the lists a clerk opens a
// changed or missing attorney (OpenAttorney, which the hub answers with its own Edit command),
// registers the new ones (asked once, with the count; only a clerk whose ARYSEC row lets them add
// attorneys; "SAVE" then goes to the suite's listening windows, as after an editor's save), and
// prints or saves the report (CSV or PDF).
class frmRollCompare : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString UserID READ UserID WRITE setUserID)

public:
    explicit frmRollCompare(QWidget* parent = nullptr);
    ~frmRollCompare() override;

    QString UserID() const { return userID_; }
    // Also reads the clerk's right to register attorneys.
    void setUserID(const QString& userID);

    // The controls, as the clerk meets them.
    QLineEdit* txtRollFile() const { return txtRollFile_; }
    QLineEdit* txtMapFile() const { return txtMapFile_; }
    QPushButton* cmdBrowseRoll() const { return cmdBrowseRoll_; }
    QPushButton* cmdBrowseMap() const { return cmdBrowseMap_; }
    QPushButton* cmdCompare() const { return cmdCompare_; }
    QPushButton* cmdCancel() const { return cmdCancel_; }
    QPushButton* cmdOpen() const { return cmdOpen_; }
    QPushButton* cmdRegister() const { return cmdRegister_; }
    QPushButton* cmdPrint() const { return cmdPrint_; }
    QPushButton* cmdSave() const { return cmdSave_; }
    QPushButton* cmdClose() const { return cmdClose_; }
    ProgressBar* prgRun() const { return prgRun_; }
    QLabel* lblStatus() const { return lblStatus_; }
    QTabWidget* tabLists() const { return tabLists_; }
    MailSlot* mailslot() const { return mailslot_; }
    // The lists' tabs, in order.
    enum List { NewList = 0, ChangedList = 1, MissingList = 2, RefusedList = 3 };
    VSFlexGrid* grid(List list) const { return grids_[list]; }

    // True while a comparison or a registration runs.
    bool isRunning() const { return running_; }
    // The last comparison's report (nothing before one has ended, or after one was cancelled).
    const std::optional<RollReport>& report() const { return report_; }
    // What the last registration did, in the order of the new list.
    const QList<RollImport::Result>& registered() const { return registered_; }

    // The commands.
    void cmdCompare_Click();
    void cmdRegister_Click();
    void cmdOpen_Click();
    void cmdPrint_Click();
    void cmdSave_Click();

    // The back colour of a cell whose registry and roll values differ (light yellow, 0x00BBGGRR).
    static constexpr quint32 DifferenceBackColor = 0x00B0FFFF;

signals:
    // The clerk asked to open this attorney (a changed or missing one) in the editor.
    void OpenAttorney(qint32 Regis);

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    VSFlexGrid* buildGrid(List list);
    void refreshCommands();
    // The run's step: shows how far the stage is and lets the window answer; false once the
    // clerk asked to stop.
    bool progress(RollStage stage, qint64 done, qint64 total);
    bool step(const QString& text, qint64 done, qint64 total);
    // One more row listed: the window answers every so many rows; false once the clerk asked to
    // stop.
    bool rowListed();
    void beginRun();
    void endRun();
    void clearLists();
    // Fills the four lists from the report; false when the clerk stopped it meanwhile.
    bool listReport();
    void showReport();
    void showRegistration();
    // The registration number of the current row of the current list (0 when none, or on a list
    // of attorneys not in the registry).
    qint32 currentRegis() const;
    void grid_DblClick(List list);

    // Filling the lists (RollCompareLists.cpp).
    bool fillNew(VSFlexGrid* grid);
    bool fillChanged(VSFlexGrid* grid);
    bool fillMissing(VSFlexGrid* grid);
    bool fillRefused(VSFlexGrid* grid);
    // The list's widest column (the address, the name, the reason) takes the room the others
    // leave, never less than its own width.
    void fitWideColumn(List list) const;
    // The report's rows in a grid of their own, for the grid printer.
    void fillReportGrid(VSFlexGrid* grid) const;

    QString userID_;
    bool mayRegister_ = false;
    bool running_ = false;
    bool stopAsked_ = false;
    bool closeAfterRun_ = false;
    int shownStep_ = -1;
    QString shownText_;
    QElapsedTimer painted_;
    qint64 listed_ = 0;
    qint64 toList_ = 0;
    std::optional<RollReport> report_;
    QList<RollImport::Result> registered_;

    QLineEdit* txtRollFile_ = nullptr;
    QLineEdit* txtMapFile_ = nullptr;
    QPushButton* cmdBrowseRoll_ = nullptr;
    QPushButton* cmdBrowseMap_ = nullptr;
    QPushButton* cmdCompare_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QPushButton* cmdOpen_ = nullptr;
    QPushButton* cmdRegister_ = nullptr;
    QPushButton* cmdPrint_ = nullptr;
    QPushButton* cmdSave_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
    QWidget* progressPlace_ = nullptr;
    ProgressBar* prgRun_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    QTabWidget* tabLists_ = nullptr;
    VSFlexGrid* grids_[4] = {};
    MailSlot* mailslot_ = nullptr;
};

}  // namespace zanto
