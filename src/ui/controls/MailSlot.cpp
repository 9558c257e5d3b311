/*
 * Connects each slot to the process's one transport: a change of listening registers or removes
 * the slot there, and sending passes the slot along so that it can be left out of the delivery.
 */
#include "MailSlot.h"

#include "MailSlotTransport.h"

namespace zanto {

MailSlot::MailSlot(QObject* parent) : QObject(parent) {}

MailSlot::~MailSlot() {
    if (listening_)
        MailSlotTransport::instance()->setListening(this, false);
}

void MailSlot::setListening(bool on) {
    if (on == listening_)
        return;
    listening_ = on;
    MailSlotTransport::instance()->setListening(this, on);
}

void MailSlot::Send(const QString& Message) {
    MailSlotTransport::instance()->send(this, Message);
}

bool MailSlot::listensAcrossProcesses() {
    return MailSlotTransport::instance()->listensAcrossProcesses();
}

}  // namespace zanto
