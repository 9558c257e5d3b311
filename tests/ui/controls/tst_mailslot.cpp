// The mail slot: delivery between the slots of one process, between processes of the same user
// (this test starts itself as the sending process), and refusal of another user's connection.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include "ui/controls/MailSlot.h"
#include "ui/controls/MailSlotTransport.h"

using namespace zanto;

namespace {

// The sending process: tst_mailslot --send FOLDER MESSAGE.
int sendFromChild(const QString& folder, const QString& message) {
    // The folder must be set before sending, since in test mode the default one is empty and the
    // message would have nowhere to go. No event loop runs in this process, so the message has to
    // be out by the time the slot is gone and the function returns.
    MailSlotTransport::setDirectory(folder);
    MailSlot slot;
    slot.Send(message);
    return 0;
}

// The socket of a listening process is named after its process number: process 4711 has
// FOLDER/4711.sock.
QString ownSocket(const QString& folder) {
    return folder + QLatin1Char('/') + QString::number(QCoreApplication::applicationPid()) +
           QStringLiteral(".sock");
}

}  // namespace

class MailSlotTest : public QObject {
    Q_OBJECT

private slots:
    // Folder and accepted uid are static and shared by the slots of the process, so a value left
    // behind would reach the next test. An empty folder and no uid bring back the defaults.
    void cleanup() {
        MailSlotTransport::setDirectory(QString());
        MailSlotTransport::setAcceptedUid(std::nullopt);
    }

    // Four slots with different roles share one process: one sends only, two listen and one never
    // does. The spies on the two that don't listen must stay empty.
    void deliveredToTheOtherListeningSlotsOfTheProcess() {
        MailSlot editor;  // sends, does not listen
        MailSlot hub;
        MailSlot secondHub;
        MailSlot closedHub;
        hub.setListening(true);
        secondHub.setListening(true);
        QSignalSpy atEditor(&editor, &MailSlot::MessageReceived);
        QSignalSpy atHub(&hub, &MailSlot::MessageReceived);
        QSignalSpy atSecond(&secondHub, &MailSlot::MessageReceived);
        QSignalSpy atClosed(&closedHub, &MailSlot::MessageReceived);

        editor.Send(QStringLiteral("SAVE"));
        QCOMPARE(atHub.count(), 0);  // delivered from the event loop, not inside Send
        QVERIFY(atHub.wait());
        QTRY_COMPARE(atSecond.count(), 1);
        QCOMPARE(atHub.first().first().toString(), QStringLiteral("SAVE"));

        // A listening sender does not hear itself; the others do.
        hub.Send(QStringLiteral("SAVE"));
        // This is the second message for secondHub. Once it has arrived, the hub's count of 1
        // shows that the hub was left out of its own sending.
        QVERIFY(atSecond.wait());
        QCOMPARE(atHub.count(), 1);
        QCOMPARE(atEditor.count(), 0);
        QCOMPARE(atClosed.count(), 0);

        // A slot that stops listening before the delivery is not told.
        editor.Send(QStringLiteral("SAVE"));
        // Whether a slot listens is decided at delivery and not at Send(), so the count of
        // secondHub stays at 2 while the hub still gets the message.
        secondHub.setListening(false);
        QVERIFY(atHub.wait());
        QCOMPARE(atSecond.count(), 2);
    }

    void noDeliveryBetweenProcessesWithoutAFolderInTestMode() {
        QVERIFY(MailSlotTransport::defaultDirectory().isEmpty());
        MailSlot hub;
        hub.setListening(true);
        QVERIFY(!MailSlot::listensAcrossProcesses());
        // Test mode is off just long enough to work out the real path. It goes back on before the
        // check, because a failing check returns from the function at once and would leave it off.
        QStandardPaths::setTestModeEnabled(false);
        const QString real = MailSlotTransport::defaultDirectory();
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(real.endsWith(QLatin1String("/zanto-mailslot")) ||
                     real == QStringLiteral("/tmp/zanto-%1").arg(::geteuid()),
                 qPrintable(real));
    }

    void deliveredFromAnotherProcessOfTheUser() {
        QTemporaryDir base;
        // The folder doesn't exist yet; starting to listen has to create it, with access for the
        // user alone.
        const QString folder = base.path() + QStringLiteral("/slots");
        MailSlotTransport::setDirectory(folder);
        MailSlot hub;
        QSignalSpy received(&hub, &MailSlot::MessageReceived);
        hub.setListening(true);
        QVERIFY(MailSlot::listensAcrossProcesses());
        struct stat st {};
        // lstat() doesn't follow links, so this looks at the folder entry itself.
        QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0700);
        QCOMPARE(::lstat(QFile::encodeName(ownSocket(folder)).constData(), &st), 0);
        QVERIFY(S_ISSOCK(st.st_mode));
        QCOMPARE(int(st.st_mode & 077), 0);  // the socket is the user's alone, too

        QProcess editor;
        editor.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--send"), folder, QStringLiteral("SAVE")});
        // This wait doesn't run the event loop, so the sender has already ended when its message
        // is read here. The message must therefore survive the end of its sender.
        QVERIFY(editor.waitForFinished());
        QCOMPARE(editor.exitCode(), 0);
        QVERIFY(received.wait());
        QCOMPARE(received.first().first().toString(), QStringLiteral("SAVE"));

        // Not listening any more: the socket is gone, so other processes find no one.
        hub.setListening(false);
        QVERIFY(!QFile::exists(ownSocket(folder)));
    }

    void anotherUsersConnectionIsDropped() {
        QTemporaryDir base;
        const QString folder = base.path() + QStringLiteral("/slots");
        MailSlotTransport::setDirectory(folder);
        MailSlot hub;
        QSignalSpy received(&hub, &MailSlot::MessageReceived);
        // Refusals are reported by the one transport the slots share, not by a slot.
        QSignalSpy refused(MailSlotTransport::instance(), &MailSlotTransport::peerRefused);
        hub.setListening(true);
        // This process plays the other user: the slot now takes only a uid that is not ours.
        MailSlotTransport::setAcceptedUid(::geteuid() + 1);

        QLocalSocket intruder;
        intruder.connectToServer(ownSocket(folder));
        QVERIFY(intruder.waitForConnected());
        // A message is a length of four bytes, highest byte first, followed by the text: 0, 0, 0,
        // 4 and then the four letters of SAVE. The size 8 must be given because the data starts
        // with a zero byte, at which a plain string would end.
        QByteArray message("\0\0\0\4SAVE", 8);
        intruder.write(message);
        intruder.flush();
        QVERIFY(refused.wait());
        QCOMPARE(refused.first().first().toLongLong(), qint64(::geteuid()));
        // The connection is closed from the other side, since this test never closes it.
        QTRY_COMPARE(intruder.state(), QLocalSocket::UnconnectedState);
        // Gives a message that was wrongly let through the chance to arrive before the count is
        // checked.
        QCoreApplication::processEvents();
        QCOMPARE(received.count(), 0);

        // The same user's connection is taken.
        MailSlotTransport::setAcceptedUid(std::nullopt);
        // Sends the same bytes again, which shows that the earlier refusal was due to the uid and
        // not to the message.
        QLocalSocket same;
        same.connectToServer(ownSocket(folder));
        QVERIFY(same.waitForConnected());
        same.write(message);
        same.flush();
        QVERIFY(received.wait());
        QCOMPARE(received.first().first().toString(), QStringLiteral("SAVE"));
    }

    // Both ends of the pair belong to this process, so the peer's uid must be our own. It is read
    // while the pair is open and checked after the closing, so that a failed check leaves no
    // descriptor open.
    void peerCheckDecidesByUid() {
        int pair[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        const std::optional<uid_t> peer = MailSlotTransport::peerUid(pair[0]);
        ::close(pair[0]);
        ::close(pair[1]);
        QVERIFY(peer.has_value());
        QCOMPARE(*peer, ::geteuid());
        QVERIFY(MailSlotTransport::acceptsPeer(peer));
        QVERIFY(!MailSlotTransport::acceptsPeer(::geteuid() + 1));
        QVERIFY(!MailSlotTransport::acceptsPeer(std::nullopt));  // a peer that cannot be told
        // An invalid descriptor gives no uid, and the line above shows that no uid means no
        // connection.
        QVERIFY(!MailSlotTransport::peerUid(-1).has_value());
    }

    // Without a runtime folder the slots meet in a folder of the user's own home, which no other
    // user can make first (a folder in /tmp could be).
    void folderWithoutARuntimeFolderIsInTheHome() {
        // The runtime folder wins when there is one. The folder in the home gets a leading dot, so
        // that it stays hidden there.
        QCOMPARE(MailSlotTransport::defaultDirectory(QStringLiteral("/run/user/1000"),
                                                     QStringLiteral("/home/clerk")),
                 QStringLiteral("/run/user/1000/zanto-mailslot"));
        QCOMPARE(MailSlotTransport::defaultDirectory(QString(), QStringLiteral("/home/clerk")),
                 QStringLiteral("/home/clerk/.zanto-mailslot"));
    }

    void unsafeFolderIsNotUsed_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder open to other users") << "open";
        QTest::newRow("a link instead of a folder") << "link";
        QTest::newRow("a file instead of a folder") << "file";
    }

    // Each kind of folder must be turned down with a reason, and no socket may appear in it, while
    // delivery within the process goes on as before.
    void unsafeFolderIsNotUsed() {
        QFETCH(QString, kind);
        QTemporaryDir base;
        const QString folder = base.path() + QStringLiteral("/slots");
        const QByteArray native = QFile::encodeName(folder);
        if (kind == QLatin1String("open")) {
            QCOMPARE(::mkdir(native.constData(), 0700), 0);
            // The mode is set in a second step because mkdir() reduces its mode by the umask: with
            // a umask of 022, 0777 would come out as 0755.
            QCOMPARE(::chmod(native.constData(), 0777), 0);
        } else if (kind == QLatin1String("link")) {
            // The target is an ordinary folder of the user, so it is the link that gets refused.
            QVERIFY(QDir(base.path()).mkdir(QStringLiteral("elsewhere")));
            QVERIFY(QFile::link(base.path() + QStringLiteral("/elsewhere"), folder));
        } else {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QString why;
        QVERIFY(!MailSlotTransport::prepareDirectory(folder, &why));
        QVERIFY(!why.isEmpty());

        MailSlotTransport::setDirectory(folder);
        MailSlot editor;
        MailSlot hub;
        QSignalSpy received(&hub, &MailSlot::MessageReceived);
        hub.setListening(true);
        QVERIFY(!MailSlot::listensAcrossProcesses());
        // Within the process the slot still works.
        editor.Send(QStringLiteral("SAVE"));
        QVERIFY(received.wait());
        // Sockets are listed only with the System filter. When the path is a plain file there is
        // no folder to list, and the result is empty as well.
        QVERIFY(QDir(folder).entryList(QDir::System | QDir::Files).isEmpty());
    }

    void staleSocketOfAnEndedProcessIsRemoved() {
        QTemporaryDir base;
        const QString folder = base.path() + QStringLiteral("/slots");
        QVERIFY(MailSlotTransport::prepareDirectory(folder));
        // A socket file whose process is gone: bound, never listened on, closed.
        const QString stale = folder + QStringLiteral("/999999.sock");
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(stale);
        // The path in a socket address has a fixed size; qstrncpy() stays within it and ends the
        // text with a zero.
        qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
        // Binding creates the file, and closing the descriptor doesn't remove it, which leaves
        // just what an ended process would.
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
        QVERIFY(QFile::exists(stale));

        MailSlotTransport::setDirectory(folder);
        MailSlot editor;
        editor.Send(QStringLiteral("SAVE"));
        // The slot never listened, so it is Send() that clears the file away, and it does so
        // before it returns.
        QVERIFY(!QFile::exists(stale));
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Comes before the branch below, so that the sending process runs in test mode too.
    QStandardPaths::setTestModeEnabled(true);
    // Four arguments are the program, --send, the folder and the message. The check must come
    // before qExec(), which would take them for options of the test run.
    if (argc == 4 && qstrcmp(argv[1], "--send") == 0)
        return sendFromChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    MailSlotTest tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_mailslot.moc"
