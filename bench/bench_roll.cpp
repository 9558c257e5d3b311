// The comparison with the bar's roll on a registry of 100,000 attorneys and a roll of as many:
// its time against the time to read the roll alone (and to read the registry alone), and how
// far memory rises for each, on the court of 20,000 case rows or (with --large) on the one of
// 2,000,000, whose case rows the comparison never reads. One court a run, so that neither's
// memory stays behind in the other's figures.
//
// The roll is the registry's address 1 of every attorney as a bar would list it, with one
// attorney in a hundred renamed, one moved, one suspended and one left out, and one new attorney
// for every hundred; it is written once per court beside the court's file.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "../tests/support/PeakMemory.h"
#include "BenchSupport.h"
#include "core/roll/RollComparison.h"
#include "core/roll/RollReader.h"
#include "core/roll/RollStatements.h"
#include "data/Database.h"
#include "data/clsAS400Query.h"

using namespace zanto;
using zbench::Court;
using zbench::fixed;
using zbench::grouped;

namespace {

// Times are in milliseconds and memory growth in KiB, both medians over the rounds; the four
// difference counts and rollRows come from the last round. main prints a Run only after measure
// returned true, so a half-filled one never reaches the table.
struct Run {
    qint64 caseRows = 0, addresses = 0, rollRows = 0;
    double readMs = 0, registryMs = 0, compareMs = 0;
    long readKiB = 0, compareKiB = 0;
    qint64 added = 0, changed = 0, missing = 0, refused = 0;
};

// Quotes every value, empty ones included, so a comma in a name needs no test. Inner quotes are
// doubled before the outer pair goes on, since the other order would double the outer pair as
// well: A"B becomes "A""B".
QString csv(QString v) {
    v.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

// The registry's address 1 of every attorney, as a bar would list it, with its differences.
bool writeRoll(const QString& path, qint64* rows) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("regis,name,status,firm,street1,street2,city,state,zip,phone,email\r\n");
    clsAS400Query q;
    // The columns must stay in the order of the header just written, because the loop copies them
    // by position and edits them by index: 1 is the name, 2 the status, 4 the first street line, 8
    // the zip and 9 the phone.
    q.Execute(
        QStringLiteral("Select LAWRGS,LAWNAM,LAWACT,LAWFRM,LAWST1,LAWST2,LAWCTY,LAWSTA,"
                       "LAWZIP,LAWPHN,LAWEML From LEXLIB.LAWADR Where LAWNUM=1 Order By "
                       "LAWRGS"));
    qint64 n = 0;
    for (; !q.EOF(); q.MoveNext(), ++n) {
        QStringList v;
        // Trimming here lets the tests below see a blank field as empty and match Y and 0 exactly.
        for (int c = 0; c < 11; ++c)
            v << q.fieldAt(c).toString().trimmed();
        const QString act = v.at(2);
        // A blank status counts as active just as Y does, and anything else is inactive. Place 30
        // of each hundred overwrites the result further down.
        v[2] = act.isEmpty() || act == QLatin1String("Y") ? QStringLiteral("ACTIVE")
                                                          : QStringLiteral("INACTIVE");
        // A zero zip or phone is written as an empty field. This has to come before the padding
        // below, which would turn 0 into 00000.
        for (int c : {8, 9})
            if (v.at(c) == QLatin1String("0"))
                v[c].clear();
        // Zip codes as a bar writes them: five or nine digits.
        if (!v.at(8).isEmpty()) {
            // The size of the number decides the width, which brings back leading zeros: 1234
            // becomes 01234, while 21011234 is above 99999 and becomes 021011234.
            const qint64 zip = v.at(8).toLongLong();
            v[8] = QStringLiteral("%1").arg(zip, zip > 99999 ? 9 : 5, 10, QLatin1Char('0'));
        }
        // Going through a double also accepts text with a decimal point or an exponent, which
        // toLongLong would turn into 0; the cast then leaves plain digits.
        v[9] = v.at(9).isEmpty() ? QString() : QString::number(qint64(v.at(9).toDouble()));
        // n is the zero-based place in registration order, so the same registry gives the same
        // differences each time. In the first hundred, rows 10, 20, 30 and 40 are altered or
        // dropped, 50 brings an extra line, and the others are copied.
        switch (n % 100) {
            case 10:
                v[1] += QStringLiteral(" X");
                break;
            case 20:
                v[4] = QStringLiteral("1 BENCHMARK PLAZA");
                break;
            case 30:
                v[2] = QStringLiteral("SUSPENDED");
                break;
            case 40:
                // Inside the switch this continue belongs to the for loop: it skips the write but
                // still runs MoveNext and ++n, so the places of later rows do not shift.
                continue;  // left out
            case 50:
                // The newcomer goes in ahead of row 50, which is then written unaltered. Its
                // number is 990000000 plus the place, 990000050 for the first, so no two newcomers
                // share one; to count as new, they need a registry that does not use those
                // numbers.
                file.write(QStringLiteral("%1,\"NEWCOMER, NUMBER %2\",ACTIVE,,1 ELM ST,,MADISON,"
                                          "WI,53703,,\r\n")
                               .arg(990000000 + n)
                               .arg(n)
                               .toUtf8());
                break;
        }
        QStringList out;
        for (const QString& value : v)
            out << csv(value);
        file.write((out.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8());
    }
    *rows = n;
    return true;
}

// Prepares the court and its roll, then times three things in turn in each round: reading the
// roll, reading the registry and running the comparison. Taking them in turn spreads a slow spell
// of the machine over all three figures. Returns false at the first step that fails.
bool measure(const Court& court, const QString& dir, int rounds, Run* run) {
    ConnectionSettings settings;
    QString error;
    const QString file = QDir(dir).filePath(QString::fromLatin1(court.database));
    double generated = -1;
    if (!zbench::courtFile(dir, court, &settings, &error) ||
        !zbench::prepareCourt(settings, court.sizes, &generated, &error)) {
        std::fprintf(stderr, "bench_roll: %s\n", qPrintable(error));
        return false;
    }
    run->caseRows = zbench::scalar(QStringLiteral("SELECT COUNT(*) FROM LEXLIB.MASCRM")) +
                    zbench::scalar(QStringLiteral("SELECT COUNT(*) FROM LEXLIB.MASCIV"));
    run->addresses = zbench::scalar(QStringLiteral("SELECT COUNT(*) FROM LEXLIB.LAWADR"));
    const QString roll = file + QStringLiteral("-roll.csv");
    // A roll already on disk is used as it stands, so an edit to writeRoll takes effect only once
    // the old file is deleted.
    if (!QFile::exists(roll)) {
        zbench::note(QStringLiteral("Writing the roll %1").arg(roll));
        qint64 rows = 0;
        if (!writeRoll(roll, &rows))
            return false;
    }

    std::vector<double> read, registry, compare, readKiB, compareKiB;
    for (int r = 0; r < rounds; ++r) {
        {
            // Declared outside the timed call so that the result is still held when the memory
            // growth is read. The block then frees it before the registry read and the comparison
            // begin.
            std::optional<RollReader::Result> result;
            const zanto::test::PeakMemory memory;
            read.push_back(zbench::timeOnce([&] {
                               result = RollReader(RollMap::plain()).readFile(roll, {}, &error);
                           }) /
                           1000.0);
            readKiB.push_back(double(memory.growthKiB()));
            if (!result)
                return false;
            run->rollRows = result->rows;
        }
        qint64 registryRows = 0;
        registry.push_back(zbench::timeOnce([&] {
                               clsAS400Query q;
                               q.Execute(RollStatements::RegistryAddresses());
                               // Counts the rows with a positive registration number, so the check
                               // below shows that the timed loop went through the whole registry.
                               // That holds only while every address row has such a number.
                               for (; !q.EOF(); q.MoveNext())
                                   registryRows += q.fieldAt(0).toInt() > 0;
                           }) /
                           1000.0);
        if (registryRows != run->addresses) {
            std::fprintf(stderr, "bench_roll: the registry read %lld of %lld addresses\n",
                         static_cast<long long>(registryRows),
                         static_cast<long long>(run->addresses));
            return false;
        }
        {
            std::optional<RollReport> report;
            const zanto::test::PeakMemory memory;
            compare.push_back(zbench::timeOnce([&] {
                                  report = RollComparison::run(roll, RollMap::plain(), {}, &error);
                              }) /
                              1000.0);
            compareKiB.push_back(double(memory.growthKiB()));
            if (!report) {
                std::fprintf(stderr, "bench_roll: %s\n", qPrintable(error));
                return false;
            }
            // Each round compares the same roll with the same registry, so the last round's counts
            // can simply replace the earlier ones.
            run->added = report->added.size();
            run->changed = report->changed.size();
            run->missing = report->missing.size();
            run->refused = report->refused.size();
        }
    }
    // A median keeps one disturbed round from moving the figure: reads of 300, 310, 305, 900 and
    // 302 ms give 305.
    run->readMs = zbench::median(read);
    run->registryMs = zbench::median(registry);
    run->compareMs = zbench::median(compare);
    run->readKiB = long(zbench::median(readKiB));
    run->compareKiB = long(zbench::median(compareKiB));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString dir = QStringLiteral("/tmp/zanto-bench");
    int rounds = 5;
    bool large = false;
    // A round count that is not a number reads as 0 and is raised to 1, so the medians have at
    // least one value to work on.
    if (!zbench::CommandLine()
             .value("--dir", [&](const QString& v) { dir = v; })
             .value("--rounds", [&](const QString& v) { rounds = std::max(1, v.toInt()); })
             .flag("--large", [&] { large = true; })
             .read(app.arguments().mid(1))) {
        std::fprintf(stderr, "Usage: bench_roll [--dir DIR] [--rounds N] [--large]\n");
        return 2;
    }
    QDir().mkpath(dir);
    const Court court = large ? zbench::largeCourt() : zbench::smallCourt();
    Run run;
    zbench::note(QStringLiteral("Court %1").arg(QLatin1String(court.label)));
    if (!measure(court, dir, rounds, &run))
        return 1;
    Database::close();
    std::printf("Comparison with the bar's roll, SQLite, median of %d rounds (time and memory)\n\n",
                rounds);
    zbench::Table table(
        {QStringLiteral("<court"), QStringLiteral("case rows"), QStringLiteral("addresses"),
         QStringLiteral("roll rows"), QStringLiteral("read ms"), QStringLiteral("registry ms"),
         QStringLiteral("compare ms"), QStringLiteral("compare/read"), QStringLiteral("read MiB"),
         QStringLiteral("compare MiB"), QStringLiteral("<new/changed/missing/refused")});
    {
        const Run& r = run;
        // The ratio says how many plain reads one comparison costs: 900 ms against 300 ms shows as
        // 3.00. Memory is turned from KiB into MiB only here.
        table.addRow({QLatin1String(court.label), grouped(r.caseRows), grouped(r.addresses),
                      grouped(r.rollRows), fixed(r.readMs, 0), fixed(r.registryMs, 0),
                      fixed(r.compareMs, 0), fixed(r.compareMs / r.readMs, 2),
                      fixed(r.readKiB / 1024.0, 1), fixed(r.compareKiB / 1024.0, 1),
                      QStringLiteral("%1/%2/%3/%4")
                          .arg(r.added)
                          .arg(r.changed)
                          .arg(r.missing)
                          .arg(r.refused)});
    }
    table.print();
    return 0;
}
