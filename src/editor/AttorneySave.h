#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "core/editor/AttorneyAddress.h"
#include "core/save/SaveAttempts.h"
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
// given up for the next free one, so the entry is written all the same; a save the engine gave
// up as a deadlock or a serialisation failure is run again whole (SaveAttempts).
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
        // The transaction could not begin or take its lock, the court database was busy, or the
        // connection to it was lost: shown already, nothing was written, and the clerk keeps the
        // window and may press Save again.
        bool busy = false;
        bool nameChanged = false;  // the name copies of the case tables were changed
        // Another clerk saved the attorney's name between the question and the save: nothing
        // was written (told already by write(), which counts it as busy).
        bool nameMovedOn = false;
        QString storedName;  // the name stored then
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

    // The database part alone, in one transaction: the name change message, then numbering,
    // insert or update and the name cascade with its progress texts. Sends nothing.
    Result write(const AttorneyAddress& record);
    // One attempt at the database part, without the message, in a transaction of its own (a
    // savepoint when the caller has one open): write() runs it through SaveAttempts, the
    // deletion's re-save as number 1 inside its own attempt. Shows nothing: a failure is the
    // caller's to run again or to show. *written is filled when it got through; a caller with a
    // transaction of its own calls finish() after its commit.
    //
    // seen: address 1 as write() read it before its question about the name (found, and the
    // name stored then). When the stored row differs inside the transaction, another clerk saved
    // it in between: nothing is written and *written says so (nameMovedOn), so that the cascade
    // always follows the answer given about the name it replaces.
    struct StoredName {
        bool found = false;
        QString name;
    };
    SaveAttempt writeWithin(const AttorneyAddress& record, Result* written,
                            const StoredName* seen = nullptr);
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
