#include "clsHub.h"

#include <QMetaMethod>

#include "api/UserIdLimit.h"
#include "hub/frmHub.h"

namespace zanto {

clsHub::clsHub(QObject* parent) : QObject(parent) {}

clsHub::~clsHub() = default;

void clsHub::Search(QString& UserID) {
    qint32 number = 0;
    QString text;
    if (!UserIdLimit::fits(UserID, &number, &text)) {
        if (isSignalConnected(QMetaMethod::fromSignal(&clsHub::Error)))
            emit Error(number, text);
        else
            UserIdLimit::tellUnheard(number, text);
        return;
    }
    auto* hub = new frmHub;
    hub->setAttribute(Qt::WA_DeleteOnClose);
    hub->setUserID(UserID);
    hub->setStartTab(-1);
    hub->show();
}

}  // namespace zanto
