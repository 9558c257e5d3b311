#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QTimer;

namespace zanto {

class CheckBox;
class ComboBox;
class MailSlot;
class ProgressBar;
class VSFlexGrid;
class clsAS400Query;
class clsDefaultProsecutors;

// The registration number change: every case record that refers to OldRegis, counted per kind
// of reference and per attorney name stored with the records, one grid row per group. The clerk
// picks, row by row, the attorney the records shall refer to from now on (the New Name cell's
// picker); Save rewrites the records of the picked rows, moves the default prosecutor entries of
// the old number along and, when asked and nothing refers to the old number any more, deletes
// its addresses.
//
// The caller sets UserID and OldRegis, then ParentHandle, whose first setting loads the window.
// Nothing refers to the old number: "No record found." and the window closes by itself.
//
// Save runs as one transaction: when a statement fails, the error is shown, everything the run
// wrote is rolled back, nothing is deleted, nothing is reported as done and the window closes.
// When the transaction cannot begin (the court database is busy), the error is shown, nothing is
// written and the window stays, so that Save can be pressed again. A database error while loading
// is shown and closes the window; the window closes once any box of the running handler is
// answered.
class frmEditRegis : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString UserID READ UserID WRITE setUserID)
    Q_PROPERTY(qint32 OldRegis READ OldRegis WRITE setOldRegis)
    Q_PROPERTY(qint32 ParentHandle READ ParentHandle WRITE setParentHandle)

public:
    explicit frmEditRegis(QWidget* parent = nullptr);
    ~frmEditRegis() override;

    QString UserID() const { return userID_; }
    void setUserID(const QString& userID) { userID_ = userID; }
    qint32 OldRegis() const { return oldRegis_; }
    void setOldRegis(qint32 regis) { oldRegis_ = regis; }
    // The host's window handle, handed on to the mail slot. The first setting loads the window.
    qint32 ParentHandle() const { return parentHandle_; }
    void setParentHandle(qint32 handle);

    // Fills the grid with the groups of records that refer to OldRegis; false when none does
    // ("No record found." has been shown then).
    bool LoadAffectedRecords();
    // Runs one record type's update for one grid row; any other record type does nothing.
    void ApplyRecordType(int Row, const QString& RecordType);

    bool isLoaded() const { return loaded_; }
    // True after a Save whose statements were rolled back.
    bool lastSaveFailed() const { return saveFailed_; }

    // The controls, named as on the screen.
    VSFlexGrid* grd() const { return grd_; }
    ComboBox* cboAttorneys() const { return cboAttorneys_; }
    CheckBox* chkDeleteAttorney() const { return chkDeleteAttorney_; }
    QPushButton* cmdSave() const { return cmdSave_; }
    QPushButton* cmdExit() const { return cmdExit_; }
    ProgressBar* prgBar() const { return prgBar_; }
    QTimer* tmrUnload() const { return tmrUnload_; }
    MailSlot* mailslot() const { return mailslot_; }

public slots:
    void done(int result) override;

private:
    void Form_Load();
    void Form_Unload();
    void cmdSave_Click();
    void cmdExit_Click();
    void tmrUnload_Timer();
    void adoMASTER_Error();
    void DefaultProsecutors_Error(qint32 number, const QString& text);
    void grd_BeforeEdit(int Row, int Col, bool& Cancel);
    void grd_KeyPress(int& KeyAscii);
    void grd_CellChanged(int Row, int Col);
    void cboAttorneys_ListOpening();
    void cboAttorneys_ItemSelected();
    void cboAttorneys_Change();
    void cboAttorneys_EditDone();
    void UpdateDeleteOption();
    int Column(const char* key) const;

    VSFlexGrid* grd_;
    ComboBox* cboAttorneys_;
    CheckBox* chkDeleteAttorney_;
    QPushButton* cmdSave_;
    QPushButton* cmdExit_;
    ProgressBar* prgBar_;
    QTimer* tmrUnload_;
    MailSlot* mailslot_;

    clsAS400Query* adoMASTER = nullptr;
    clsDefaultProsecutors* DefaultProsecutors = nullptr;

    QString userID_;
    qint32 oldRegis_ = 0;
    qint32 parentHandle_ = 0;
    bool loaded_ = false;
    bool unloaded_ = false;
    bool loading_ = false;
    bool loadFailed_ = false;
    bool saving_ = false;
    bool saveFailed_ = false;
    // The key that started editing a cell, handed on to the picker that takes the cell over.
    QChar startKey_;
    // The cell being edited by the picker: its New Regis. when editing began, and whether an
    // attorney has been chosen since.
    QString editStartRegis_;
    bool pickedInEdit_ = false;
};

}  // namespace zanto
