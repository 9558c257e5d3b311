/*
 * Looks up, deletes, renumbers and edits default prosecutor entries. The lookups and changes share
 * one query object, so a call replaces the result the previous one left there. Its errors all pass
 * through adoDFTATYDTA_Error, which emits Error or writes standard error, while the row counts
 * become booleans.
 */
#include "clsDefaultProsecutors.h"

#include <QMetaMethod>
#include <cstdio>
#include <memory>

#include "api/UserIdLimit.h"
#include "core/defaultpros/DefaultProsecutorStatements.h"
#include "data/clsAS400Query.h"
#include "defaultpros/frmEditDefaultPros.h"

namespace zanto {

// The query is a child of this object, so Qt deletes it and the destructor has nothing to free.
clsDefaultProsecutors::clsDefaultProsecutors(QObject* parent)
    : QObject(parent), adoDFTATYDTA(new clsAS400Query(this)) {
    connect(adoDFTATYDTA, &clsAS400Query::Error, this, &clsDefaultProsecutors::adoDFTATYDTA_Error);
}

clsDefaultProsecutors::~clsDefaultProsecutors() = default;

qint32 clsDefaultProsecutors::GetDefaultProsecutor(const QString& CaseType, qint16 Agency) {
    qint32 result = 0;
    adoDFTATYDTA->Execute(DefaultProsecutorStatements::DefaultFor(), {CaseType, Agency});
    // Without a row the result stays 0, so only Error tells a host that the statement failed.
    if (!adoDFTATYDTA->EOF())
        result = adoDFTATYDTA->FieldValue(QStringLiteral("DFTATYRGS")).toInt();
    return result;
}

bool clsDefaultProsecutors::Delete(qint32 AttyRegis, qint16 AttyNumber) {
    qint32 count;
    if (AttyNumber < 1)
        count = ExecuteStatement(DefaultProsecutorStatements::DeleteOfAttorney(), {AttyRegis});
    else
        count = ExecuteStatement(DefaultProsecutorStatements::DeleteOfAddress(),
                                 {AttyRegis, AttyNumber});
    return count >= 1;
}

bool clsDefaultProsecutors::ReNumber(qint32 OldAttyRegis, qint16 OldAttyNumber, qint32 NewAttyRegis,
                                     qint16 NewAttyNumber) {
    qint32 count;
    // One address number below 1 is enough for the second branch: with 3 and 0 the whole attorney
    // is renumbered and the 3 is not used. The parameters run new values first, then old ones.
    if (OldAttyNumber >= 1 && NewAttyNumber >= 1)
        count = ExecuteStatement(DefaultProsecutorStatements::RenumberAddress(),
                                 {NewAttyRegis, NewAttyNumber, OldAttyRegis, OldAttyNumber});
    else
        count = ExecuteStatement(DefaultProsecutorStatements::RenumberAttorney(),
                                 {NewAttyRegis, OldAttyRegis});
    return count >= 1;
}

bool clsDefaultProsecutors::Exists(qint32 AttyRegis, qint16 AttyNumber) {
    // Counts on Execute returning at least 1 when a row is found.
    return ExecuteStatement(DefaultProsecutorStatements::OfAddress(), {AttyRegis, AttyNumber}) >= 1;
}

void clsDefaultProsecutors::Edit(const QString& UserID) {
    // The class's own error routine tells a host that listens to no Error on standard error.
    if (!UserIdLimit::accepts(UserID, true, [this](qint32& number, QString& text) {
            adoDFTATYDTA_Error(number, text);
        }))
        return;
    auto form = std::make_unique<frmEditDefaultPros>();
    form->setUserID(UserID);
    form->exec();
}

qint32 clsDefaultProsecutors::ExecuteStatement(const QString& SQL, const QVariantList& Params) {
    adoDFTATYDTA->setSQL(SQL);
    return adoDFTATYDTA->Execute(QString(), Params);
}

void clsDefaultProsecutors::adoDFTATYDTA_Error(qint32& ErrNumber, QString& ErrDescription) {
    // Asked when the error occurs, so a host may connect after construction.
    if (!isSignalConnected(QMetaMethod::fromSignal(&clsDefaultProsecutors::Error))) {
        std::fprintf(stderr, "ZANTOAttorney: database error %d: %s\n", ErrNumber,
                     qPrintable(ErrDescription));
        return;
    }
    emit Error(ErrNumber, ErrDescription);
}

}  // namespace zanto
