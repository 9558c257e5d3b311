#pragma once

#include <sys/types.h>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace zanto {

class MailSlot;

// Carries mail-slot messages within a process and between the processes of one user.
//
// Each process with a listening slot listens on a local socket "<pid>.sock" in the user's slot
// folder: "zanto-mailslot" in the user's runtime folder (XDG_RUNTIME_DIR), or /tmp/zanto-<uid>
// when there is none. The folder is created with mode 0700 and used only while it is a real
// folder (no link) owned by the user with no rights for group or others; the sockets are
// created for the user alone. Whoever connects is asked for its user id (SO_PEERCRED): a
// connection from another user is dropped unread. A sender checks the same of the process it
// reaches. When the folder cannot be used, the process still delivers within itself.
//
// In test mode (QStandardPaths::isTestModeEnabled()) there is no default folder, so test
// programs running side by side, and the user's own windows, never hear each other; a test that
// wants delivery between processes names a folder with setDirectory().
//
// A message is a 4-byte length (big-endian) and the text in UTF-8, at most 64 KiB.
class MailSlotTransport : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxMessageBytes = 64 * 1024;

    static MailSlotTransport* instance();

    void setListening(MailSlot* slot, bool on);
    void send(MailSlot* from, const QString& message);
    bool listensAcrossProcesses() const;

    // The folder of the user's slots; empty when there is none (test mode).
    static QString defaultDirectory();
    // The folder for the given runtime folder (empty when there is none) and home folder.
    static QString defaultDirectory(const QString& runtime, const QString& home);
    // Uses another folder (a test's own); an empty text returns to the default.
    static void setDirectory(const QString& directory);
    static QString directory();
    // Creates the folder if need be (mode 0700) and tells whether it is safe to use.
    static bool prepareDirectory(const QString& directory, QString* why = nullptr);

    // The user id of the process at the other end of a connected local socket.
    static std::optional<uid_t> peerUid(qintptr socketDescriptor);
    // Whether a connection from that peer is taken: only from the accepted user (this
    // process's effective user unless changed with setAcceptedUid).
    static bool acceptsPeer(std::optional<uid_t> peer);
    static void setAcceptedUid(std::optional<uid_t> uid);

signals:
    // A connection was dropped because it came from another user (or none could be told).
    void peerRefused(qint64 uid);

private:
    explicit MailSlotTransport(QObject* parent);
    ~MailSlotTransport() override;

    void updateServer();
    void stopServer();
    void acceptConnections();
    void readFrom(QLocalSocket* socket);
    void deliverHere(MailSlot* from, const QString& message);
    void sendToOthers(const QString& message);
    QString ownSocketName() const;

    QList<QPointer<MailSlot>> listening_;
    QLocalServer* server_ = nullptr;
    QString serverDirectory_;
    bool toldUnusable_ = false;
};

}  // namespace zanto
