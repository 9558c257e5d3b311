// The comparison window on a roll of about 100,000 attorneys against the registry of the 20k
// court (100,000 attorneys): the time from Compare to the four lists filled, against the
// comparison alone (RollComparison::run, no window), and the longest stretch in which the window
// did not answer its events (a zero-interval timer's longest gap while the run went on), which
// is what a clerk feels when pressing Cancel. Offscreen, SQLite.

#include <QtCore/qtestsupport_core.h>
#include <QtWidgets/qtestsupport_widgets.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "BenchSupport.h"
#include "core/roll/RollComparison.h"
#include "core/roll/RollMap.h"
#include "data/Database.h"
#include "hub/frmRollCompare.h"
#include "ui/forms/MessageBox.h"
#include "ui/grid/VSFlexGrid.h"

using namespace zanto;
using zbench::fixed;
using zbench::grouped;

namespace {

struct Options {
    QString dir = QStringLiteral("/tmp/zanto-bench");
    int runs = 3;
};

// Returns 2 so that main can pass it straight on as the exit code, distinct from the 1 of a run
// that failed.
int usage() {
    std::fprintf(stderr, "usage: bench_rollwindow [--dir DIR] [--runs N]\n");
    return 2;
}

// Quotes only a value that holds a comma or a quote, and passes others through unchanged: SMITH,
// JOHN is wrapped in quotes, SPRINGFIELD is not.
QString csvField(const QString& value) {
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')))
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Pads to five digits, or to nine above 99999: 1234 gives 01234 and 21011234 gives 021011234.
QString zipText(qint64 zip) {
    return QString::number(zip).rightJustified(zip > 99999 ? 9 : 5, QLatin1Char('0'));
}

// The court's roll as a bar would publish it: every attorney's first address, one in 50 left
// off, one in 25 renamed, one in 40 with a new e-mail, one in 60 suspended; 2,000 admissions
// under numbers the registry does not hold, and 100 rows that break a rule. The rows written.
qint64 writeRoll(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = file.errorString();
        return -1;
    }
    file.write("regis,name,status,firm,street1,street2,city,state,zip,phone,email\r\n");
    QSqlQuery q(Database::connection());
    // Has to be set before exec; it lets the driver drop rows already passed instead of caching
    // the whole registry.
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT LAWRGS,LAWNAM,LAWST1,LAWST2,LAWCTY,LAWSTA,LAWZIP,LAWPHN,"
                               "LAWEML,LAWNUM FROM LEXLIB.LAWADR ORDER BY LAWRGS,LAWNUM"))) {
        *error = q.lastError().text();
        return -1;
    }
    qint64 rows = 0;
    qint64 previous = 0;
    qint64 n = 0;
    std::set<qint64> taken;
    while (q.next()) {
        const qint64 regis = q.value(0).toLongLong();
        // Rows come sorted by number and then by address, so the first row of a number is its
        // lowest address and the others are skipped.
        if (regis == previous)
            continue;
        previous = regis;
        // Recorded before the skip below, so that an attorney left off the roll still holds the
        // number. Otherwise a newcomer could take it, and the attorney would no longer be missing.
        taken.insert(regis);
        if (++n % 50 == 0)
            continue;
        QString name = q.value(1).toString();
        // Multiples of 50 are already gone, so renames fall on 25, 75, 125 and so on. Only the
        // part before the comma changes: SMITH, JOHN becomes RENAMED, JOHN.
        if (n % 25 == 0)
            name = QStringLiteral("RENAMED") + name.mid(name.indexOf(QLatin1Char(',')));
        QString email = q.value(8).toString();
        // The tests are independent of each other, so attorney 120 gets both a new e-mail and a
        // suspension.
        if (n % 40 == 0)
            email = QStringLiteral("moved%1@newfirm.example").arg(regis);
        const qint64 phone = q.value(7).toLongLong();
        const QStringList cells{
            QString::number(regis),
            csvField(name),
            n % 60 == 0 ? QStringLiteral("SUSPENDED") : QStringLiteral("ACTIVE"),
            QString(),
            csvField(q.value(2).toString()),
            csvField(q.value(3).toString()),
            csvField(q.value(4).toString()),
            q.value(5).toString(),
            zipText(q.value(6).toLongLong()),
            phone > 0 ? QString::number(phone) : QString(),
            csvField(email)};
        file.write((cells.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toUtf8());
        ++rows;
    }
    qint64 fresh = 1000;
    for (int i = 0; i < 2000; ++i) {
        // Finds the next gap in the registry's numbers from 1000 upwards. The increment after each
        // write keeps newcomers apart, as their numbers do not go into taken.
        while (taken.count(fresh))
            ++fresh;
        // The number fills both %1 markers, in the first column and in the e-mail. The counter is
        // padded to four digits, so i = 7 gives the phone 2175550007.
        file.write(QStringLiteral("%1,\"NEWCOMER, ATTORNEY %2\",ACTIVE,,%3 STATE ST,,SPRINGFIELD,"
                                  "IL,62701,217555%4,new%1@example.com\r\n")
                       .arg(fresh)
                       .arg(i)
                       .arg(100 + i)
                       .arg(i % 10000, 4, 10, QLatin1Char('0'))
                       .toUtf8());
        ++fresh;
        ++rows;
    }
    // The numbers 0X to 99X cannot be read as integers, while the row keeps its eleven columns, so
    // the number is what breaks it.
    for (int i = 0; i < 100; ++i, ++rows)
        file.write(QStringLiteral("%1X,\"BROKEN, ROW\",ACTIVE,,,,,,,,\r\n").arg(i).toUtf8());
    return rows;
}

struct Run {
    double windowMs = 0;
    double aloneMs = 0;
    double longestGapMs = 0;
};

}  // namespace

int main(int argc, char** argv) {
    // Comes before QApplication, which picks its platform plugin as it is constructed.
    zbench::preferOffscreen();
    QApplication app(argc, argv);
    QTemporaryDir config;
    if (!zbench::isolateSettings(config))
        return 1;
    Options o;
    if (!zbench::CommandLine()
             .value("--dir", [&](const QString& v) { o.dir = v; })
             .value("--runs", [&](const QString& v) { o.runs = std::max(1, v.toInt()); })
             .read(app.arguments().mid(1)))
        return usage();
    if (!zbench::makeDir(o.dir, "bench_rollwindow"))
        return 1;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    QString error;
    ConnectionSettings settings;
    if (!zbench::courtFile(o.dir, zbench::smallCourt(), &settings, &error))
        return 1;
    double generated = -1;
    if (!zbench::prepareCourt(settings, zbench::registryCourtSizes(), &generated, &error)) {
        std::fprintf(stderr, "bench_rollwindow: %s\n", qPrintable(error));
        return 1;
    }
    const QString rollPath = QDir(o.dir).filePath(QStringLiteral("roll_100k.csv"));
    const qint64 rollRows = writeRoll(rollPath, &error);
    if (rollRows < 0) {
        std::fprintf(stderr, "bench_rollwindow: %s\n", qPrintable(error));
        return 1;
    }

    MessageBox::TestHook boxes;  // a box would otherwise wait for a clerk
    std::vector<Run> runs;
    QString counts;
    for (int r = 0; r < o.runs; ++r) {
        Run run;
        // The same roll is compared without a window first in each round, which gives the base
        // that the window's time is set against.
        run.aloneMs = zbench::timeOnce([&] {
                          const auto report =
                              RollComparison::run(rollPath, RollMap::plain(), {}, &error);
                          counts = report ? report->counts() : error;
                      }) /
                      1000.0;
        frmRollCompare window;
        window.setUserID(QStringLiteral("BENCH"));
        window.show();
        // Waiting until the window is exposed keeps its opening out of the measured time.
        if (!QTest::qWaitForWindowExposed(&window))
            return 1;
        window.txtRollFile()->setText(rollPath);
        QElapsedTimer clock;
        // Zero is the moment the clock starts, so the first gap runs from the press of Compare to
        // the first tick.
        qint64 last = 0;
        QTimer tick;
        tick.setInterval(0);
        // Keeps the longest distance between two ticks. With ticks at 5, 12 and 90 ms and a return
        // at 100 ms, the gaps are 5, 7, 78 and, added after the call, 10, so 78 stays.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            run.longestGapMs = std::max(run.longestGapMs, (now - last) / 1e6);
            last = now;
        });
        // Starting the timer ahead of the clock does no harm: it cannot fire until events are
        // processed, and that happens only inside the call below.
        tick.start();
        clock.start();
        // The figures rely on this call handling events while it works and returning once the
        // lists are filled. If it handled none, the longest gap would equal the whole run.
        window.cmdCompare_Click();
        run.windowMs = clock.nsecsElapsed() / 1e6;
        // The stretch from the last answer to the lists shown counts as well.
        run.longestGapMs = std::max(run.longestGapMs, (clock.nsecsElapsed() - last) / 1e6);
        tick.stop();
        if (!window.report())
            std::fprintf(stderr, "bench_rollwindow: no report (%d boxes)\n",
                         int(boxes.shown().size()));
        runs.push_back(run);
    }
    // Takes a pointer to member, so one lambda serves all three figures of Run.
    const auto med = [&runs](double Run::*field) {
        std::vector<double> v;
        for (const Run& r : runs)
            v.push_back(r.*field);
        return zbench::median(v);
    };
    std::printf(
        "Comparison window, roll of %s rows against 100,000 registered attorneys (SQLite, %s; "
        "offscreen; median of %d runs)\n%s\n\n",
        qPrintable(grouped(rollRows)), qPrintable(o.dir), o.runs, qPrintable(counts));
    zbench::Table table({QStringLiteral("window ms"), QStringLiteral("comparison alone ms"),
                         QStringLiteral("window-alone ms"),
                         QStringLiteral("longest unanswered ms")});
    // The third column is the difference of two medians, not the median of the differences. Window
    // times of 10, 20 and 60 against 5, 18 and 20 alone give 20 - 18 = 2, though the middle
    // difference is 5.
    table.addRow({fixed(med(&Run::windowMs), 0), fixed(med(&Run::aloneMs), 0),
                  fixed(med(&Run::windowMs) - med(&Run::aloneMs), 0),
                  fixed(med(&Run::longestGapMs), 1)});
    table.print();
    return 0;
}
