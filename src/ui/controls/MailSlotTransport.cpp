/*
 * Delivers a message to this process's listening slots through queued calls, and to other
 * processes by connecting to each socket in a shared folder and writing one length-prefixed frame.
 * The list of listening slots drives the server: it is started when a slot listens and stopped
 * when none is left. An incoming connection passes a user id check, then its frames go through the
 * same local delivery as messages sent here. Receiving runs from the event loop, but sending to
 * other processes blocks the caller with bounded waits.
 */
#include "MailSlotTransport.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtEndian>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "MailSlot.h"

namespace zanto {

namespace {

QString& configuredDirectory() {
    static QString directory;
    return directory;
}

// While this is empty, acceptsPeer compares with the process's effective user id.
std::optional<uid_t>& acceptedUid() {
    static std::optional<uid_t> uid;
    return uid;
}

// A QPointer, so it turns null when the application object deletes the transport as its child.
QPointer<MailSlotTransport>& theInstance() {
    static QPointer<MailSlotTransport> instance;
    return instance;
}

const char* const kSocketSuffix = ".sock";
// Limits each single wait in sendToOthers, not the whole send; several unresponsive processes add
// up.
constexpr int kWaitMs = 1000;

// Builds what readFrom takes apart: "SAVE" becomes the bytes 0, 0, 0, 4 and then the four letters.
// The text is cut at kMaxMessageBytes because a receiver drops the connection on a greater length.
QByteArray frame(const QString& message) {
    QByteArray payload = message.toUtf8();
    if (payload.size() > MailSlotTransport::kMaxMessageBytes)
        payload.truncate(MailSlotTransport::kMaxMessageBytes);
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(payload.size()), out.data());
    return out + payload;
}

// A socket file left behind by a process that ended: removed when it is ours.
void removeStaleSocket(const QString& path) {
    struct stat st {};
    const QByteArray native = QFile::encodeName(path);
    // lstat looks at the entry itself, so a symbolic link fails the socket test and stays.
    if (::lstat(native.constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid())
        ::unlink(native.constData());
}

}  // namespace

MailSlotTransport* MailSlotTransport::instance() {
    QPointer<MailSlotTransport>& instance = theInstance();
    if (!instance)
        instance = new MailSlotTransport(QCoreApplication::instance());
    return instance;
}

MailSlotTransport::MailSlotTransport(QObject* parent) : QObject(parent) {}

MailSlotTransport::~MailSlotTransport() {
    stopServer();
}

QString MailSlotTransport::defaultDirectory() {
    // With an empty folder prepareDirectory fails, which keeps both listening and sending within
    // the process.
    if (QStandardPaths::isTestModeEnabled())
        return QString();
    return defaultDirectory(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation),
                            QDir::homePath());
}

QString MailSlotTransport::defaultDirectory(const QString& runtime, const QString& home) {
    if (!runtime.isEmpty())
        return runtime + QStringLiteral("/zanto-mailslot");
    // Without a runtime folder, a folder in the user's own home: one in /tmp could be made
    // first by another user, and the slot would then never hear other processes.
    return home + QStringLiteral("/.zanto-mailslot");
}

// Takes effect at once when a transport exists: updateServer moves a running server to the new
// folder. Otherwise the folder is read when first needed.
void MailSlotTransport::setDirectory(const QString& directory) {
    configuredDirectory() = directory;
    if (MailSlotTransport* t = theInstance())
        t->updateServer();
}

QString MailSlotTransport::directory() {
    return configuredDirectory().isEmpty() ? defaultDirectory() : configuredDirectory();
}

bool MailSlotTransport::prepareDirectory(const QString& directory, QString* why) {
    auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (directory.isEmpty())
        return fail(QStringLiteral("no folder"));
    const QByteArray native = QFile::encodeName(directory);
    // An existing entry is no failure here; the checks below apply to it just as to a new folder.
    // mkdir makes only the last part of the path, so the parent must exist.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return fail(QStringLiteral("cannot create %1: %2").arg(directory, strerror(errno)));
    struct stat st {};
    // lstat does not follow a link, so a link to a folder is refused as not being a folder.
    if (::lstat(native.constData(), &st) != 0)
        return fail(QStringLiteral("cannot read %1").arg(directory));
    if (!S_ISDIR(st.st_mode))
        return fail(QStringLiteral("%1 is not a folder").arg(directory));
    if (st.st_uid != ::geteuid())
        return fail(QStringLiteral("%1 belongs to another user").arg(directory));
    // Any right for group or others refuses the folder: 0750 & 077 leaves 050, while 0700 & 077
    // leaves 0.
    if ((st.st_mode & 077) != 0)
        return fail(QStringLiteral("%1 is open to other users").arg(directory));
    return true;
}

std::optional<uid_t> MailSlotTransport::peerUid(qintptr socketDescriptor) {
    if (socketDescriptor < 0)
        return std::nullopt;
#if defined(SO_PEERCRED)
    struct ucred cred {};
    socklen_t length = sizeof cred;
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 ||
        length != sizeof cred)
        return std::nullopt;
    return cred.uid;
#else
    uid_t uid = 0;
    gid_t gid = 0;
    if (::getpeereid(int(socketDescriptor), &uid, &gid) != 0)
        return std::nullopt;
    return uid;
#endif
}

// A peer whose user id could not be read is refused like a foreign one.
bool MailSlotTransport::acceptsPeer(std::optional<uid_t> peer) {
    const uid_t own = acceptedUid().value_or(::geteuid());
    return peer.has_value() && *peer == own;
}

void MailSlotTransport::setAcceptedUid(std::optional<uid_t> uid) {
    acceptedUid() = uid;
}

// The process id keeps the names of running processes apart, and lets sendToOthers skip this
// process's own socket.
QString MailSlotTransport::ownSocketName() const {
    return QString::number(QCoreApplication::applicationPid()) + QLatin1String(kSocketSuffix);
}

bool MailSlotTransport::listensAcrossProcesses() const {
    return server_ && server_->isListening();
}

void MailSlotTransport::setListening(MailSlot* slot, bool on) {
    // Slots destroyed since the last call have left null pointers behind; they must not count as
    // listeners.
    listening_.removeAll(QPointer<MailSlot>());
    if (on) {
        if (!listening_.contains(slot))
            listening_.append(slot);
    } else {
        listening_.removeAll(slot);
    }
    updateServer();
}

// Brings the server in line with the listeners and the folder; it can be called after any change,
// as it does nothing when both already match. The folder is prepared only if a slot listens.
void MailSlotTransport::updateServer() {
    listening_.removeAll(QPointer<MailSlot>());
    const QString dir = directory();
    QString why;
    if (listening_.isEmpty() || !prepareDirectory(dir, &why)) {
        if (!listening_.isEmpty() && !dir.isEmpty() && !toldUnusable_) {
            // Said once: the hub still hears this process's own windows.
            toldUnusable_ = true;
            std::fprintf(stderr,
                         "ZANTOAttorney: windows of other programs cannot tell the hub of their "
                         "saves (%s).\n",
                         qPrintable(why));
        }
        stopServer();
        return;
    }
    if (server_ && serverDirectory_ == dir)
        return;
    stopServer();
    const QString path = dir + QLatin1Char('/') + ownSocketName();
    // An ended process with the same id may have left its file behind, and listen would fail on
    // the taken name.
    removeStaleSocket(path);
    server_ = new QLocalServer(this);
    // Socket options count only if set before listen.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path)) {
        delete server_;
        server_ = nullptr;
        return;
    }
    serverDirectory_ = dir;
    connect(server_, &QLocalServer::newConnection, this, &MailSlotTransport::acceptConnections);
}

void MailSlotTransport::stopServer() {
    if (!server_)
        return;
    server_->close();  // removes the socket file
    delete server_;
    server_ = nullptr;
    serverDirectory_.clear();
}

void MailSlotTransport::acceptConnections() {
    // One signal may stand for several connections. server_ is tested again each round because a
    // handler of peerRefused runs within the loop and may stop the server.
    while (server_ && server_->hasPendingConnections()) {
        QLocalSocket* socket = server_->nextPendingConnection();
        const std::optional<uid_t> peer = peerUid(socket->socketDescriptor());
        if (!acceptsPeer(peer)) {
            socket->abort();
            socket->deleteLater();
            emit peerRefused(peer ? qint64(*peer) : -1);
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes that arrived before readyRead was connected may raise no further signal, so they
        // are read now.
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

// Takes every complete frame and leaves a partial one in the socket. The header is only peeked at
// until the text is there too: with 6 bytes of the 8-byte "SAVE" frame, 6 is less than 4 + 4, so
// the next readyRead starts again at the header.
void MailSlotTransport::readFrom(QLocalSocket* socket) {
    while (socket->bytesAvailable() >= 4) {
        char header[4];
        socket->peek(header, 4);
        const quint32 length = qFromBigEndian<quint32>(header);
        // Tested before waiting for the text, so a huge announced length is not buffered.
        if (length > quint32(kMaxMessageBytes)) {
            socket->abort();
            return;
        }
        if (socket->bytesAvailable() < 4 + qint64(length))
            return;
        socket->skip(4);
        const QString message = QString::fromUtf8(socket->read(length));
        // No slot here is the sender, so null is passed and all listening slots are served.
        deliverHere(nullptr, message);
    }
}

void MailSlotTransport::deliverHere(MailSlot* from, const QString& message) {
    listening_.removeAll(QPointer<MailSlot>());
    for (const QPointer<MailSlot>& slot : std::as_const(listening_)) {
        if (slot == from)
            continue;
        // The queued call runs after this loop, so a handler cannot change listening_ during it.
        // The slot may be deleted or stop listening in the meantime, hence the second test inside.
        QMetaObject::invokeMethod(
            slot.data(),
            [slot, message] {
                if (slot && slot->Listening())
                    emit slot->MessageReceived(message);
            },
            Qt::QueuedConnection);
    }
}

void MailSlotTransport::send(MailSlot* from, const QString& message) {
    deliverHere(from, message);
    sendToOthers(message);
}

void MailSlotTransport::sendToOthers(const QString& message) {
    const QString dir = directory();
    if (!prepareDirectory(dir))
        return;
    const QByteArray data = frame(message);
    // Sockets are not regular files; QDir::System is what makes the listing include them.
    const QStringList names = QDir(dir).entryList({QStringLiteral("*.sock")}, QDir::System);
    for (const QString& name : names) {
        if (name == ownSocketName())
            continue;
        const QString path = dir + QLatin1Char('/') + name;
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(kWaitMs)) {
            // A refused connection means that no process listens on the file any more. After other
            // errors, such as a timeout, the file stays.
            if (socket.error() == QLocalSocket::ConnectionRefusedError)
                removeStaleSocket(path);
            continue;
        }
        // The process at the other end must be the same user's, too.
        const std::optional<uid_t> server = peerUid(socket.socketDescriptor());
        // Compares with the effective user id itself; setAcceptedUid has no influence on sending.
        if (!server || *server != ::geteuid()) {
            socket.abort();
            continue;
        }
        socket.write(data);
        socket.flush();
        // Ends when all is written or when one wait fails or times out.
        while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(kWaitMs)) {
        }
        socket.disconnectFromServer();
        // The socket is destroyed at the end of this round, so the orderly close is given time to
        // finish first.
        if (socket.state() != QLocalSocket::UnconnectedState)
            socket.waitForDisconnected(kWaitMs);
    }
}

}  // namespace zanto
