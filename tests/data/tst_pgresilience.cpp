// What a court's PostgreSQL server puts its clerks through, on servers this program starts in
// folders of its own (scripts/pg-test-server.sh) and stops again, never the test script's shared
// one: a PgBouncer in front (per transaction, per session, and per transaction without the
// address saying so), restarts, sessions the administrator or an idle-session limit ends, a
// server at its limit of connections, and a failover to a promoted hot standby. Each case checks
// what the clerk was told (the host program's or a clerk process's status and words, or the
// service object's errors), that nothing was half written, that no session was left idle in a
// transaction, and that the next action works in the same program.

#include <libpq-fe.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

#include "HostProgram.h"
#include "TestDatabase.h"
#include "core/editor/AddressLoadStatements.h"
#include "data/ConnectionSettings.h"
#include "data/Database.h"
#include "data/PgConnection.h"
#include "data/clsAS400Query.h"
#include "editor/AttorneySave.h"
#include "ui/forms/MessageBox.h"

using namespace zanto;
using namespace zanto::test;

namespace {

const QString kCourt = QStringLiteral("court");
// The socket of a PgBouncer the script starts (its port).
constexpr int kPoolerPort = 6432;

// Runs scripts/pg-test-server.sh; false, with a warning holding what it said, when it failed.
bool serverScript(const QStringList& arguments) {
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("bash"), QStringList{QStringLiteral(ZANTO_PG_SCRIPT)} + arguments);
    const bool ended = script.waitForFinished(120000);
    if (ended && script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0)
        return true;
    if (!ended)
        script.kill();
    qWarning("pg-test-server.sh %s failed: %s", qPrintable(arguments.join(QLatin1Char(' '))),
             script.readAll().constData());
    return false;
}

// Whether the programs the script runs are installed; which is missing in *why when not.
bool serverProgramsThere(QString* why) {
    const QStringList bins =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    bool server = false;
    for (const QString& version : bins)
        server = server ||
                 (QFile::exists(QStringLiteral("/usr/lib/postgresql/%1/bin/initdb").arg(version)) &&
                  QFile::exists(
                      QStringLiteral("/usr/lib/postgresql/%1/bin/pg_basebackup").arg(version)));
    if (!server) {
        *why = QStringLiteral("the PostgreSQL server programs (initdb, pg_basebackup) are missing");
        return false;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("pgbouncer")).isEmpty() &&
        !QFile::exists(QStringLiteral("/usr/sbin/pgbouncer"))) {
        *why = QStringLiteral("pgbouncer is missing");
        return false;
    }
    return true;
}

// A session of this program's own on a server, through libpq: fixtures, checks and what the
// court's administrator does, never through the service.
class Session {
public:
    explicit Session(const QString& folder, const QString& database = kCourt) {
        const QByteArray host = folder.toUtf8();
        const QByteArray name = database.toUtf8();
        // Notices ("drop cascades to ...") are no news to a test's output.
        const char* keys[] = {"host",    "dbname",          "user", "application_name",
                              "options", "connect_timeout", nullptr};
        const char* values[] = {host.constData(),
                                name.constData(),
                                "postgres",
                                "zanto-resilience-test",
                                "-c client_min_messages=warning",
                                "10",
                                nullptr};
        conn_ = PQconnectdbParams(keys, values, 0);
    }
    ~Session() { PQfinish(conn_); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool isOpen() const { return PQstatus(conn_) == CONNECTION_OK; }
    QString error() const { return QString::fromUtf8(PQerrorMessage(conn_)).simplified(); }

    // Runs a statement with its values (as text); false, with a warning naming it, when it
    // failed.
    bool exec(const QString& statement, const QStringList& values = {}) {
        PGresult* result = run(statement, values);
        const ExecStatusType status = PQresultStatus(result);
        PQclear(result);
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    }
    // The rows of a query, one "a|b|c" line per row; {"<error>"} when it failed.
    QStringList rows(const QString& statement, const QStringList& values = {}) {
        PGresult* result = run(statement, values);
        QStringList out;
        if (PQresultStatus(result) != PGRES_TUPLES_OK) {
            out << QStringLiteral("<error>");
        } else {
            for (int row = 0; row < PQntuples(result); ++row) {
                QStringList cells;
                for (int column = 0; column < PQnfields(result); ++column)
                    cells << QString::fromUtf8(PQgetvalue(result, row, column));
                out << cells.join(QLatin1Char('|'));
            }
        }
        PQclear(result);
        return out;
    }
    QString value(const QString& statement, const QStringList& values = {}) {
        return rows(statement, values).value(0);
    }

private:
    PGresult* run(const QString& statement, const QStringList& values) {
        std::vector<QByteArray> texts;
        std::vector<const char*> pointers;
        for (const QString& v : values)
            texts.push_back(v.toUtf8());
        for (const QByteArray& t : texts)
            pointers.push_back(t.constData());
        PGresult* result =
            PQexecParams(conn_, statement.toUtf8().constData(), static_cast<int>(pointers.size()),
                         nullptr, pointers.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            qWarning("%s: %s", qPrintable(statement),
                     result ? PQresultErrorMessage(result) : PQerrorMessage(conn_));
        return result;
    }

    PGconn* conn_ = nullptr;
};

// A server of this program in a folder of its own (a cluster, a standby or a PgBouncer),
// stopped and its folder removed when this goes.
class Server {
public:
    Server(QString folder, int port) : folder_(std::move(folder)), port_(port) {}
    ~Server() { stop(); }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    const QString& folder() const { return folder_; }
    // The court database's address through this server, with more query items when given.
    QString address(const QString& more = {}) const {
        QString a =
            QStringLiteral("postgresql://postgres@localhost/%1?host=%2").arg(kCourt, folder_);
        if (port_ > 0)
            a += QStringLiteral("&port=%1").arg(port_);
        if (!more.isEmpty())
            a += QLatin1Char('&') + more;
        return a;
    }
    bool stop() {
        if (stopped_)
            return true;
        stopped_ = true;
        return serverScript({QStringLiteral("stop"), folder_});
    }

private:
    QString folder_;
    int port_;
    bool stopped_ = false;
};

// The folder every server of this program lives in, and beside it a process in a session of its
// own that waits for this program to end and then stops whatever still runs there: its standard
// input comes to an end when this program's side of the pipe closes, however it ended (a failed
// check, a crash, a time limit's kill).
class ServerFolders {
public:
    bool create() {
        if (!root_.isValid())
            return false;
        // The servers run as user postgres when this program runs as root.
        QFile::setPermissions(root_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadGroup | QFile::ExeGroup |
                                                QFile::ReadOther | QFile::ExeOther);
        reaper_.setChildProcessModifier([] { ::setsid(); });
        reaper_.setStandardOutputFile(QProcess::nullDevice());
        reaper_.setStandardErrorFile(QProcess::nullDevice());
        reaper_.start(QStringLiteral("bash"),
                      {QStringLiteral("-c"),
                       QStringLiteral("cat >/dev/null; for d in \"$1\"/*/; do [ -d \"$d\" ] && "
                                      "bash \"$2\" stop \"${d%/}\" >/dev/null 2>&1; done; "
                                      "rm -rf \"$1\""),
                       QStringLiteral("reaper"), root_.path(), QStringLiteral(ZANTO_PG_SCRIPT)});
        return reaper_.waitForStarted();
    }
    ~ServerFolders() {
        reaper_.closeWriteChannel();
        reaper_.waitForFinished(120000);
    }
    // A new folder's path for a server named `name`, unique in this run.
    QString next(const QString& name) {
        return root_.filePath(QStringLiteral("%1-%2").arg(name).arg(++made_));
    }

private:
    QTemporaryDir root_{QDir::tempPath() + QStringLiteral("/zanto-resilience-XXXXXX")};
    QProcess reaper_;
    int made_ = 0;
};

// Sessions of a server left idle inside a transaction: "database application state" lines.
QStringList idleInTransaction(const QString& folder) {
    return Session(folder, QStringLiteral("postgres"))
        .rows(QStringLiteral(
            "SELECT datname || ' ' || application_name || ' ' || state FROM pg_stat_activity "
            "WHERE state LIKE 'idle in transaction%'"));
}

// Every address on file, "LAWRGS|LAWNUM|LAWNAM|LAWST1" by key.
QStringList addressesOn(const QString& folder) {
    return Session(folder).rows(QStringLiteral(
        "SELECT LAWRGS, LAWNUM, LAWNAM, LAWST1 FROM LEXLIB.LAWADR ORDER BY LAWRGS, LAWNUM"));
}

// Every copy of an attorney's name: in the case rows, as defender and prosecutor, and address 1.
QStringList namesOf(const QString& folder, qint32 regis) {
    return Session(folder).rows(
        QStringLiteral("SELECT MASATY FROM LEXLIB.MASCRM WHERE MASATR=$1 UNION SELECT MASSA FROM "
                       "LEXLIB.MASCRM WHERE MASSAR=$1 UNION SELECT MASATY FROM LEXLIB.MASCIV WHERE "
                       "MASATR=$1 UNION SELECT LAWNAM FROM LEXLIB.LAWADR WHERE LAWRGS=$1 AND "
                       "LAWNUM=1"),
        {QString::number(regis)});
}

bool insertAttorney(Session& session, qint32 regis, const QString& name) {
    return session.exec(
        QStringLiteral(
            "INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM,LAWST1) VALUES ($1,1,$2,'')"),
        {QString::number(regis), name});
}

// Criminal cases first, first+1, ... that defender defends and prosecutor prosecutes, and a civil
// case of the defender for each; every copy of a name is the one on file.
bool insertCases(Session& session, int first, int count, qint32 defender,
                 const QString& defenderName, qint32 prosecutor, const QString& prosecutorName) {
    for (int seq = first; seq < first + count; ++seq) {
        if (!session.exec(QStringLiteral("INSERT INTO LEXLIB.MASCRM (MASYER,MASTYP,MASSEQ,MASLTP,"
                                         "MASLIT,MASATR,MASATY,MASSAR,MASSA) VALUES "
                                         "(2024,'CF',$1,'D ',1,$2,$3,$4,$5)"),
                          {QString::number(seq), QString::number(defender), defenderName,
                           QString::number(prosecutor), prosecutorName}) ||
            !session.exec(
                QStringLiteral("INSERT INTO LEXLIB.MASCIV (MASYER,MASTYP,MASSEQ,MASLTP,"
                               "MASLIT,MASATR,MASATY) VALUES (2024,'CV',$1,'P ',1,$2,$3)"),
                {QString::number(seq), QString::number(defender), defenderName}))
            return false;
    }
    return true;
}

// Waits until a query on the server gives a row, for at most `seconds`; the row's first value.
QString awaitRow(const QString& folder, const QString& query, int seconds) {
    QElapsedTimer waited;
    waited.start();
    do {
        const QStringList found = Session(folder).rows(query);
        if (!found.isEmpty() && found.first() != QLatin1String("<error>"))
            return found.first();
        QThread::msleep(50);
    } while (waited.elapsed() < seconds * 1000);
    return {};
}

// Makes the service of this program use an address, as a long-lived program of the suite is set
// up once.
bool useService(const QString& address) {
    ConnectionSettings settings;
    QString error;
    if (!ConnectionSettings::parse(address, &settings, &error)) {
        qWarning("%s: %s", qPrintable(address), qPrintable(error));
        return false;
    }
    Database::configure(settings);
    return true;
}

// The connection the service is on now (a new one after every loss).
quint64 serviceSession() {
    PgConnection* connection = Database::postgres();
    return connection ? connection->session() : 0;
}

// The backend of the service's connection.
int serviceBackend() {
    PgConnection* connection = Database::postgres();
    return connection && connection->handle() ? PQbackendPID(connection->handle()) : 0;
}

// A service object that a window keeps from its load to its unload, reading attorney names;
// every error it raised is kept, "NUMBER: TEXT".
class NameReader {
public:
    NameReader() {
        QObject::connect(&adoLAWADR_, &clsAS400Query::Error, [this](qint32& number, QString& text) {
            errors_ << QStringLiteral("%1: %2").arg(number).arg(text);
        });
    }
    // The name of an address, "<none>" when there is none.
    QString nameOf(qint32 regis, qint16 number = 1) {
        adoLAWADR_.Execute(AddressLoadStatements::Address(), {regis, number});
        const QString name = adoLAWADR_.EOF()
                                 ? QStringLiteral("<none>")
                                 : adoLAWADR_.FieldValue(QStringLiteral("LAWNAM")).toString();
        adoLAWADR_.CloseQuery();
        return name;
    }
    QStringList takeErrors() { return std::exchange(errors_, {}); }

private:
    clsAS400Query adoLAWADR_;
    QStringList errors_;
};

// The attorney editor's save in this program, kept as an open editor keeps it, with every box
// it shows recorded.
class EditorSave {
public:
    // A new address of regis with the given street; true when it was saved.
    bool addAddress(qint32 regis, const QString& name, const QString& street) {
        AttorneyAddress record = address(regis, 0, name);
        record.LAWST1 = street;
        last_ = save_.SaveRecord(record);
        return last_.saved;
    }
    // Address 1 of regis under a new name, carried into the case rows; true when it was saved.
    bool rename(qint32 regis, const QString& name) {
        last_ = save_.SaveRecord(address(regis, 1, name));
        return last_.saved;
    }
    // How the last save ended.
    const AttorneySave::Result& last() const { return last_; }
    // What the boxes said, for a failed check's message.
    QString said() const { return problems().join(QLatin1String("; ")); }
    // The boxes shown other than the notice before a rename, "TITLE: TEXT".
    QStringList problems() const {
        QStringList out;
        for (const MessageBox::Shown& box : boxes_.shown())
            if (box.title != QLatin1String("Change Attorney Name"))
                out << box.title + QStringLiteral(": ") + box.text;
        return out;
    }
    // The same, forgotten once told.
    QStringList takeProblems() {
        const QStringList told = problems();
        boxes_.takeShown();
        return told;
    }

private:
    static AttorneyAddress address(qint32 regis, qint16 number, const QString& name) {
        AttorneyAddress r;
        r.LAWNAM = name;
        r.LAWACT = QStringLiteral("Y");
        r.AttorneyRegis = regis;
        r.AttorneyAddressNo = number;
        r.UserID = QStringLiteral("CLERK");
        return r;
    }

    MessageBox::TestHook boxes_;
    QWidget window_;
    AttorneySave save_{&window_};
    AttorneySave::Result last_;
};

// A clerk process (tests/support/clerk) on an address, started now.
std::unique_ptr<QProcess> startClerk(const QString& address, const QStringList& arguments) {
    auto clerk = std::make_unique<QProcess>();
    clerk->setProcessChannelMode(QProcess::MergedChannels);
    clerk->start(QStringLiteral(ZANTO_CLERK), QStringList{address} + arguments);
    return clerk;
}

// What a clerk process said once it ended; its status is -1 when it crashed or did not end
// within the time given.
HostRun finished(QProcess& clerk, int timeoutMs = 120000) {
    if (!clerk.waitForFinished(timeoutMs)) {
        clerk.kill();
        clerk.waitForFinished();
        return {-1, QString::fromLocal8Bit(clerk.readAll()), {}};
    }
    return {clerk.exitStatus() == QProcess::NormalExit ? clerk.exitCode() : -1,
            QString::fromLocal8Bit(clerk.readAll()),
            {}};
}

// One command of the host program and what came of it.
struct HostCommand {
    QStringList arguments;
    HostRun run;
};

// Runs the commands of every lane at the same time, each lane's one after the other, as clerks at
// their own desks do; fills in what came of each.
void runLanes(QList<QList<HostCommand>>& lanes) {
    struct Desk {
        qsizetype next = 0;
        std::unique_ptr<QProcess> running;
    };
    std::vector<Desk> desks(static_cast<size_t>(lanes.size()));
    auto startNext = [&](size_t lane) {
        Desk& desk = desks[lane];
        desk.running.reset();
        if (desk.next >= lanes[lane].size())
            return;
        desk.running = std::make_unique<QProcess>();
        desk.running->start(QStringLiteral(ZANTO_HOST_PROGRAM), lanes[lane][desk.next].arguments);
        desk.running->closeWriteChannel();
    };
    for (size_t lane = 0; lane < desks.size(); ++lane)
        startNext(lane);
    QElapsedTimer waited;
    waited.start();
    for (bool busy = true; busy && waited.elapsed() < 240000;) {
        busy = false;
        for (size_t lane = 0; lane < desks.size(); ++lane) {
            Desk& desk = desks[lane];
            if (!desk.running)
                continue;
            busy = true;
            if (desk.running->state() != QProcess::NotRunning && !desk.running->waitForFinished(5))
                continue;
            QProcess& p = *desk.running;
            lanes[lane][desk.next++].run = {
                p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromLocal8Bit(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
            startNext(lane);
        }
    }
}

QString described(const HostCommand& c) {
    return QStringLiteral("%1 -> %2 \"%3\" \"%4\"")
        .arg(c.arguments.mid(4).join(QLatin1Char(' ')))
        .arg(c.run.status)
        .arg(c.run.out.simplified(), c.run.err.simplified());
}

// The eight clerks of the pooler cases, and what each works on.
constexpr int kClerks = 8;
qint32 ownAttorney(int clerk, int i) {
    return 10000 + 100 * clerk + i;
}
// Default entries that only ever are read, and entries each clerk deletes; both of address 1.
qint32 readEntry(int clerk, int i) {
    return 50000 + 100 * clerk + i;
}
qint32 deletedEntry(int clerk, int i) {
    return 60000 + 100 * clerk + i;
}

// Default entries for every clerk: one to read and one to delete per step, on case types CF and
// CM (agency numbers keep them apart).
bool insertDefaultEntries(Session& session, int steps) {
    for (int clerk = 0; clerk < kClerks; ++clerk)
        for (int i = 0; i < steps; ++i) {
            const QString agency = QString::number(100 * clerk + i + 1);
            if (!session.exec(QStringLiteral("INSERT INTO LEXLIB.DFTATYDTA (DFTATYTYP,DFTATYAGN,"
                                             "DFTATYRGS,DFTATYNUM) VALUES ('CF',$1,$2,1),"
                                             "('CM',$1,$3,1)"),
                              {agency, QString::number(readEntry(clerk, i)),
                               QString::number(deletedEntry(clerk, i))}))
                return false;
        }
    return true;
}

// The entries that must be left: every one that was only read.
QStringList everyReadEntry(int steps) {
    QStringList out;
    for (int clerk = 0; clerk < kClerks; ++clerk)
        for (int i = 0; i < steps; ++i)
            out << QString::number(readEntry(clerk, i));
    return out;
}

int occurrences(const QString& text, const QString& part) {
    return static_cast<int>(text.count(part));
}

}  // namespace

class PgResilienceTest : public QObject {
    Q_OBJECT

    ServerFolders folders_;
    // The cluster of the pooler, restart and ended-session cases; the others start their own.
    std::unique_ptr<Server> main_;

    // Starts a cluster with the given server settings and the court's tables in its database
    // "court"; nullptr, with a warning, when it could not be made.
    std::unique_ptr<Server> startCluster(const QString& name, const QStringList& settings = {}) {
        auto server = std::make_unique<Server>(folders_.next(name), 0);
        // A court's server keeps what it said was committed, also through a crash (the
        // script's servers do not, for speed).
        if (!serverScript(QStringList{QStringLiteral("start"), server->folder(),
                                      QStringLiteral("synchronous_commit=on")} +
                          settings))
            return nullptr;
        Session maintenance(server->folder(), QStringLiteral("postgres"));
        if (!maintenance.exec(QStringLiteral("CREATE DATABASE court")))
            return nullptr;
        const HostRun init = runHost({QStringLiteral("--database"), server->address(),
                                      QStringLiteral("db"), QStringLiteral("init")});
        if (init.status != 0) {
            qWarning("db init: %s", qPrintable(init.err));
            return nullptr;
        }
        return server;
    }

    // A PgBouncer in front of a cluster, in the given pool mode.
    std::unique_ptr<Server> startPooler(const Server& cluster, const QString& mode) {
        auto pooler =
            std::make_unique<Server>(folders_.next(QStringLiteral("pgbouncer")), kPoolerPort);
        if (!serverScript({QStringLiteral("pgbouncer"), pooler->folder(), cluster.folder(), mode}))
            return nullptr;
        return pooler;
    }

    // A primary with attorney 100 and its hot standby, and the address of the two that asks for
    // a session that takes writes; false, with a warning, when they could not be made.
    struct Failover {
        std::unique_ptr<Server> primary;
        std::unique_ptr<Server> standby;
        QString address;
    };
    bool startPrimaryAndStandby(Failover* f, bool standbyFirst, bool keyValueForm) {
        f->primary = startCluster(QStringLiteral("primary"));
        if (!f->primary)
            return false;
        Session court(f->primary->folder());
        if (!insertAttorney(court, 100, QStringLiteral("FAILOVER, FAY")))
            return false;
        f->standby = std::make_unique<Server>(folders_.next(QStringLiteral("standby")), 0);
        if (!serverScript({QStringLiteral("standby"), f->primary->folder(), f->standby->folder()}))
            return false;
        const QString hosts = standbyFirst
                                  ? f->standby->folder() + QLatin1Char(',') + f->primary->folder()
                                  : f->primary->folder() + QLatin1Char(',') + f->standby->folder();
        f->address = keyValueForm
                         ? QStringLiteral(
                               "host=%1 dbname=court user=postgres target_session_attrs=read-write")
                               .arg(hosts)
                         : QStringLiteral(
                               "postgresql://postgres@localhost/court?host=%1&"
                               "target_session_attrs=read-write")
                               .arg(hosts);
        return true;
    }

    // Halts the primary once the standby shows every address it holds.
    bool haltPrimary(const Failover& f, const QString& mode) {
        const QStringList written = addressesOn(f.primary->folder());
        QElapsedTimer waited;
        waited.start();
        while (addressesOn(f.standby->folder()) != written) {
            if (waited.elapsed() > 30000) {
                qWarning("the standby did not catch up with the primary");
                return false;
            }
            QThread::msleep(20);
        }
        return serverScript({QStringLiteral("halt"), f.primary->folder(), mode});
    }

private slots:
    void initTestCase() {
        QVERIFY(folders_.create());
        main_ = startCluster(QStringLiteral("main"));
        QVERIFY(main_);
    }

    void init() {
        QVERIFY(main_);
        Session court(main_->folder());
        QVERIFY2(court.isOpen(), qPrintable(court.error()));
        QVERIFY(court.exec(QStringLiteral(
            "TRUNCATE LEXLIB.LAWADR, LEXLIB.DFTATYDTA, LEXLIB.MASCRM, LEXLIB.MASCIV")));
    }

    void cleanup() { Database::close(); }

    void cleanupTestCase() {
        Database::close();
        if (main_)
            QVERIFY(main_->stop());
    }

    // Eight clerks at once through a PgBouncer, each registering attorneys, saving their second
    // addresses, reading them back, and asking after default entries that only it reads while
    // another deletes its own: every clerk's rows are exactly its own, no delete touched an entry
    // that was only read, and no session is left inside a transaction.
    void poolerRunsEveryClerksOwnStatements_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("addressItem");
        QTest::newRow("transaction mode, statements unnamed") << "transaction"
                                                              << "zanto_pool_mode=transaction";
        QTest::newRow("session mode") << "session"
                                      << "";
    }
    void poolerRunsEveryClerksOwnStatements() {
        QFETCH(QString, mode);
        QFETCH(QString, addressItem);
        constexpr int kSteps = 10;
        {
            Session court(main_->folder());
            QVERIFY(insertDefaultEntries(court, kSteps));
        }
        const std::unique_ptr<Server> pooler = startPooler(*main_, mode);
        QVERIFY(pooler);
        const QString address = pooler->address(addressItem);

        std::vector<std::unique_ptr<QProcess>> clerks;
        for (int clerk = 0; clerk < kClerks; ++clerk)
            clerks.push_back(startClerk(
                address, {QStringLiteral("registry"), QString::number(ownAttorney(clerk, 0)),
                          QString::number(kSteps), QString::number(readEntry(clerk, 0)),
                          QString::number(deletedEntry(clerk, 0))}));
        for (const auto& clerk : clerks) {
            const HostRun said = finished(*clerk);
            QVERIFY2(said.status == 0, qPrintable(said.out));
        }

        QStringList expected;
        for (int clerk = 0; clerk < kClerks; ++clerk)
            for (int i = 0; i < kSteps; ++i) {
                const QString regis = QString::number(ownAttorney(clerk, i));
                const QString name = QStringLiteral("REGISTRY, ATTORNEY ") + regis;
                expected << regis + QStringLiteral("|1|") + name + QLatin1Char('|')
                         << regis + QStringLiteral("|2|") + name + QLatin1Char('|') + regis +
                                QStringLiteral(" SECOND ST");
            }
        QCOMPARE(addressesOn(main_->folder()), expected);
        QCOMPARE(
            Session(main_->folder())
                .rows(QStringLiteral("SELECT DFTATYRGS FROM LEXLIB.DFTATYDTA ORDER BY DFTATYRGS")),
            everyReadEntry(kSteps));
        QCOMPARE(idleInTransaction(main_->folder()), QStringList());

        // The next command through the same pooler.
        const HostRun next =
            runHost({QStringLiteral("--database"), address, QStringLiteral("--user"),
                     QStringLiteral("CLERK"), QStringLiteral("import"), QStringLiteral("99"),
                     QStringLiteral("NEXT, NED")});
        QVERIFY2(next.status == 0, qPrintable(next.err));
        QCOMPARE(next.out, QStringLiteral("true\n"));
    }

    // A PgBouncer in transaction mode that the address does not name: the statements go named,
    // and a session the pooler hands over may not know one. Every command of eight clerks at
    // once either runs as written or is refused (status 3) with words that name the remedy;
    // never does another's statement run in its place: an import said done is on file and one
    // refused is not, an entry that was only read is always there, and a delete refused left
    // its entry.
    void transactionPoolerUnnamedInTheAddress() {
        constexpr int kSteps = 5;
        {
            Session court(main_->folder());
            QVERIFY(insertDefaultEntries(court, kSteps));
        }
        const std::unique_ptr<Server> pooler = startPooler(*main_, QStringLiteral("transaction"));
        QVERIFY(pooler);
        const QStringList host{QStringLiteral("--database"), pooler->address(),
                               QStringLiteral("--user"), QStringLiteral("CLERK")};
        QList<QList<HostCommand>> lanes;
        for (int clerk = 0; clerk < kClerks; ++clerk) {
            QList<HostCommand> lane;
            for (int i = 0; i < kSteps; ++i) {
                const QString regis = QString::number(ownAttorney(clerk, i));
                lane << HostCommand{host + QStringList{QStringLiteral("import"), regis,
                                                       QStringLiteral("LANE, ATTORNEY ") + regis},
                                    {}}
                     << HostCommand{host + QStringList{QStringLiteral("default-prosecutor"),
                                                       QStringLiteral("exists"),
                                                       QString::number(readEntry(clerk, i)),
                                                       QStringLiteral("1")},
                                    {}}
                     << HostCommand{host + QStringList{QStringLiteral("default-prosecutor"),
                                                       QStringLiteral("delete"),
                                                       QString::number(deletedEntry(clerk, i)),
                                                       QStringLiteral("1")},
                                    {}};
            }
            lanes << lane;
        }
        runLanes(lanes);

        QStringList imported;
        QStringList entriesLeft = everyReadEntry(kSteps);
        int refused = 0;
        for (const QList<HostCommand>& lane : std::as_const(lanes))
            for (const HostCommand& c : lane) {
                const bool ran = c.run.status == 0 && c.run.out == QLatin1String("true\n");
                const bool refusedClearly =
                    c.run.status == 3 && c.run.out.isEmpty() &&
                    c.run.err.contains(QLatin1String("zanto_pool_mode=transaction"));
                QVERIFY2(ran || refusedClearly, qPrintable(described(c)));
                refused += refusedClearly;
                const QString verb = c.arguments.value(4);
                const QString regis =
                    verb == QLatin1String("import") ? c.arguments.value(5) : c.arguments.value(6);
                if (verb == QLatin1String("import") && ran)
                    imported << regis + QStringLiteral("|1|LANE, ATTORNEY ") + regis +
                                    QLatin1Char('|');
                if (c.arguments.value(5) == QLatin1String("delete") && refusedClearly)
                    entriesLeft << regis;
            }
        qInfo("%d of %d commands were refused", refused, kClerks * kSteps * 3);
        entriesLeft.sort();
        QCOMPARE(addressesOn(main_->folder()), imported);
        QCOMPARE(
            Session(main_->folder())
                .rows(QStringLiteral("SELECT DFTATYRGS FROM LEXLIB.DFTATYDTA ORDER BY DFTATYRGS")),
            entriesLeft);
        QCOMPARE(idleInTransaction(main_->folder()), QStringList());

        // The remedy the refusal names.
        const HostRun next =
            runHost({QStringLiteral("--database"),
                     pooler->address(QStringLiteral("zanto_pool_mode=transaction")),
                     QStringLiteral("default-prosecutor"), QStringLiteral("exists"),
                     QString::number(readEntry(0, 0)), QStringLiteral("1")});
        QVERIFY2(next.status == 0, qPrintable(next.err));
        QCOMPARE(next.out, QStringLiteral("true\n"));
    }

    // The server restarts between two reads of a service object that stays, reached directly or
    // through a PgBouncer: the second read just works (directly, or behind a pooler per session,
    // it runs once more on a new connection), and the clerk sees no error.
    void restartBetweenTwoReads_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("pooler");
        QTest::newRow("fast") << "fast"
                              << "";
        QTest::newRow("immediate, as after a crash") << "immediate"
                                                     << "";
        QTest::newRow("fast, through a pooler per session") << "fast"
                                                            << "session";
        QTest::newRow("immediate, through a pooler per transaction") << "immediate"
                                                                     << "transaction";
    }
    void restartBetweenTwoReads() {
        QFETCH(QString, mode);
        QFETCH(QString, pooler);
        {
            Session court(main_->folder());
            QVERIFY(insertAttorney(court, 100, QStringLiteral("READ, RITA")));
        }
        std::unique_ptr<Server> bouncer;
        if (!pooler.isEmpty()) {
            bouncer = startPooler(*main_, pooler);
            QVERIFY(bouncer);
        }
        QVERIFY(useService(
            bouncer ? bouncer->address(pooler == QLatin1String("transaction")
                                           ? QStringLiteral("zanto_pool_mode=transaction")
                                           : QString())
                    : main_->address()));
        NameReader reader;
        QCOMPARE(reader.nameOf(100), QStringLiteral("READ, RITA"));
        const quint64 before = serviceSession();

        QVERIFY(serverScript({QStringLiteral("restart"), main_->folder(), mode}));
        QCOMPARE(reader.nameOf(100), QStringLiteral("READ, RITA"));
        QCOMPARE(reader.takeErrors(), QStringList());
        if (!bouncer)
            QVERIFY(serviceSession() > before);
        QCOMPARE(idleInTransaction(main_->folder()), QStringList());
    }

    // The editor's save right after a restart, with nothing run since: it begins on a new
    // connection and is written whole, and the next read works.
    void saveRightAfterRestart_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("rename");
        QTest::newRow("fast, new address") << "fast" << false;
        QTest::newRow("fast, rename with its cascade") << "fast" << true;
        QTest::newRow("immediate, new address") << "immediate" << false;
        QTest::newRow("immediate, rename with its cascade") << "immediate" << true;
    }
    void saveRightAfterRestart() {
        QFETCH(QString, mode);
        QFETCH(bool, rename);
        {
            Session court(main_->folder());
            QVERIFY(insertAttorney(court, 100, QStringLiteral("OLD, OLGA")));
            QVERIFY(insertAttorney(court, 200, QStringLiteral("OTHER, OTTO")));
            QVERIFY(insertCases(court, 1, 5, 100, QStringLiteral("OLD, OLGA"), 200,
                                QStringLiteral("OTHER, OTTO")));
        }
        QVERIFY(useService(main_->address()));
        NameReader reader;
        EditorSave editor;
        QCOMPARE(reader.nameOf(100), QStringLiteral("OLD, OLGA"));

        QVERIFY(serverScript({QStringLiteral("restart"), main_->folder(), mode}));
        if (rename) {
            QVERIFY2(editor.rename(100, QStringLiteral("NEW, NORA")), qPrintable(editor.said()));
            QCOMPARE(namesOf(main_->folder(), 100), QStringList{QStringLiteral("NEW, NORA")});
        } else {
            QVERIFY2(
                editor.addAddress(100, QStringLiteral("OLD, OLGA"), QStringLiteral("2 NEW ST")),
                qPrintable(editor.said()));
            QCOMPARE(addressesOn(main_->folder()),
                     (QStringList{"100|1|OLD, OLGA|", "100|2|OLD, OLGA|2 NEW ST",
                                  "200|1|OTHER, OTTO|"}));
        }
        QCOMPARE(editor.problems(), QStringList());
        QCOMPARE(namesOf(main_->folder(), 200), QStringList{QStringLiteral("OTHER, OTTO")});
        QCOMPARE(reader.nameOf(100),
                 rename ? QStringLiteral("NEW, NORA") : QStringLiteral("OLD, OLGA"));
        QCOMPARE(reader.takeErrors(), QStringList());
        QCOMPARE(idleInTransaction(main_->folder()), QStringList());
    }

    // The administrator ends the service's idle session between two actions, twice: the next
    // read works, and so does the next save after it.
    void sessionEndedBetweenTwoActions_data() {
        QTest::addColumn<bool>("rename");
        QTest::newRow("then a new address") << false;
        QTest::newRow("then a rename with its cascade") << true;
    }
    void sessionEndedBetweenTwoActions() {
        QFETCH(bool, rename);
        {
            Session court(main_->folder());
            QVERIFY(insertAttorney(court, 100, QStringLiteral("OLD, OLGA")));
            QVERIFY(insertCases(court, 1, 5, 100, QStringLiteral("OLD, OLGA"), 200,
                                QStringLiteral("OTHER, OTTO")));
        }
        QVERIFY(useService(main_->address()));
        NameReader reader;
        EditorSave editor;
        QCOMPARE(reader.nameOf(100), QStringLiteral("OLD, OLGA"));
        auto endServiceSession = [this] {
            const int backend = serviceBackend();
            return backend > 0 &&
                   Session(main_->folder())
                           .value(QStringLiteral("SELECT pg_terminate_backend($1, 10000)"),
                                  {QString::number(backend)}) == QLatin1String("t");
        };

        QVERIFY(endServiceSession());
        QCOMPARE(reader.nameOf(100), QStringLiteral("OLD, OLGA"));
        QCOMPARE(reader.takeErrors(), QStringList());

        QVERIFY(endServiceSession());
        if (rename) {
            QVERIFY2(editor.rename(100, QStringLiteral("NEW, NORA")), qPrintable(editor.said()));
            QCOMPARE(namesOf(main_->folder(), 100), QStringList{QStringLiteral("NEW, NORA")});
        } else {
            QVERIFY2(
                editor.addAddress(100, QStringLiteral("OLD, OLGA"), QStringLiteral("2 NEW ST")),
                qPrintable(editor.said()));
            QCOMPARE(addressesOn(main_->folder()),
                     (QStringList{"100|1|OLD, OLGA|", "100|2|OLD, OLGA|2 NEW ST"}));
        }
        QCOMPARE(editor.problems(), QStringList());
        QCOMPARE(idleInTransaction(main_->folder()), QStringList());
    }

    // A clerk's rename held inside its cascade (a trigger sleeps on the case rows it writes) when
    // the administrator ends its session: the clerk is told the connection was lost and nothing
    // was written, and nothing of the rename is on file; another clerk's rename that queued
    // behind it goes through; and the first clerk's next save, of another attorney, writes that
    // one only, nothing of the discarded rename.
    void sessionEndedDuringAHeldSave() {
        Session court(main_->folder());
        QVERIFY(insertAttorney(court, 100, QStringLiteral("HELD, HAL")));
        QVERIFY(insertAttorney(court, 200, QStringLiteral("QUEUED, QUINN")));
        QVERIFY(insertAttorney(court, 300, QStringLiteral("UNRELATED, UMA")));
        // The two prosecute each other's cases.
        QVERIFY(insertCases(court, 1, 5, 100, QStringLiteral("HELD, HAL"), 200,
                            QStringLiteral("QUEUED, QUINN")));
        QVERIFY(insertCases(court, 6, 5, 200, QStringLiteral("QUEUED, QUINN"), 100,
                            QStringLiteral("HELD, HAL")));
        // Also when a check fails before the held session is ended: no sleeping save is left
        // holding its locks for the cases after this one.
        const auto dropTrigger = qScopeGuard([this] {
            Session admin(main_->folder());
            admin.exec(QStringLiteral("DROP FUNCTION IF EXISTS LEXLIB.ZT_HOLD() CASCADE"));
            admin.exec(
                QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM "
                               "pg_stat_activity WHERE wait_event = 'PgSleep'"));
        });
        QVERIFY(court.exec(QStringLiteral(
            "CREATE FUNCTION LEXLIB.ZT_HOLD() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF "
            "NEW.MASATY = 'HELD, NEW' THEN PERFORM pg_sleep(60); END IF; RETURN NEW; END $$")));
        QVERIFY(
            court.exec(QStringLiteral("CREATE TRIGGER ZT_HOLD BEFORE UPDATE ON LEXLIB.MASCRM "
                                      "FOR EACH ROW EXECUTE FUNCTION LEXLIB.ZT_HOLD()")));

        const std::unique_ptr<QProcess> held =
            startClerk(main_->address(), {QStringLiteral("rename-then-add"), QStringLiteral("100"),
                                          QStringLiteral("HELD, NEW"), QStringLiteral("300")});
        const QString heldBackend = awaitRow(
            main_->folder(),
            QStringLiteral("SELECT pid FROM pg_stat_activity WHERE wait_event = 'PgSleep' AND "
                           "application_name = 'zanto-attorney'"),
            60);
        QVERIFY2(!heldBackend.isEmpty(), "the rename was never held in its cascade");
        const std::unique_ptr<QProcess> queued =
            startClerk(main_->address(), {QStringLiteral("rename"), QStringLiteral("200"),
                                          QStringLiteral("QUEUED, NEW"), QStringLiteral("1")});
        QVERIFY2(!awaitRow(main_->folder(),
                           QStringLiteral("SELECT pid FROM pg_stat_activity WHERE wait_event_type "
                                          "= 'Lock' AND wait_event = 'advisory'"),
                           60)
                      .isEmpty(),
                 "the second rename did not queue behind the held one");

        QCOMPARE(
            court.value(QStringLiteral("SELECT pg_terminate_backend($1, 10000)"), {heldBackend}),
            QStringLiteral("t"));
        const HostRun queuedSaid = finished(*queued, 30000);
        QVERIFY2(queuedSaid.status == 0, qPrintable(queuedSaid.out));
        const HostRun heldSaid = finished(*held, 30000);
        QCOMPARE(heldSaid.status, 1);
        QVERIFY2(heldSaid.out.contains(QLatin1String("rename: not saved\n")) &&
                     heldSaid.out.contains(QLatin1String("add: saved\n")),
                 qPrintable(heldSaid.out));
        QCOMPARE(occurrences(heldSaid.out, QStringLiteral("box: ")), 1);
        QVERIFY2(
            heldSaid.out.contains(QLatin1String("connection to the court database was lost")) &&
                heldSaid.out.contains(QLatin1String("nothing of this save was written")),
            qPrintable(heldSaid.out));

        QCOMPARE(namesOf(main_->folder(), 100), QStringList{QStringLiteral("HELD, HAL")});
        QCOMPARE(namesOf(main_->folder(), 200), QStringList{QStringLiteral("QUEUED, NEW")});
        QCOMPARE(addressesOn(main_->folder()),
                 (QStringList{"100|1|HELD, HAL|", "200|1|QUEUED, NEW|1 COURT ST",
                              "300|1|UNRELATED, UMA|", "300|2|ADDED AFTER A RENAME|1 COURT ST"}));
        QCOMPARE(idleInTransaction(main_->folder()), QStringList());
    }

    // On a server that ends sessions idle for half a second, a read, a new address and a rename
    // each after a second of idling work as if the session had stayed.
    void idleSessionTimeLimit() {
        const std::unique_ptr<Server> server =
            startCluster(QStringLiteral("idle"), {QStringLiteral("idle_session_timeout=500")});
        QVERIFY(server);
        {
            Session court(server->folder());
            QVERIFY(insertAttorney(court, 100, QStringLiteral("IDLE, IDA")));
            QVERIFY(insertCases(court, 1, 3, 100, QStringLiteral("IDLE, IDA"), 200,
                                QStringLiteral("OTHER, OTTO")));
        }
        QVERIFY(useService(server->address()));
        NameReader reader;
        EditorSave editor;
        QCOMPARE(reader.nameOf(100), QStringLiteral("IDLE, IDA"));
        const quint64 first = serviceSession();

        QThread::msleep(1000);
        QCOMPARE(reader.nameOf(100), QStringLiteral("IDLE, IDA"));
        QCOMPARE(reader.takeErrors(), QStringList());
        QVERIFY(serviceSession() > first);
        QThread::msleep(1000);
        QVERIFY2(editor.addAddress(100, QStringLiteral("IDLE, IDA"), QStringLiteral("2 IDLE ST")),
                 qPrintable(editor.said()));
        QThread::msleep(1000);
        QVERIFY2(editor.rename(100, QStringLiteral("AWAKE, ADA")), qPrintable(editor.said()));
        QCOMPARE(editor.problems(), QStringList());

        QCOMPARE(addressesOn(server->folder()),
                 (QStringList{"100|1|AWAKE, ADA|", "100|2|IDLE, IDA|2 IDLE ST"}));
        QCOMPARE(namesOf(server->folder(), 100), QStringList{QStringLiteral("AWAKE, ADA")});
        QCOMPARE(idleInTransaction(server->folder()), QStringList());
        Database::close();
        QVERIFY(server->stop());
    }

    // A server at its limit of connections: a command waits about two seconds for a free one,
    // then is refused (status 3) with one message that names the limit, and writes nothing; a
    // connection freed within those seconds lets the next command through.
    void serverAtItsLimitOfConnections() {
        const std::unique_ptr<Server> server = startCluster(
            QStringLiteral("full"), {QStringLiteral("max_connections=8"),
                                     QStringLiteral("superuser_reserved_connections=0")});
        QVERIFY(server);
        std::vector<std::unique_ptr<Session>> taken;
        for (int i = 0; i < 20; ++i) {
            auto session = std::make_unique<Session>(server->folder());
            if (!session->isOpen()) {
                QVERIFY2(session->error().contains(QLatin1String("too many clients")),
                         qPrintable(session->error()));
                break;
            }
            taken.push_back(std::move(session));
        }
        QCOMPARE(static_cast<int>(taken.size()), 8);
        const QStringList import{QStringLiteral("--database"), server->address(),
                                 QStringLiteral("--user"), QStringLiteral("CLERK"),
                                 QStringLiteral("import")};

        QElapsedTimer waited;
        waited.start();
        const HostRun refused =
            runHost(import + QStringList{QStringLiteral("100"), QStringLiteral("REFUSED, RAY")});
        QVERIFY2(waited.elapsed() >= 1500, "the command did not wait for a free connection");
        QCOMPARE(refused.status, 3);
        QCOMPARE(refused.out, QString());
        // Told once, not once per attempt.
        QVERIFY2(occurrences(refused.err, QStringLiteral("at its limit of connections")) == 1,
                 qPrintable(refused.err));

        // The next command, with a connection freed as soon as the server has turned it away
        // once (the server's log says so).
        QFile log(server->folder() + QStringLiteral("/server.log"));
        auto refusals = [&log] {
            if (!log.open(QIODevice::ReadOnly))
                return -1;
            const int n = static_cast<int>(log.readAll().count("too many clients already"));
            log.close();
            return n;
        };
        const int before = refusals();
        QProcess admitted;
        admitted.start(
            QStringLiteral(ZANTO_HOST_PROGRAM),
            import + QStringList{QStringLiteral("101"), QStringLiteral("ADMITTED, ADA")});
        admitted.closeWriteChannel();
        QVERIFY(admitted.waitForStarted());
        QElapsedTimer refusedOnce;
        refusedOnce.start();
        while (refusals() <= before && refusedOnce.elapsed() < 20000)
            QThread::msleep(10);
        QVERIFY2(refusals() > before, "the server never turned the command away");
        taken.pop_back();
        QVERIFY(admitted.waitForFinished(60000));
        QVERIFY2(admitted.exitCode() == 0,
                 qPrintable(QString::fromLocal8Bit(admitted.readAllStandardError())));
        QCOMPARE(QString::fromLocal8Bit(admitted.readAllStandardOutput()),
                 QStringLiteral("true\n"));

        taken.clear();
        QCOMPARE(addressesOn(server->folder()),
                 QStringList{QStringLiteral("101|1|ADMITTED, ADA|")});
        QCOMPARE(idleInTransaction(server->folder()), QStringList());
        QVERIFY(server->stop());
    }

    // An address that lists the primary and its hot standby and asks for a session that takes
    // writes: whichever is listed first, reads and saves go to the primary. The primary is halted
    // and the standby promoted: the same service objects read and save on the promoted standby
    // without the program being started again.
    void failoverToThePromotedStandby_data() {
        QTest::addColumn<bool>("standbyFirst");
        QTest::addColumn<bool>("keyValueForm");
        QTest::addColumn<QString>("halt");
        QTest::newRow("primary first, URL, primary halted fast") << false << false << "fast";
        QTest::newRow("standby first, key=value, primary halted as in a crash")
            << true << true << "immediate";
    }
    void failoverToThePromotedStandby() {
        QFETCH(bool, standbyFirst);
        QFETCH(bool, keyValueForm);
        QFETCH(QString, halt);
        Failover f;
        QVERIFY(startPrimaryAndStandby(&f, standbyFirst, keyValueForm));
        QVERIFY(useService(f.address));
        NameReader reader;
        EditorSave editor;
        QCOMPARE(reader.nameOf(100), QStringLiteral("FAILOVER, FAY"));
        QVERIFY2(
            editor.addAddress(100, QStringLiteral("FAILOVER, FAY"), QStringLiteral("2 PRIMARY ST")),
            qPrintable(editor.said()));
        QCOMPARE(addressesOn(f.primary->folder()),
                 (QStringList{"100|1|FAILOVER, FAY|", "100|2|FAILOVER, FAY|2 PRIMARY ST"}));
        const QString service = QStringLiteral(
            "SELECT count(*) FROM pg_stat_activity WHERE application_name = 'zanto-attorney'");
        QCOMPARE(Session(f.primary->folder()).value(service), QStringLiteral("1"));
        QCOMPARE(Session(f.standby->folder()).value(service), QStringLiteral("0"));

        QVERIFY(haltPrimary(f, halt));
        QVERIFY(serverScript({QStringLiteral("promote"), f.standby->folder()}));
        QCOMPARE(reader.nameOf(100), QStringLiteral("FAILOVER, FAY"));
        QCOMPARE(reader.takeErrors(), QStringList());
        QVERIFY2(editor.addAddress(100, QStringLiteral("FAILOVER, FAY"),
                                   QStringLiteral("3 PROMOTED ST")),
                 qPrintable(editor.said()));
        QVERIFY2(editor.rename(100, QStringLiteral("PROMOTED, PAT")), qPrintable(editor.said()));
        QCOMPARE(editor.problems(), QStringList());
        QCOMPARE(reader.nameOf(100), QStringLiteral("PROMOTED, PAT"));
        QCOMPARE(reader.takeErrors(), QStringList());
        QCOMPARE(addressesOn(f.standby->folder()),
                 (QStringList{"100|1|PROMOTED, PAT|", "100|2|FAILOVER, FAY|2 PRIMARY ST",
                              "100|3|FAILOVER, FAY|3 PROMOTED ST"}));
        QCOMPARE(idleInTransaction(f.standby->folder()), QStringList());
        Database::close();
    }

    // Between the primary's halt and the standby's promotion no server takes writes: a read and
    // a save each wait their while and are then refused, told as the lost connection they are;
    // nothing is written, and the save keeps the clerk's entries. Once the standby is promoted
    // the same read and save go through.
    void failoverBeforeThePromotion() {
        Failover f;
        QVERIFY(startPrimaryAndStandby(&f, false, false));
        QVERIFY(useService(f.address));
        NameReader reader;
        EditorSave editor;
        QCOMPARE(reader.nameOf(100), QStringLiteral("FAILOVER, FAY"));

        QVERIFY(haltPrimary(f, QStringLiteral("fast")));
        QCOMPARE(reader.nameOf(100), QStringLiteral("<none>"));
        const QStringList readRefused = reader.takeErrors();
        QCOMPARE(readRefused.size(), 1);
        QVERIFY2(readRefused.first().startsWith(QString::number(kConnectionLostNumber) +
                                                QLatin1Char(':')),
                 qPrintable(readRefused.first()));
        QVERIFY(
            !editor.addAddress(100, QStringLiteral("FAILOVER, FAY"), QStringLiteral("NEVER ST")));
        QVERIFY(editor.last().busy);
        QCOMPARE(editor.takeProblems().size(), 1);
        const DatabaseFailure saveRefused = Database::lastFailure();

        QVERIFY(serverScript({QStringLiteral("promote"), f.standby->folder()}));
        QCOMPARE(reader.nameOf(100), QStringLiteral("FAILOVER, FAY"));
        QCOMPARE(reader.takeErrors(), QStringList());
        QVERIFY2(
            editor.addAddress(100, QStringLiteral("FAILOVER, FAY"), QStringLiteral("2 LATER ST")),
            qPrintable(editor.said()));
        QCOMPARE(addressesOn(f.standby->folder()),
                 (QStringList{"100|1|FAILOVER, FAY|", "100|2|FAILOVER, FAY|2 LATER ST"}));
        QCOMPARE(idleInTransaction(f.standby->folder()), QStringList());
        // The save was refused for the same lost connection as the read, and is told so.
        QVERIFY2(
            Database::isConnectionLost(saveRefused),
            qPrintable(QStringLiteral("%1: %2").arg(saveRefused.number).arg(saveRefused.text)));
        Database::close();
    }
};

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QString why;
    if (qEnvironmentVariableIsEmpty("ZANTO_TEST_PG"))
        return withoutTestServer(
            QStringLiteral("no PostgreSQL test server (ZANTO_TEST_PG is not set)"));
    if (!serverProgramsThere(&why))
        return withoutTestServer(why);
    PgResilienceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pgresilience.moc"
