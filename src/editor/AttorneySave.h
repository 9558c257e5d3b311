#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "editor/AttorneyAddress.h"
#include "ui/controls/MailSlot.h"

namespace zanto {

class clsAS400Query;

// The save of the attorney editor: numbers a new address, inserts or updates the LAWADR row with
// the 26 values, carries a changed name of address number 1 into the case tables, reminds the
// user to refund the pay-down bond of an attorney who changed firms, and tells the suite's other
// windows through the mail slot ("SAVE").
//
// The row and the name copies are written in one database transaction: when a statement fails
// everything is rolled back, the error is shown over the window, no "SAVE" is sent and nothing
// is handed back as saved. A new address number that another clerk took at the same moment is
// given up for the next free one, so the entry is written all the same.
//
// The unit runs on service objects of its own; a failure is shown here and reported in the
// result (databaseError), so the window decides what follows. The validation of the entries
// (RecordIsInvalid) is the window's and runs before SaveRecord.
class AttorneySave : public QObject {
    Q_OBJECT

public:
    struct Result {
        bool saved = false;          // the row was written and committed
        bool databaseError = false;  // a statement or the commit failed (shown already)
        // The transaction could not begin (another program held the court database's write
        // lock): shown already, nothing was written, and the clerk may press Save again.
        bool busy = false;
        bool nameChanged = false;  // the name copies of the case tables were changed
        // As saved: the window takes these as its AttorneyRegis, AttorneyName and
        // AttorneyAddressNo. Left 0/empty when nothing was saved.
        qint32 AttorneyRegis = 0;
        QString AttorneyName;
        qint16 AttorneyAddressNo = 0;
    };

    // Progress texts of the cascade ("Updating civil cases..."): the window's ShowStatus.
    using StatusFunction = std::function<void(const QString& text)>;

    // window: the parent of every message box and error display; may be null in windowless use.
    explicit AttorneySave(QWidget* window, QObject* parent = nullptr);
    ~AttorneySave() override;

    void setStatusFunction(StatusFunction status) { status_ = std::move(status); }
    // The slot "SAVE" is sent through after a save; none sends nothing.
    void setMailSlot(MailSlot* mailslot) { mailslot_ = mailslot; }
    // The window's Save button, disabled after a save (the window's "changed" flag).
    void setSaveButton(QWidget* cmdSave) { cmdSave_ = cmdSave; }

    // The whole save: write, then (when written) finish. The record's LAWUDT, LAWUSR, LAWRGS and
    // LAWNUM are filled here.
    Result SaveRecord(const AttorneyAddress& record);

    // The database part alone, in one transaction (a savepoint when a transaction is open
    // already): numbering, insert or update, the name cascade with its message and progress
    // texts. Sends nothing; a caller that wraps it in a transaction of its own calls finish()
    // after its commit.
    Result write(const AttorneyAddress& record);
    // After a committed write: the firm-change reminder, Save disabled, "SAVE" sent.
    void finish(const AttorneyAddress& record, const Result& result);

    // The address number a new address of the registration number gets: the highest in use plus
    // 1, or 1 when it has none. ok is false when the statement failed.
    static qint16 NextAddressNumber(clsAS400Query& adoLAWADR, qint32 regis, bool* ok = nullptr);

    // For tests: runs after a new address number has been read and before the row is inserted,
    // with the registration number and the number about to be used, as a second clerk's save
    // would interleave.
    class TestHook {
    public:
        explicit TestHook(std::function<void(qint32 regis, qint16 number)> afterNumbering);
        ~TestHook();
        TestHook(const TestHook&) = delete;
        TestHook& operator=(const TestHook&) = delete;
    };

private:
    bool run(clsAS400Query* query, const QString& statement, const QVariantList& params);
    void showStatus(const QString& text);

    QPointer<QWidget> window_;
    QPointer<MailSlot> mailslot_;
    QPointer<QWidget> cmdSave_;
    StatusFunction status_;
    clsAS400Query* adoLAWADR;
    clsAS400Query* adoMASTER;
    clsAS400Query* adoPAYMNT;
};

}  // namespace zanto
