#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "core/editor/AttorneyAddress.h"

namespace zanto {

class AttorneySave;
class clsAS400Query;

// The Delete button of the attorney editor. Counts the attorney's uses in the case tables, then
// deletes the address, refuses (an address number 1 of an attorney on cases), or offers to turn
// the address on the screen into number 1 (when the attorney on cases has no number 1). The
// default prosecutor entries of the address are deleted or moved with it.
//
// A deletion and what goes with it (the re-save as number 1, the default prosecutor entries) is
// one database transaction: a failure rolls everything back and loses no address, and one the
// engine gave up as a deadlock or a serialisation failure is run again whole (SaveAttempts).
//
// The unit decides and writes; the window does what the outcome asks (closes after a deletion,
// closes after a database error as after any other).
class AddressDeletion : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        Deleted,        // the address is gone: the window closes
        Renumbered,     // the screen was saved as number 1: the window closes
        Refused,        // in use: Delete was disabled, nothing changed
        Declined,       // the user said No (or the screen was invalid): nothing changed
        NotDeleted,     // the row was not there (or more than one): "Error on delete..."
        DatabaseError,  // shown already; nothing changed
        Busy,           // the transaction could not begin, the court database was busy or
                        // the connection to it was lost (shown already); nothing changed, the
                        // window stays so that the clerk can try again
    };

    struct Result {
        Outcome outcome = Outcome::Declined;
        qint32 useCount = 0;
        // After Renumbered: as saved (the window takes them as AttorneyRegis, AttorneyName and
        // AttorneyAddressNo = 1).
        qint32 AttorneyRegis = 0;
        QString AttorneyName;
        qint16 AttorneyAddressNo = 0;
    };

    // window: parent of the boxes; cmdDelete: disabled when the deletion is refused; save: the
    // window's save unit (its mail slot, status and Save button), used for the re-save as
    // number 1.
    AddressDeletion(QWidget* window, QWidget* cmdDelete, AttorneySave* save,
                    QObject* parent = nullptr);
    ~AddressDeletion() override;

    // Part of the window the re-save needs: the validation (true = invalid) and the screen's
    // values as a record (its AttorneyAddressNo is replaced by 1).
    void setRecordIsInvalid(std::function<bool()> recordIsInvalid) {
        recordIsInvalid_ = std::move(recordIsInvalid);
    }
    void setScreenRecord(std::function<AttorneyAddress()> screenRecord) {
        screenRecord_ = std::move(screenRecord);
    }

    // The button's action for the address (regis, number) on the screen.
    Result cmdDelete_Click(qint32 AttorneyRegis, qint16 AttorneyAddressNo);

    // Deletes the address; with MakeNumberOne the screen is saved again as address number 1.
    Result DeleteRecord(qint32 AttorneyRegis, qint16 AttorneyAddressNo, bool MakeNumberOne);

    // The attorney's uses: criminal cases as attorney of record or prosecutor, civil cases,
    // appointments; each count added. ok is false when the statement failed.
    qint32 UseCount(qint32 AttorneyRegis, bool* ok = nullptr);

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> cmdDelete_;
    QPointer<AttorneySave> save_;
    std::function<bool()> recordIsInvalid_;
    std::function<AttorneyAddress()> screenRecord_;
    clsAS400Query* adoLAWADR;
    clsAS400Query* adoMASTER;
};

}  // namespace zanto
