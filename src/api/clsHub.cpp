/*
 * Opens a search hub that outlives the clsHub that made it: the window has no parent and
 * WA_DeleteOnClose frees it, so no pointer to it is kept here.
 */
#include "clsHub.h"

#include <QMetaMethod>

#include "api/UserIdLimit.h"
#include "hub/frmHub.h"

namespace zanto {

clsHub::clsHub(QObject* parent) : QObject(parent) {}

clsHub::~clsHub() = default;

void clsHub::Search(QString& UserID) {
    if (!UserIdLimit::accepts(UserID, isSignalConnected(QMetaMethod::fromSignal(&clsHub::Error)),
                              [this](qint32& number, QString& text) { emit Error(number, text); }))
        return;
    auto* hub = new frmHub;
    hub->setAttribute(Qt::WA_DeleteOnClose);
    hub->setUserID(UserID);
    hub->setStartTab(-1);
    hub->show();
}

}  // namespace zanto
