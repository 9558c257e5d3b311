// What the database service costs over libpq on PostgreSQL, and what PostgreSQL costs against
// SQLite: the registry's statements as the program runs them (RegistryWork), on the 20k demo
// court that bench_scale writes (100,000 attorneys), through clsAS400Query against the same work
// through libpq on a connection of its own, and through the service on the server against the
// same court's SQLite file. Every pair takes turns at going first.

#include <libpq-fe.h>

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchSupport.h"
#include "RegistryWork.h"
#include "data/Database.h"

using namespace zanto;
using zbench::fixed;

namespace {

struct Options {
    QString pg;
    QString dir = QStringLiteral("/tmp/zanto-bench");
    double seconds = 3.0;  // per statement and table
    int rounds = 9;
};

// One engine's court, with the work the program does on it and the service objects that do it.
struct EngineSide {
    ConnectionSettings settings;
    std::vector<zbench::Work> work;
    std::unique_ptr<zbench::ServiceSide> service;

    bool prepare(const zbench::Subject* subject, zbench::Subject* picked, QString* error) {
        double generated = -1;
        if (!zbench::prepareCourt(settings, zbench::registryCourtSizes(), &generated, error))
            return false;
        if (!subject) {
            if (!zbench::pickSubject(picked, error))
                return false;
            subject = picked;
        }
        work = zbench::registryWork(*subject);
        service = std::make_unique<zbench::ServiceSide>();
        return true;
    }
    // Makes the service's connection this court's; the objects prepare again on it.
    void enter() const { Database::configure(settings); }
};

int usage() {
    std::fprintf(stderr,
                 "usage: bench_postgres --pg ADDRESS [--dir DIR] [--seconds S] [--rounds N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i + 1 < args.size(); i += 2) {
        const QString& a = args.at(i);
        const QString& v = args.at(i + 1);
        if (a == QLatin1String("--pg"))
            o.pg = v;
        else if (a == QLatin1String("--dir"))
            o.dir = v;
        else if (a == QLatin1String("--seconds"))
            o.seconds = std::max(0.1, v.toDouble());
        else if (a == QLatin1String("--rounds"))
            o.rounds = std::max(1, v.toInt());
        else
            return usage();
    }
    if (o.pg.isEmpty() || args.size() % 2 != 0)
        return usage();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ConnectionSettings maintenance;
    EngineSide server, file;
    QString error;
    zbench::Subject subject;
    QDir().mkpath(o.dir);
    if (!ConnectionSettings::parse(o.pg, &maintenance, &error) ||
        !zbench::ensurePgDatabase(maintenance, QString::fromLatin1(zbench::smallCourt().database),
                                  &server.settings, &error) ||
        !zbench::courtFile(o.dir, zbench::smallCourt(), &file.settings, &error) ||
        !file.prepare(nullptr, &subject, &error) || !server.prepare(&subject, nullptr, &error)) {
        std::fprintf(stderr, "bench_postgres: %s\n", qPrintable(error));
        return 1;
    }
    std::printf(
        "bench_postgres: attorney %d \"%s\", case %d %s %d; %d rounds in which the sides take "
        "turns at going first, %.1f s a statement; %d processors\n\n",
        subject.regis, qPrintable(subject.name), subject.year,
        qPrintable(subject.caseType.trimmed()), subject.sequence, o.rounds, o.seconds,
        QThread::idealThreadCount());

    // The service against libpq itself, on the server (the court's service connection is open).
    {
        const std::unique_ptr<zbench::RawSide> raw = zbench::RawSide::open(server.settings, &error);
        if (!raw) {
            std::fprintf(stderr, "bench_postgres: %s\n", qPrintable(error));
            return 1;
        }
        std::vector<zbench::Comparison> comparisons;
        for (const zbench::Work& w : server.work) {
            zbench::note(QStringLiteral("service against libpq: %1").arg(w.label));
            comparisons.push_back(zbench::compare(w, *server.service, *raw, o.seconds, o.rounds));
        }
        zbench::printComparisons(QStringLiteral("Through the service against %1, on %2")
                                     .arg(raw->describe(), server.settings.describe()),
                                 comparisons);
        std::printf("\n");
    }

    // PostgreSQL against SQLite, both through the service: the engines take turns, each round
    // opening its connection again (the first runs after it, which prepare, are not timed).
    zbench::Table engines({QStringLiteral("<statement, through the service"),
                           QStringLiteral("PostgreSQL us"), QStringLiteral("SQLite us"),
                           QStringLiteral("<PostgreSQL/SQLite (min-max)")});
    for (size_t i = 0; i < server.work.size(); ++i) {
        zbench::note(QStringLiteral("PostgreSQL against SQLite: %1").arg(server.work[i].label));
        EngineSide* sides[2] = {&server, &file};
        std::vector<double> times[2];
        for (int round = 0; round < o.rounds; ++round) {
            for (int turn = 0; turn < 2; ++turn) {
                const int side = (round + turn) % 2;
                EngineSide& e = *sides[side];
                e.enter();
                const auto run = [&] { e.service->run(e.work[i]); };
                run();
                run();
                times[side].push_back(zbench::timeBlock(run, o.seconds / (2.0 * o.rounds)));
            }
        }
        std::vector<double> ratios;
        for (int round = 0; round < o.rounds; ++round)
            ratios.push_back(times[0][static_cast<size_t>(round)] /
                             times[1][static_cast<size_t>(round)]);
        engines.addRow({server.work[i].label, fixed(zbench::median(times[0]), 1),
                        fixed(zbench::median(times[1]), 1), zbench::spreadCell(ratios)});
    }
    engines.print();
    Database::close();
    return 0;
}
