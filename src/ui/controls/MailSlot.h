#pragma once

#include <QObject>
#include <QString>

namespace zanto {

// Notification between the windows of the suite ("SAVE" after attorney data changed).
//
// Send(Message) delivers the text to every slot that is Listening: the other slots of this
// process, and the listening slots of the same operating-system user in the suite's other
// processes on this machine (see MailSlotTransport). The sending slot itself never receives its
// own message; every other slot of the same window or process does, so a hub that opened an
// editor hears the editor's "SAVE". MessageReceived is raised from the event loop, never from
// inside Send.
//
// ParentHandle is the handle of the window the slot's window was opened for; it is kept for the
// window and does not narrow the delivery.
class MailSlot : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Listening READ Listening WRITE setListening)
    Q_PROPERTY(qint64 ParentHandle READ ParentHandle WRITE setParentHandle)

public:
    explicit MailSlot(QObject* parent = nullptr);
    ~MailSlot() override;

    bool Listening() const { return listening_; }
    void setListening(bool on);
    qint64 ParentHandle() const { return parentHandle_; }
    void setParentHandle(qint64 handle) { parentHandle_ = handle; }

    Q_INVOKABLE void Send(const QString& Message);

    // Whether messages from the suite's other processes reach this process's listening slots
    // (false when the slot folder cannot be used safely; the slot then works within its process).
    static bool listensAcrossProcesses();

signals:
    void MessageReceived(QString Message);

private:
    bool listening_ = false;
    qint64 parentHandle_ = 0;
};

}  // namespace zanto
