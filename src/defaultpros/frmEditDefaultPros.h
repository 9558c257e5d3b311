#pragma once

#include <QChar>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "data/clsAS400Query.h"
#include "ui/forms/SuiteForm.h"

class QPushButton;

namespace zanto {

class ComboBox;
class VSFlexGrid;

// The default prosecuting attorney of every criminal case type (and, for "TR" and "OV", of every
// agency), kept in DFTATYDTA. The grid is an outline: a case type row (level 0, read-only) with
// its agency rows (level 1) below it; the Regis and Attorney cells of an agency row are edited
// with the attorney pickers, by registration number or by name. A picked or cleared row is marked
// changed (CHGRCD), stamped with today's date and the user, and written on Save.
//
// Save checks the changed rows first and stops at the first invalid one, in grid order. Then it
// deletes, updates or inserts each changed row in one transaction.
//
// Its life cycle is the suite windows' (SuiteForm); it loads when it is made. A database error
// while loading is shown and closes the window once the box is answered. When a statement of a
// save fails, the transaction cannot begin or commit, or the connection is lost, the error is
// shown once, every row of that save is rolled back and the window stays open with the rows
// still marked changed, so that Save can be pressed again; a save the engine gave up as a
// deadlock or a serialisation failure is run again whole first. Closing asks "Discard changes?"
// while Save is enabled.
class frmEditDefaultPros : public SuiteForm {
    Q_OBJECT
    Q_PROPERTY(QString UserID READ UserID WRITE setUserID)

public:
    explicit frmEditDefaultPros(QWidget* parent = nullptr);
    ~frmEditDefaultPros() override;

    // The user stamped into the rows changed here.
    QString UserID() const { return userID_; }
    void setUserID(const QString& userID) { userID_ = userID; }

    // Fills the grid from the database (done once, at load).
    void LoadGrid();
    // Reads the stored default of one agency row into the row.
    void LoadRowDefault(int Row);
    // Writes the attorney into the row's Regis and Attorney cells (an empty Regis cell for 0),
    // except while a picker is being opened over a cell.
    void SetRowAttorney(int Row, const QVariant& Regis, const QString& Name);
    // Marks the row changed, stamps today's date and the user, enables Save.
    void MarkRowChanged(int Row);
    // Checks one row; on a problem moves to the cell, says what is wrong and sets Invalid.
    void ValidateRow(int Row, bool& Invalid);
    // True at the first changed agency row that is invalid (its problem has been reported).
    bool HasInvalidRows();

    // The controls, named as on the screen.
    VSFlexGrid* grd() const { return grd_; }
    ComboBox* cboDFTATYRGS() const { return cboDFTATYRGS_; }
    ComboBox* cboDFTATYNAM() const { return cboDFTATYNAM_; }
    QPushButton* cmdSave() const { return cmdSave_; }
    clsAS400Query* TypeQuery() const { return TypeQuery_; }
    clsAS400Query* AgencyQuery() const { return AgencyQuery_; }
    clsAS400Query* DefaultQuery() const { return DefaultQuery_; }
    QPushButton* cmdExit() const { return cmdExit_; }
    int MaxWidth() const { return maxWidth_; }

protected:
    void Form_Load() override;
    // Changed rows: Save stays off after a refused save until the next change, and closing
    // still asks before they are lost.
    bool hasPendingChanges() const override;

private:
    void FitColumn(int Col);
    void FitToGrid();
    void grd_BeforeEdit(int Row, int Col, bool& Cancel);
    void grd_KeyPress(int& KeyAscii);
    void cboDFTATYRGS_ItemSelected();
    void cboDFTATYNAM_ItemSelected();
    void picker_EditDone(ComboBox* picker);
    void cmdSave_Click();
    bool RowChanged(int Row) const;
    int Column(const char* key) const;

    VSFlexGrid* grd_;
    ComboBox* cboDFTATYRGS_;
    ComboBox* cboDFTATYNAM_;
    QPushButton* cmdSave_;
    QPushButton* cmdExit_;

    // Made at load, released at unload.
    QPointer<clsAS400Query> TypeQuery_;
    QPointer<clsAS400Query> AgencyQuery_;
    QPointer<clsAS400Query> DefaultQuery_;

    QString userID_;
    int maxWidth_ = 0;
    bool OpeningPicker_ = false;
    // The changed rows were written: nothing is pending any more.
    bool rowsWritten_ = false;
    // The key that started editing a cell, handed on to the picker that takes the cell over.
    QChar startKey_;
};

}  // namespace zanto
