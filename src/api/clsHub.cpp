#include "clsHub.h"

#include "hub/frmHub.h"

namespace zanto {

clsHub::clsHub(QObject* parent) : QObject(parent) {}

clsHub::~clsHub() = default;

void clsHub::Search(QString& UserID) {
    auto* hub = new frmHub;
    hub->setAttribute(Qt::WA_DeleteOnClose);
    hub->setUserID(UserID);
    hub->setStartTab(-1);
    hub->show();
}

}  // namespace zanto
