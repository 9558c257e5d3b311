// What the server's check of the user-id stamps (db init --stamp-by-role) costs a clerk's writes:
// through the service, as a clerk's own login role, with the check off and on in turn, round by
// round:
//   - a save's stamp: the one address row of an attorney written with the clerk's id;
//   - a registration change's stamps: every criminal case row's MASUSR changed from the demo
//     court's ids to the clerk's, in a transaction rolled back after each run (the rollback is
//     not timed);
//   - a new row: an address inserted with the clerk's id, in a transaction rolled back.
// On the demo court of 2,000 attorneys and 20,000 case rows (database zbench_stamps, written when
// missing) and a login role zbench_stamps_clerk made for it.

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "BenchSupport.h"
#include "data/AdminSession.h"
#include "data/Database.h"
#include "data/PgConnection.h"
#include "data/StampGuard.h"
#include "data/clsAS400Query.h"

using namespace zanto;
using zbench::fixed;

namespace {

const char kClerk[] = "zbench_stamps_clerk";

int usage() {
    std::fprintf(stderr, "usage: bench_stamps --pg ADDRESS [--seconds 1] [--rounds 7]\n");
    return 2;
}

struct Work {
    const char* label;
    const char* statement;  // the clerk's id, then (withRegis) the attorney's number
    bool withRegis;
    bool rolledBack;
};

// The owner's own session, beside the clerk's, to turn the check on and off.
bool ownerSession(const ConnectionSettings& owner, std::unique_ptr<AdminSession>* session,
                  QString* error) {
    auto connection = std::make_unique<PgConnection>();
    if (!connection->open(owner, error))
        return false;
    *session = AdminSession::onPostgres(std::move(connection));
    QList<QVariantList> rows;
    if (!(*session)->exec(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = ?"),
                          {QLatin1String(kClerk)}, &rows, error))
        return false;
    // The role's name is the benchmark's own constant; DDL takes no marker.
    if (rows.value(0).value(0).toLongLong() == 0 &&
        !(*session)->exec(QStringLiteral("CREATE ROLE %1 LOGIN").arg(QLatin1String(kClerk)), {},
                          nullptr, error))
        return false;
    return (*session)->exec(
               QStringLiteral("GRANT USAGE ON SCHEMA LEXLIB TO %1").arg(QLatin1String(kClerk)), {},
               nullptr, error) &&
           (*session)->exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE ON ALL TABLES IN SCHEMA "
                                           "LEXLIB TO %1")
                                .arg(QLatin1String(kClerk)),
                            {}, nullptr, error);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString pg;
    double seconds = 1;
    int rounds = 7;
    if (!zbench::CommandLine()
             .value("--pg", [&](const QString& v) { pg = v; })
             .value("--seconds", [&](const QString& v) { seconds = std::max(0.05, v.toDouble()); })
             .value("--rounds", [&](const QString& v) { rounds = std::max(1, v.toInt()); })
             .read(app.arguments().mid(1)))
        return usage();
    if (pg.isEmpty())
        return usage();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ConnectionSettings maintenance, owner;
    QString error;
    double generated = 0;
    std::unique_ptr<AdminSession> admin;
    if (!ConnectionSettings::parse(pg, &maintenance, &error) ||
        !zbench::ensurePgDatabase(maintenance, QStringLiteral("zbench_stamps"), &owner, &error) ||
        !zbench::prepareCourt(owner, DemoSizes(), &generated, &error) ||
        !ownerSession(owner, &admin, &error)) {
        std::fprintf(stderr, "bench_stamps: %s\n", qPrintable(error));
        return 1;
    }
    const qint64 caseRows = zbench::scalar(QStringLiteral("SELECT count(*) FROM LEXLIB.MASCRM"));
    const qint32 regis = static_cast<qint32>(
        zbench::scalar(QStringLiteral("SELECT min(LAWRGS) FROM LEXLIB.LAWADR WHERE LAWNUM = 1")));
    ConnectionSettings clerk = owner;
    clerk.pgUser = QLatin1String(kClerk);
    const QString id = QString::fromLatin1(kClerk).toUpper();
    Database::configure(clerk);

    const Work work[] = {
        {"a save's stamp (1 address row)",
         "Update LEXLIB.LAWADR Set LAWUDT=LAWUDT, LAWUSR=? Where LAWRGS=? And LAWNUM=1", true,
         false},
        {"a registration change's stamps (every criminal case row)",
         "Update LEXLIB.MASCRM Set MASUSR=?", false, true},
        {"a new row (1 address inserted)",
         "Insert Into LEXLIB.LAWADR (LAWUSR, LAWRGS, LAWNUM) Values (?, ?, 9999)", true, true},
    };
    std::printf(
        "bench_stamps: the %s, %s case rows, as role %s; %d rounds in which the check is "
        "off and on in turn, %.1f s each; %d processors\n\n",
        qPrintable(clerk.describe()), qPrintable(zbench::grouped(caseRows)), kClerk, rounds,
        seconds, QThread::idealThreadCount());
    zbench::Table table({QStringLiteral("<write, as the clerk's role"),
                         QStringLiteral("check off us"), QStringLiteral("check on us"),
                         QStringLiteral("<on/off (min-max)")});
    for (const Work& w : work) {
        zbench::note(QString::fromLatin1(w.label));
        std::vector<double> times[2];
        std::vector<double> ratios;
        for (int round = 0; round < rounds; ++round) {
            double took[2] = {0, 0};
            for (int turn = 0; turn < 2; ++turn) {
                const bool on = (round + turn) % 2 == 1;
                bool applied = false;
                Database::close();
                if (!StampGuard::apply(*admin,
                                       on ? StampGuard::Request::On : StampGuard::Request::Off,
                                       &applied, &error)) {
                    std::fprintf(stderr, "bench_stamps: %s\n", qPrintable(error));
                    return 1;
                }
                clsAS400Query query;
                bool failed = false;
                QObject::connect(&query, &clsAS400Query::Error, [&failed](qint32&, QString& text) {
                    failed = true;
                    std::fprintf(stderr, "bench_stamps: %s\n", qPrintable(text));
                });
                const QString text = QString::fromLatin1(w.statement);
                const QVariantList values =
                    w.withRegis ? QVariantList{id, regis} : QVariantList{id};
                double micros = 0;
                if (w.rolledBack) {
                    // Each run in a transaction of its own, rolled back untimed: the median run
                    // of those that fill the time given (at least three), after one unmeasured.
                    std::vector<double> runs;
                    double spent = 0;
                    for (int i = -1; i < 3 || spent < seconds * 1e6; ++i) {
                        Database::begin();
                        const double run = zbench::timeOnce([&] { query.Execute(text, values); });
                        Database::rollback();
                        if (i >= 0)
                            runs.push_back(run);
                        spent += run;
                    }
                    micros = zbench::median(runs);
                } else {
                    query.Execute(text, values);
                    micros = zbench::timeBlock([&] { query.Execute(text, values); }, seconds);
                }
                if (failed)
                    return 1;
                took[on ? 1 : 0] = micros;
                times[on ? 1 : 0].push_back(micros);
            }
            ratios.push_back(took[1] / took[0]);
        }
        table.addRow({QString::fromLatin1(w.label), fixed(zbench::median(times[0]), 1),
                      fixed(zbench::median(times[1]), 1), zbench::spreadCell(ratios)});
    }
    table.print();
    bool off = false;
    Database::close();
    StampGuard::apply(*admin, StampGuard::Request::Off, &off, &error);
    return 0;
}
