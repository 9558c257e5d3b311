#pragma once

#include <QPointer>
#include <QString>

#include "data/clsAS400Query.h"
#include "ui/forms/SuiteForm.h"

class QPushButton;

namespace zanto {

class CheckBox;
class ComboBox;
class MailSlot;
class ProgressBar;
class VSFlexGrid;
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
// Its life cycle is the suite windows' (SuiteForm): a database error is shown and closes the
// window once any box of the running handler is answered. Save runs as one transaction: when a
// statement fails or the commit is refused, everything the run wrote is rolled back, nothing is
// deleted, nothing is reported as done and the window closes. A run the engine gave up as a
// deadlock or a serialisation failure is run again whole first. When the transaction cannot
// begin or take its lock (the court database is busy), or the connection to it is lost, nothing
// is written and the window stays with the picks, so that Save can be pressed again. Closing
// asks nothing.
class frmEditRegis : public SuiteForm {
    Q_OBJECT
    Q_PROPERTY(QString UserID READ UserID WRITE setUserID)
    Q_PROPERTY(qint32 OldRegis READ OldRegis WRITE setOldRegis)

public:
    explicit frmEditRegis(QWidget* parent = nullptr);
    ~frmEditRegis() override;

    QString UserID() const { return userID_; }
    void setUserID(const QString& userID) { userID_ = userID; }
    qint32 OldRegis() const { return oldRegis_; }
    void setOldRegis(qint32 regis) { oldRegis_ = regis; }

    // Fills the grid with the groups of records that refer to OldRegis; false when none does
    // ("No record found." has been shown then).
    bool LoadAffectedRecords();
    // Runs one record type's update for one grid row; any other record type does nothing.
    void ApplyRecordType(int Row, const QString& RecordType);

    // The controls, named as on the screen.
    VSFlexGrid* grd() const { return grd_; }
    ComboBox* cboAttorneys() const { return cboAttorneys_; }
    CheckBox* chkDeleteAttorney() const { return chkDeleteAttorney_; }
    QPushButton* cmdSave() const { return cmdSave_; }
    clsAS400Query* adoMASTER() const { return adoMASTER_; }
    QPushButton* cmdExit() const { return cmdExit_; }
    ProgressBar* prgBar() const { return prgBar_; }
    MailSlot* mailslot() const { return mailslot_; }

protected:
    void Form_Load() override;
    void parentHandleChanged(qint32 handle) override;

private:
    void cmdSave_Click();
    void cmdExit_Click();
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
    MailSlot* mailslot_;

    // Made at load, released at unload.
    QPointer<clsAS400Query> adoMASTER_;
    QPointer<clsDefaultProsecutors> DefaultProsecutors_;

    QString userID_;
    qint32 oldRegis_ = 0;
    // The key that started editing a cell, handed on to the picker that takes the cell over.
    QChar startKey_;
    // The cell being edited by the picker: its New Regis. when editing began, and whether an
    // attorney has been chosen since.
    QString editStartRegis_;
    bool pickedInEdit_ = false;
};

}  // namespace zanto
