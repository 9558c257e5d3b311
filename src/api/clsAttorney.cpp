/*
 * Opens the registry's attorney windows for other programs and writes a bare attorney without one.
 * No window or query is created until AcceptsUser has taken the user id. The window methods build
 * a fresh form, set its inputs, run it modally and destroy it on return; Update and View differ
 * only in the edit mode they give Open.
 */
#include "clsAttorney.h"

#include <memory>

#include <QMetaMethod>

#include "api/UserIdLimit.h"
#include "core/editor/AttorneyImportStatements.h"
#include "data/clsAS400Query.h"
#include "editor/frmEdit.h"
#include "renumber/frmEditRegis.h"

namespace zanto {

clsAttorney::clsAttorney(QObject* parent) : QObject(parent) {}

clsAttorney::~clsAttorney() = default;

bool clsAttorney::Import(QString UserID, qint32 AttorneyRegis, QString AttorneyName) {
    // The name and number are tested first, so an empty name or a number below 1 returns false
    // without raising Error, even when the user id would be refused too.
    if (AttorneyName.isEmpty() || AttorneyRegis < 1 || !AcceptsUser(UserID))
        return false;
    clsAS400Query query;
    bool failed = false;
    // The query lives only for this call and its connections end with it, so the captured
    // reference to failed cannot dangle.
    connect(&query, &clsAS400Query::Error, this, [this, &failed](qint32& number, QString& text) {
        failed = true;
        emit Error(number, text);
    });
    query.Execute(AttorneyImportStatements::AttorneyExists(), {AttorneyRegis});
    // A lookup that failed says nothing about the attorney: nothing is written then.
    if (failed || !query.EOF())
        return false;
    const qint32 rows = query.Execute(
        AttorneyImportStatements::InsertAttorney(),
        AttorneyImportStatements::InsertAttorneyValues(UserID, AttorneyRegis, AttorneyName));
    return !failed && rows > 0;
}

bool clsAttorney::AcceptsUser(const QString& UserID) {
    // The listener is looked for on each call, so a host may connect Error at any time before it.
    return UserIdLimit::accepts(
        UserID, isSignalConnected(QMetaMethod::fromSignal(&clsAttorney::Error)),
        [this](qint32& number, QString& text) { emit Error(number, text); });
}

void clsAttorney::Add(QString UserID, qint32& AttorneyRegis, QString& AttorneyName) {
    if (!AcceptsUser(UserID))
        return;
    auto window = std::make_unique<frmEdit>();
    window->setAttorneyRegis(AttorneyRegis);
    window->setAttorneyName(AttorneyName);
    window->setUserID(UserID);
    window->setEditMode(QLatin1String(frmEdit::kAdd));
    window->setParentHandle(parentHandle_);
    window->exec();
    // Read back however the window was closed; after a refused user id both references keep the
    // caller's values.
    AttorneyRegis = window->AttorneyRegis();
    AttorneyName = window->AttorneyName();
}

void clsAttorney::Update(QString UserID, qint32 AttorneyRegis, qint16 AttorneyAddressNo) {
    Open(UserID, AttorneyRegis, AttorneyAddressNo, QLatin1String(frmEdit::kUpdate));
}

void clsAttorney::View(QString UserID, qint32 AttorneyRegis, qint16 AttorneyAddressNo) {
    Open(UserID, AttorneyRegis, AttorneyAddressNo, QLatin1String(frmEdit::kView));
}

void clsAttorney::UpdateRegis(const QString& UserID, qint32 OldRegis) {
    if (!AcceptsUser(UserID))
        return;
    auto window = std::make_unique<frmEditRegis>();
    window->setUserID(UserID);
    window->setOldRegis(OldRegis);
    window->setParentHandle(parentHandle_);
    window->exec();
}

void clsAttorney::Open(const QString& UserID, qint32 AttorneyRegis, qint16 AttorneyAddressNo,
                       const QString& EditMode) {
    if (!AcceptsUser(UserID))
        return;
    auto window = std::make_unique<frmEdit>();
    window->setAttorneyRegis(AttorneyRegis);
    window->setAttorneyAddressNo(AttorneyAddressNo);
    window->setUserID(UserID);
    window->setEditMode(EditMode);
    window->setParentHandle(parentHandle_);
    window->exec();
}

}  // namespace zanto
