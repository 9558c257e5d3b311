#pragma once

#include <QList>
#include <QString>

#include "core/roll/RollEntry.h"
#include "core/roll/RollMap.h"

namespace zanto {

// Registers the roll's new attorneys as clsAttorney::Import does (its statements: address 1
// with the name only, an empty LAWACT, today's change date and the user), and where the roll
// gives an address that passes the editor's rules saves it on that address with the editor's
// own update statement; one attorney per transaction. An attorney already on file under any
// address number is left as it is: names and addresses of registered attorneys are never
// changed here, so running it again registers nothing.
class RollImport {
public:
    struct Result {
        enum class Outcome {
            Registered,          // with the roll's address
            RegisteredNameOnly,  // the roll gives no address the editor would save
            AlreadyRegistered,   // on file meanwhile (another clerk); nothing written
            Failed               // the database refused; nothing of this attorney written
        };
        qint32 regis = 0;
        int line = 0;
        QString name;
        Outcome outcome = Outcome::Failed;
        QString reason;  // the database's words when Failed

        bool registered() const {
            return outcome == Outcome::Registered || outcome == Outcome::RegisteredNameOnly;
        }
        // outcomeText(outcome), then ": " and the reason when there is one.
        QString text() const;
    };

    // True when the user's ARYSEC row lets them add attorneys (SECF50 "Y"), the right the hub
    // asks before it offers to add one. *error is set when the rights could not be read.
    static bool mayRegister(const QString& userId, QString* error = nullptr);

    // Registers each entry (the new ones of a comparison) for userId. Stopped through progress,
    // it registers no further attorney; those done stay done. The caller has checked the right.
    static QList<Result> registerEntries(const QList<RollEntry>& entries, const QString& userId,
                                         const RollProgress& progress = {});

    static QString outcomeText(Result::Outcome outcome);
};

}  // namespace zanto
