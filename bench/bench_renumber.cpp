// Whether the registration number change costs what it touches rather than the size of the
// court: the preview and the apply (everything Save runs, with the old attorney's deletion, in
// a savepoint that is rolled back, the rollback timed with it) for an attorney on about 500
// criminal cases, on the demo court of 20,000 case rows and on the one of 2,000,000.
//
// Neither demo court has an attorney with that many cases, so the program gives one: inside an
// outer transaction, rolled back at the end, the cases of a run of consecutive registration
// numbers (as many as make about 500 criminal cases) are put under one new attorney: criminal
// and civil cases as attorney of record, and appointments. Prosecutor references are left where
// they are: the demo court's few prosecutors each hold a large share of all criminal cases, so a
// run of numbers would catch one of them at one size and not at the other. The courts on disk
// stay as they were.

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

#include "BenchSupport.h"
#include "api/clsDefaultProsecutors.h"
#include "core/renumber/RegisApply.h"
#include "core/renumber/RegisPreview.h"
#include "data/Database.h"
#include "data/DatabaseTransaction.h"
#include "data/clsAS400Query.h"

using namespace zanto;
using zbench::Court;
using zbench::fixed;
using zbench::grouped;

namespace {

constexpr qint32 kOldRegis = 999000001;
constexpr qint32 kNewRegis = 999000002;
const char kOldName[] = "BENCHMARK, OLD";
const char kNewName[] = "BENCHMARK, NEW";
constexpr qint64 kTargetCases = 500;

struct Run {
    qint64 caseRows = 0;
    qint64 criminal = 0, civil = 0, prosecutor = 0, appointments = 0;
    qint32 lo = 0, hi = 0;
    zbench::Timing preview, apply;
    double statementsMicros = 0;  // the apply's statements alone, without the rollback
    qint64 previewRows = 0, applied = 0;
};

qint64 count(const char* table, const char* column, qint32 lo, qint32 hi) {
    return zbench::scalar(QStringLiteral("SELECT COUNT(*) FROM LEXLIB.%1 WHERE %2 BETWEEN ? AND ?")
                              .arg(QLatin1String(table), QLatin1String(column)),
                          {lo, hi});
}

// The smallest run of registration numbers from 1 whose criminal cases reach the target.
qint32 upperBound() {
    qint32 lo = 1, hi = 1;
    while (hi < 100000000 && count("MASCRM", "MASATR", 1, hi) < kTargetCases)
        hi *= 2;
    while (lo < hi) {
        const qint32 mid = lo + (hi - lo) / 2;
        if (count("MASCRM", "MASATR", 1, mid) < kTargetCases)
            lo = mid + 1;
        else
            hi = mid;
    }
    return hi;
}

bool exec(clsAS400Query& q, const QString& sql, const QVariantList& params) {
    q.Execute(sql, params);
    q.CloseQuery();
    if (q.lastErrorNumber() != 0 || !q.lastErrorText().isEmpty()) {
        std::fprintf(stderr, "bench_renumber: %s\n", qPrintable(q.lastErrorText()));
        return false;
    }
    return true;
}

bool measure(const Court& court, const QString& dir, double seconds, Run* run) {
    ConnectionSettings settings;
    QString error;
    double generated = -1;
    if (!zbench::courtFile(dir, court, &settings, &error) ||
        !zbench::prepareCourt(settings, court.sizes, &generated, &error)) {
        std::fprintf(stderr, "bench_renumber: %s\n", qPrintable(error));
        return false;
    }
    run->caseRows = zbench::scalar(QStringLiteral("SELECT COUNT(*) FROM LEXLIB.MASCRM")) +
                    zbench::scalar(QStringLiteral("SELECT COUNT(*) FROM LEXLIB.MASCIV"));
    run->lo = 1;
    run->hi = upperBound();

    DatabaseTransaction outer;
    clsAS400Query q;
    const QString oldName = QString::fromLatin1(kOldName);
    const QVariantList range{kOldRegis, oldName, run->lo, run->hi};
    if (!exec(q,
              QStringLiteral("Update LEXLIB.MASCRM Set MASATR=?,MASATY=? Where MASATR Between ? "
                             "And ?"),
              range) ||
        !exec(q,
              QStringLiteral("Update LEXLIB.MASCIV Set MASATR=?,MASATY=? Where MASATR Between ? "
                             "And ?"),
              range) ||
        !exec(q, QStringLiteral("Update LEXLIB.ATYDTA Set ATYRGS=? Where ATYRGS Between ? And ?"),
              {kOldRegis, run->lo, run->hi}) ||
        !exec(q,
              QStringLiteral("Insert Into LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM) Values "
                             "(?,1,?),(?,1,?)"),
              {kOldRegis, oldName, kNewRegis, QString::fromLatin1(kNewName)}))
        return false;
    run->criminal = count("MASCRM", "MASATR", kOldRegis, kOldRegis);
    run->prosecutor = count("MASCRM", "MASSAR", kOldRegis, kOldRegis);
    run->civil = count("MASCIV", "MASATR", kOldRegis, kOldRegis);
    run->appointments = count("ATYDTA", "ATYRGS", kOldRegis, kOldRegis);

    bool ok = true;
    const QString preview = PreviewStatement();
    const QVariantList four{kOldRegis, kOldRegis, kOldRegis, kOldRegis};
    QList<RenumberRow> groups;
    run->preview = zbench::timeRepeated(
        [&] {
            groups.clear();
            run->previewRows = 0;
            for (q.Execute(preview, four); !q.EOF(); q.MoveNext()) {
                const QString name = q.FieldValue(QStringLiteral("MASATY")).toString();
                const QString type = q.FieldValue(QStringLiteral("RCDTYP")).toString();
                run->previewRows += q.FieldValue(QStringLiteral("RCDCNT")).toLongLong();
                auto it = std::find_if(groups.begin(), groups.end(),
                                       [&](const RenumberRow& r) { return r.OldName == name; });
                if (it == groups.end())
                    groups.append({type, q.FieldValue(QStringLiteral("MASATR")).toInt(), name,
                                   kNewRegis, QString::fromLatin1(kNewName)});
                else
                    it->RecordTypes += QLatin1Char(',') + type;
            }
            q.CloseQuery();
        },
        seconds, 20);

    // Save as the window runs it, with "Delete attorney record after re-numbering" ticked.
    clsDefaultProsecutors prosecutors;
    const QString user = QStringLiteral("BENCH");
    const QString today = QDate::currentDate().toString(QStringLiteral("MMddyyyy"));
    double statementNanos = 0;
    qint64 statementRuns = 0;
    run->apply = zbench::timeRepeated(
        [&] {
            QElapsedTimer clock;
            clock.start();
            DatabaseTransaction save;
            run->applied = 0;
            for (const RenumberRow& row : std::as_const(groups)) {
                if (!IsRowChanged(row))
                    continue;
                for (const QString& code : RecordTypeCodes(row.RecordTypes)) {
                    const auto update = UpdateFor(code, row, user, today);
                    if (update)
                        run->applied += q.Execute(update->Statement, update->Params);
                }
                prosecutors.ReNumber(row.OldRegis, 0, row.NewRegis, 0);
            }
            qint64 left = 0;
            for (q.Execute(ReferenceCountStatement(), four); !q.EOF(); q.MoveNext())
                left += q.FieldValue(QStringLiteral("RCDCNT")).toLongLong();
            q.CloseQuery();
            if (left == 0) {
                prosecutors.Delete(kOldRegis, 0);
                q.Execute(DeleteAttorneyStatement(), {kOldRegis});
            } else {
                ok = false;
            }
            statementNanos += double(clock.nsecsElapsed());
            ++statementRuns;
            // Rolled back as it goes out of scope.
        },
        seconds, 10);
    run->statementsMicros = statementNanos / 1000.0 / double(std::max<qint64>(1, statementRuns));
    if (q.lastErrorNumber() != 0) {
        std::fprintf(stderr, "bench_renumber: %s\n", qPrintable(q.lastErrorText()));
        ok = false;
    }
    // The outer transaction rolls the bench attorney back.
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString dir = QStringLiteral("/tmp/zanto-bench");
    double seconds = 3.0;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--dir") && i + 1 < args.size())
            dir = args.at(++i);
        else if (args.at(i) == QLatin1String("--seconds") && i + 1 < args.size())
            seconds = args.at(++i).toDouble();
        else {
            std::fprintf(stderr, "Usage: bench_renumber [--dir DIR] [--seconds S]\n");
            return 2;
        }
    }
    const Court courts[] = {zbench::smallCourt(), zbench::largeCourt()};
    Run runs[2];
    for (int c = 0; c < 2; ++c) {
        zbench::note(QStringLiteral("Court %1").arg(QLatin1String(courts[c].label)));
        if (!measure(courts[c], dir, seconds, &runs[c]))
            return 1;
        Database::close();
    }
    std::printf("Registration number change, SQLite, an attorney on about %lld criminal cases\n\n",
                static_cast<long long>(kTargetCases));
    zbench::Table table({QStringLiteral("<court"), QStringLiteral("case rows"),
                         QStringLiteral("regis merged"), QStringLiteral("crm/civ/pros/appt"),
                         QStringLiteral("preview us"), QStringLiteral("apply us"),
                         QStringLiteral("of it statements us"), QStringLiteral("rows changed")});
    for (int c = 0; c < 2; ++c) {
        const Run& r = runs[c];
        table.addRow({QLatin1String(courts[c].label), grouped(r.caseRows),
                      QStringLiteral("%1-%2").arg(r.lo).arg(r.hi),
                      QStringLiteral("%1/%2/%3/%4")
                          .arg(r.criminal)
                          .arg(r.civil)
                          .arg(r.prosecutor)
                          .arg(r.appointments),
                      fixed(r.preview.micros, 1), fixed(r.apply.micros, 1),
                      fixed(r.statementsMicros, 1), grouped(r.applied)});
    }
    table.print();
    std::printf("\n2M/20k: preview %s, apply %s (its statements %s)\n",
                qPrintable(fixed(runs[1].preview.micros / runs[0].preview.micros, 2)),
                qPrintable(fixed(runs[1].apply.micros / runs[0].apply.micros, 2)),
                qPrintable(fixed(runs[1].statementsMicros / runs[0].statementsMicros, 2)));
    return 0;
}
