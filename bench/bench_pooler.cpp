// What a connection pooler in front of the court's PostgreSQL server costs the service, and how
// long a clerk waits after the server restarts.
//
// On a demo court of 20,000 attorneys, the service (clsAS400Query on the shared connection)
// runs the windows' own work three ways: through PgBouncer in transaction mode (the address
// carries zanto_pool_mode=transaction: statements unnamed, text and values in one round trip),
// through PgBouncer in session mode (statements prepared once per connection) and straight to
// the server's socket (prepared as well):
//   - the editor's load of one address (AddressLoadStatements::Address, every column the editor
//     reads), over a few hundred attorneys in turn;
//   - the hub's name search for the registry's most common three-letter prefix (its own
//     statement, the grid's columns of the first 100 rows read, as the hub loads them before
//     asking whether to go on);
//   - the editor's save of an existing address 1 with a changed street (AttorneySave::SaveRecord:
//     the stored name read, then in one transaction the address read again and updated), the
//     street toggling so that every save changes the row.
// The three ways take turns in rounds, each going first as often as the others; per operation
// the median over the rounds and the ratios of each round's pair, with their range.
//
// Then the server is restarted (pg-test-server.sh restart, fast and immediate) under a hub
// search object that has searched on each way: how long from the restart until its next search
// completes when the clerk searches while the server is down (and searches again after each
// error), and how long the first search takes once the restart is over.
//
// The program starts its own cluster and two PgBouncers (scripts/pg-test-server.sh) in a
// temporary folder, or uses the cluster of a folder that script started (--server DIR; it is
// restarted), and stops what it started.

#include <libpq-fe.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "core/editor/AddressLoadStatements.h"
#include "core/editor/AttorneyAddress.h"
#include "core/hub/HubStatements.h"
#include "data/Database.h"
#include "data/clsAS400Query.h"
#include "editor/AttorneySave.h"

using namespace zanto;
using zbench::fixed;
using zbench::grouped;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

const char kDatabase[] = "zbench_pooler";
const DemoSizes kSizes{20000, 20000, 5000, 2000, 2000};
// Attorneys whose address 1 the load and the save take in turn.
const int kAttorneys = 256;
// The rows the hub loads before it asks whether to go on.
const int kHubRows = 100;

// The columns the editor reads when it loads an address (frmEdit::LoadRecord).
const char* const kEditorColumns[] = {
    "LAWRGS", "LAWNAM", "LAWFRM", "LAWST1", "LAWST2",    "LAWCTY",    "LAWSTA",    "LAWZIP",
    "LAWPHN", "LAWCEL", "LAWFAX", "LAWEML", "LAWSRV",    "LAWFID",    "LAWSSN",    "LAWFEN",
    "LAWADT", "LAWUDT", "LAWUSR", "LAWACT", "LAWBNDYER", "LAWBNDTYP", "LAWBNDSEQ", "LAWNUM"};
// The columns of the hub's grid (frmHub::LoadResults).
const char* const kGridColumns[] = {"LAWRGS", "LAWNUM", "LAWNAM", "LAWST1", "LAWST2", "LAWCTY",
                                    "LAWSTA", "LAWZIP", "LAWPHN", "LAWFAX", "LAWADT", "LAWEML"};

struct Options {
    QString server;  // a cluster folder of pg-test-server.sh; empty: one of our own
    // Short turns, many of them: the three paths of a pair are timed within a second of each
    // other, so that other work on the machine spoils a few pairs rather than a whole path.
    double seconds = 0.1;
    int rounds = 30;
    int restarts = 3;
};

// scripts/pg-test-server.sh, run to its end.
bool testServers(const QStringList& args, QString* out, QString* error) {
    QProcess p;
    p.start(QStringLiteral("bash"), QStringList{QStringLiteral(ZBENCH_TEST_SERVERS)} + args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("pg-test-server.sh %1: %2")
                     .arg(args.join(QLatin1Char(' ')),
                          QString::fromUtf8(p.readAllStandardError()).trimmed());
        return false;
    }
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return true;
}

// The cluster and the two poolers, stopped at the end when this program started them.
class Servers {
public:
    ~Servers() {
        QString ignored;
        for (const QString& dir : started_)
            testServers({QStringLiteral("stop"), dir}, nullptr, &ignored);
    }

    bool start(const QString& server, QString* error) {
        if (!base_.isValid()) {
            *error = QStringLiteral("no temporary folder");
            return false;
        }
        // The servers run as user postgres, who must reach the folders inside.
        QFile::setPermissions(base_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::ExeOther);
        QString address;
        if (server.isEmpty()) {
            cluster_ = base_.filePath(QStringLiteral("server"));
            if (!testServers({QStringLiteral("start"), cluster_}, &address, error))
                return false;
            started_ << cluster_;
        } else {
            cluster_ = QDir(server).absolutePath();
            address = QStringLiteral("postgresql://postgres@localhost/postgres?host=") + cluster_;
        }
        if (!ConnectionSettings::parse(address, &maintenance_, error))
            return false;
        for (const char* mode : {"transaction", "session"}) {
            const QString dir = base_.filePath(QLatin1String(mode));
            QString pooler;
            if (!testServers({QStringLiteral("pgbouncer"), dir, cluster_, QLatin1String(mode)},
                             &pooler, error))
                return false;
            started_ << dir;
            poolers_ << pooler;
        }
        return true;
    }

    const QString& cluster() const { return cluster_; }
    const ConnectionSettings& maintenance() const { return maintenance_; }
    // The maintenance addresses of the transaction and the session pooler.
    const QStringList& poolers() const { return poolers_; }

private:
    QTemporaryDir base_{QDir::tempPath() + QStringLiteral("/zbench-pooler.XXXXXX")};
    QString cluster_;
    ConnectionSettings maintenance_;
    QStringList poolers_;
    QStringList started_;
};

QString pgbouncerVersion() {
    QProcess p;
    p.start(QStringLiteral("pgbouncer"), {QStringLiteral("--version")});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
}

struct Path {
    QString label;
    ConnectionSettings settings;
};

// Counts the failures a service object raises, keeping the last text.
class Failures : public QObject {
public:
    void watch(clsAS400Query& q) {
        connect(&q, &clsAS400Query::Error, this, [this](qint32&, QString& text) {
            ++count;
            last = text;
        });
    }
    int count = 0;
    QString last;
};

// The editor's load: the address row, every column the editor reads. False when none.
bool loadAddress(clsAS400Query& q, qint32 regis) {
    q.Execute(AddressLoadStatements::Address(), {regis, 1});
    if (q.EOF())
        return false;
    for (const char* c : kEditorColumns)
        (void)q.FieldValue(QLatin1String(c));
    return true;
}

// Fixed-width codes come back blank-padded; the editor shows them without the blanks.
QString trimRight(QString text) {
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

// The record the editor hands to the save after loading the address and changing nothing (as
// frmEdit::LoadRecord fills the window and ScreenRecord reads it back).
AttorneyAddress editorRecord(clsAS400Query& q) {
    auto field = [&q](const char* name) { return q.FieldValue(QLatin1String(name)); };
    AttorneyAddress r;
    r.LAWST1 = field("LAWST1").toString();
    r.LAWST2 = field("LAWST2").toString();
    r.LAWCTY = field("LAWCTY").toString();
    r.LAWSTA = trimRight(field("LAWSTA").toString());
    r.LAWZIP = field("LAWZIP").toInt();
    r.LAWNAM = field("LAWNAM").toString();
    r.LAWPHN = field("LAWPHN").toDouble();
    r.LAWFAX = field("LAWFAX").toDouble();
    r.LAWCEL = field("LAWCEL").toDouble();
    r.LAWEML = field("LAWEML").toString();
    r.LAWADT = field("LAWADT").toInt();
    r.LAWFRM = field("LAWFRM").toString();
    const qint64 fein = field("LAWFEN").toLongLong();
    r.setFein(static_cast<qint32>(fein / 10000000), static_cast<qint32>(fein % 10000000));
    r.LAWSSN = field("LAWSSN").toInt();
    r.LAWFID = field("LAWFID").toString();
    const QString active = field("LAWACT").toString();
    r.LAWACT = active <= QLatin1String(" ") ? QStringLiteral("Y") : active;
    const int service = field("LAWSRV").toInt();
    r.LAWSRV = static_cast<qint16>(service == 0 ? 1 : service);
    r.setBond(static_cast<qint16>(field("LAWBNDYER").toInt()),
              trimRight(field("LAWBNDTYP").toString()), field("LAWBNDSEQ").toInt());
    r.AttorneyRegis = field("LAWRGS").toInt();
    r.AttorneyAddressNo = 1;
    r.UserID = QStringLiteral("BENCH");
    r.LoadedFirm = r.LAWFRM;
    r.LoadedEmail = r.LAWEML;
    return r;
}

// The hub's search as it loads its grid: the rows read (at most kHubRows).
int hubSearch(clsAS400Query& q, const HubStatement& s) {
    q.setSQL(s.Statement);
    q.Execute(QString(), s.Parameters);
    int rows = 0;
    for (; !q.EOF() && rows < kHubRows; q.MoveNext(), ++rows)
        for (const char* c : kGridColumns)
            (void)q.FieldValue(QLatin1String(c));
    return rows;
}

// The three operations, on the path the shared connection is configured for.
struct Operations {
    explicit Operations(const std::vector<AttorneyAddress>& records, const HubStatement& search)
        : records_(records), search_(search) {
        failures.watch(load_);
        failures.watch(hub_);
        load_.setPrepared(true);
    }

    void load() {
        if (!loadAddress(load_, records_[next_++ % records_.size()].AttorneyRegis))
            ++failures.count;
    }
    void search() {
        if (hubSearch(hub_, search_) == 0)
            ++failures.count;
    }
    void save() {
        const size_t i = saves_++;
        AttorneyAddress r = records_[i % records_.size()];
        // Every pass over the attorneys writes the other street of the two.
        if ((i / records_.size()) % 2 == 0)
            r.LAWST1 = QStringLiteral("BENCH ") + r.LAWST1.left(24);
        if (!save_.SaveRecord(r).saved) {
            ++failures.count;
            failures.last = QStringLiteral("the save was not written");
        }
    }

    Failures failures;

private:
    const std::vector<AttorneyAddress>& records_;
    const HubStatement& search_;
    clsAS400Query load_;
    clsAS400Query hub_;
    AttorneySave save_{nullptr};
    size_t next_ = 0;
    size_t saves_ = 0;
};

QString ratioCell(const std::vector<double>& pairs) {
    const auto [lo, hi] = std::minmax_element(pairs.begin(), pairs.end());
    return QStringLiteral("%1 [%2-%3]")
        .arg(fixed(zbench::median(pairs), 2), fixed(*lo, 2), fixed(*hi, 2));
}

QString rangeCell(const std::vector<double>& values, int decimals) {
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    return QStringLiteral("%1 [%2-%3]")
        .arg(fixed(zbench::median(values), decimals), fixed(*lo, decimals), fixed(*hi, decimals));
}

// The postmaster's process id as its lock file gives it (empty when it is not running).
QByteArray postmasterPid(const QString& cluster) {
    QFile f(cluster + QStringLiteral("/data/postmaster.pid"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readLine().trimmed();
}

struct RestartTrial {
    double restartMs = 0;      // the restart command, stop and start
    double afterMs = 0;        // the first search once the restart was over, to its success
    int afterFailures = 0;     // searches that failed before it
    double downToDoneMs = 0;   // from the old server's end to a search that completed
    double startToDoneMs = 0;  // from the restart command to that search
    int duringFailures = 0;    // searches that failed while the clerk searched through
};

// Searches until a search completes, the clerk pressing Search again a moment after each error.
// The failures on the way; -1 when none completed within a minute.
int searchUntilDone(clsAS400Query& hub, const HubStatement& s, Failures& failures,
                    QStringList* texts) {
    const Clock::time_point start = Clock::now();
    int failed = 0;
    for (;;) {
        const int before = failures.count;
        hubSearch(hub, s);
        if (failures.count == before)
            return failed;
        ++failed;
        if (!texts->contains(failures.last))
            texts->append(failures.last);
        if (msSince(start) > 60000)
            return -1;
        QThread::msleep(100);
    }
}

bool restartTrial(const Path& path, const QString& cluster, const QString& mode,
                  const HubStatement& s, RestartTrial* t, QStringList* texts, QString* error) {
    error->clear();
    Database::configure(path.settings);
    clsAS400Query hub;
    Failures failures;
    failures.watch(hub);
    if (hubSearch(hub, s) == 0 || failures.count) {
        *error =
            path.label + QStringLiteral(": the search before the restart failed: ") + failures.last;
        return false;
    }

    // The restart first, then the clerk's search.
    const QStringList restart{QStringLiteral("restart"), cluster, mode};
    t->restartMs = zbench::timeOnce([&] { testServers(restart, nullptr, error); }) / 1000.0;
    if (!error->isEmpty())
        return false;
    const Clock::time_point after = Clock::now();
    t->afterFailures = searchUntilDone(hub, s, failures, texts);
    t->afterMs = msSince(after);

    // The clerk searching while the server is down.
    const QByteArray pid = postmasterPid(cluster);
    if (pid.isEmpty()) {
        *error = QStringLiteral("cannot read %1/data/postmaster.pid").arg(cluster);
        return false;
    }
    QProcess p;
    p.start(QStringLiteral("bash"), QStringList{QStringLiteral(ZBENCH_TEST_SERVERS)} + restart);
    const Clock::time_point start = Clock::now();
    while (postmasterPid(cluster) == pid && msSince(start) < 60000)
        QThread::usleep(200);
    const Clock::time_point down = Clock::now();
    t->duringFailures = searchUntilDone(hub, s, failures, texts);
    t->downToDoneMs = msSince(down);
    t->startToDoneMs = msSince(start);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        *error = QStringLiteral("the restart failed: ") +
                 QString::fromUtf8(p.readAllStandardError()).trimmed();
        return false;
    }
    if (t->afterFailures < 0 || t->duringFailures < 0) {
        *error =
            path.label + QStringLiteral(": no search completed within a minute: ") + failures.last;
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--server"))
            o.server = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--seconds"))
            o.seconds = args.at(i + 1).toDouble();
        else if (args.at(i) == QLatin1String("--rounds"))
            o.rounds = std::max(1, args.at(i + 1).toInt());
        else if (args.at(i) == QLatin1String("--restarts"))
            o.restarts = std::max(0, args.at(i + 1).toInt());
    }
    if (args.size() % 2 == 0) {
        std::fprintf(stderr,
                     "usage: bench_pooler [--server DIR] [--seconds 0.1] [--rounds 30] "
                     "[--restarts 3]\n");
        return 2;
    }

    Servers servers;
    QString error;
    zbench::note(QStringLiteral("Starting the servers"));
    if (!servers.start(o.server, &error)) {
        std::fprintf(stderr, "bench_pooler: %s\n", qPrintable(error));
        return 1;
    }
    // The court is written straight to the server; the service then goes through the poolers.
    ConnectionSettings direct;
    double generated = -1;
    if (!zbench::ensurePgDatabase(servers.maintenance(), QLatin1String(kDatabase), &direct,
                                  &error) ||
        !zbench::prepareCourt(direct, kSizes, &generated, &error)) {
        std::fprintf(stderr, "bench_pooler: %s\n", qPrintable(error));
        return 1;
    }
    std::vector<Path> paths;
    for (int i = 0; i < 2; ++i) {
        ConnectionSettings s;
        if (!ConnectionSettings::parse(servers.poolers().at(i), &s, &error)) {
            std::fprintf(stderr, "bench_pooler: %s\n", qPrintable(error));
            return 1;
        }
        s.pgDatabase = QLatin1String(kDatabase);
        s.pgUnnamedStatements = i == 0;
        paths.push_back({i == 0 ? QStringLiteral("transaction") : QStringLiteral("session"), s});
    }
    paths.push_back({QStringLiteral("direct"), direct});
    enum { kTransaction, kSession, kDirect };

    // The attorneys, the prefix and the records, read straight from the server.
    Database::configure(direct);
    clsAS400Query pick;
    pick.Execute(
        QStringLiteral("Select Substr(LAWNAM,1,3) As PFX, Count(*) As RCDCNT From "
                       "LEXLIB.LAWADR Group By Substr(LAWNAM,1,3) Order By 2 Desc, 1 "
                       "Fetch First 1 Rows Only"));
    const QString prefix = pick.FieldValue(QStringLiteral("PFX")).toString();
    const qint64 matches = pick.FieldValue(QStringLiteral("RCDCNT")).toLongLong();
    const HubStatement search = HubStatements::Name(prefix);
    std::vector<qint32> regis;
    for (pick.Execute(QStringLiteral("Select LAWRGS From LEXLIB.LAWADR Where LAWNUM=1 Order By "
                                     "LAWRGS"));
         !pick.EOF(); pick.MoveNext())
        regis.push_back(pick.FieldValue(QStringLiteral("LAWRGS")).toInt());
    std::vector<AttorneyAddress> records;
    const size_t stride = std::max<size_t>(1, regis.size() / kAttorneys);
    for (size_t i = 0; i < regis.size() && records.size() < size_t(kAttorneys); i += stride)
        if (loadAddress(pick, regis[i]))
            records.push_back(editorRecord(pick));
    pick.CloseQuery();
    if (prefix.isEmpty() || records.empty()) {
        std::fprintf(stderr, "bench_pooler: the court has no attorneys\n");
        return 1;
    }

    std::printf(
        "bench_pooler: libpq %d, %s; court of %s attorneys (%s case rows); the load and the "
        "save over %s attorneys' address 1; hub search \"%s\" (%s rows, the first %d read)\n\n",
        PQlibVersion(), qPrintable(pgbouncerVersion()), qPrintable(grouped(kSizes.attorneys)),
        qPrintable(grouped(kSizes.caseRows)), qPrintable(grouped(qint64(records.size()))),
        qPrintable(prefix), qPrintable(grouped(matches)), kHubRows);

    // 1. The three operations on the three paths, taking turns.
    struct Operation {
        QString label;
        void (Operations::*run)();
    };
    const Operation operations[] = {
        {QStringLiteral("editor load of an address"), &Operations::load},
        {QStringLiteral("hub name search"), &Operations::search},
        {QStringLiteral("editor save, changed street"), &Operations::save},
    };
    const size_t opCount = std::size(operations);
    // micros[operation][path][round]
    std::vector<std::vector<std::vector<double>>> micros(
        opCount, std::vector<std::vector<double>>(paths.size()));
    // One set of service objects for every path, as a window keeps its own: on each new
    // connection their statements are prepared again (the warm-up runs take that). Each operation
    // runs on the three paths one after the other, each path going first in turn.
    Operations ops(records, search);
    for (int round = 0; round < o.rounds; ++round) {
        for (size_t op = 0; op < opCount; ++op) {
            for (size_t k = 0; k < paths.size(); ++k) {
                const size_t p = (static_cast<size_t>(round) + op + k) % paths.size();
                Database::configure(paths[p].settings);
                const auto run = operations[op].run;
                micros[op][p].push_back(
                    zbench::timeRepeated([&] { (ops.*run)(); }, o.seconds).micros);
                if (ops.failures.count) {
                    std::fprintf(stderr, "bench_pooler: %s, %s: %d failures, the last: %s\n",
                                 qPrintable(paths[p].label), qPrintable(operations[op].label),
                                 ops.failures.count, qPrintable(ops.failures.last));
                    return 1;
                }
            }
        }
        zbench::note(QStringLiteral("round %1 of %2").arg(round + 1).arg(o.rounds));
    }
    zbench::Table table({QStringLiteral("<operation"), QStringLiteral("transaction us"),
                         QStringLiteral("session us"), QStringLiteral("direct us"),
                         QStringLiteral("transaction/session"),
                         QStringLiteral("transaction/direct"), QStringLiteral("session/direct")});
    for (size_t op = 0; op < opCount; ++op) {
        const auto& m = micros[op];
        auto pairs = [&](int a, int b) {
            std::vector<double> r;
            for (int i = 0; i < o.rounds; ++i)
                r.push_back(m[a][size_t(i)] / m[b][size_t(i)]);
            return r;
        };
        table.addRow({operations[op].label, fixed(zbench::median(m[kTransaction]), 1),
                      fixed(zbench::median(m[kSession]), 1), fixed(zbench::median(m[kDirect]), 1),
                      ratioCell(pairs(kTransaction, kSession)),
                      ratioCell(pairs(kTransaction, kDirect)),
                      ratioCell(pairs(kSession, kDirect))});
    }
    std::printf(
        "Microseconds per operation, the median of %d rounds; ratios: the median of the "
        "rounds' pairs [min-max]\n\n",
        o.rounds);
    table.print();
    if (o.restarts == 0) {
        Database::close();
        return 0;
    }

    // 2. Restarts under a long-lived hub search object.
    zbench::Table restarts(
        {QStringLiteral("<restart"), QStringLiteral("<path"), QStringLiteral("restart ms"),
         QStringLiteral("search after ms"), QStringLiteral("down->search done ms"),
         QStringLiteral("restart->search done ms"), QStringLiteral("failed searches")});
    QStringList texts[3];
    for (const char* mode : {"fast", "immediate"}) {
        std::vector<RestartTrial> trials[3];
        for (int rep = 0; rep < o.restarts; ++rep) {
            for (size_t k = 0; k < paths.size(); ++k) {
                const size_t p = (static_cast<size_t>(rep) + k) % paths.size();
                RestartTrial t;
                if (!restartTrial(paths[p], servers.cluster(), QLatin1String(mode), search, &t,
                                  &texts[p], &error)) {
                    std::fprintf(stderr, "bench_pooler: %s\n", qPrintable(error));
                    return 1;
                }
                trials[p].push_back(t);
            }
            zbench::note(QStringLiteral("restarts (%1) %2 of %3")
                             .arg(QLatin1String(mode))
                             .arg(rep + 1)
                             .arg(o.restarts));
        }
        for (size_t p = 0; p < paths.size(); ++p) {
            std::vector<double> restart, after, down, start;
            int afterFailures = 0, duringFailures = 0;
            for (const RestartTrial& t : trials[p]) {
                restart.push_back(t.restartMs);
                after.push_back(t.afterMs);
                down.push_back(t.downToDoneMs);
                start.push_back(t.startToDoneMs);
                afterFailures += t.afterFailures;
                duringFailures += t.duringFailures;
            }
            restarts.addRow(
                {QLatin1String(mode), paths[p].label, rangeCell(restart, 0), rangeCell(after, 1),
                 rangeCell(down, 0), rangeCell(start, 0),
                 QStringLiteral("%1 after, %2 during").arg(afterFailures).arg(duringFailures)});
        }
    }
    std::printf(
        "\nServer restarts, %d of each kind per path: the median [min-max]. \"search "
        "after\": the first search once the restart command has returned; \"down->\": "
        "the clerk searching from the moment the old server is gone, again 0.1 s after "
        "each error\n\n",
        o.restarts);
    restarts.print();
    for (size_t p = 0; p < paths.size(); ++p)
        for (const QString& text : texts[p])
            std::printf("  %s, an error the clerk saw: %s\n", qPrintable(paths[p].label),
                        qPrintable(text));
    Database::close();
    return 0;
}
