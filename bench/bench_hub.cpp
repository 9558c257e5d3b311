// What the search hub adds to its statements: a name search for a three-letter prefix that loads
// the first 100 rows into the hub's grid (the user stops the search at the "terminate search?"
// question), and a criminal case search, each through an offscreen hub against the same
// statement run alone through clsAS400Query reading the same rows and columns. On the demo courts
// of 20,000 and 2,000,000 case rows (100,000 attorneys each), written once and reused.

#include <QtCore/qtestsupport_core.h>
#include <QtWidgets/qtestsupport_widgets.h>
#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "BenchSupport.h"
#include "core/hub/CaseTypes.h"
#include "core/hub/HubStatements.h"
#include "data/Database.h"
#include "data/clsAS400Query.h"
#include "hub/frmHub.h"
#include "ui/controls/AlphaMericBox.h"
#include "ui/controls/CaseNumber.h"
#include "ui/controls/MailSlot.h"
#include "ui/forms/MessageBox.h"
#include "ui/grid/VSFlexGrid.h"

using namespace zanto;
using zbench::Court;
using zbench::fixed;
using zbench::grouped;

namespace {

const Court kCourts[] = {zbench::smallCourt(), zbench::largeCourt()};

const int kFirstRows = 100;  // the rows loaded before the hub asks whether to go on

// The columns the hub's grid shows, read from every row in both ways of running.
const char* const kColumns[] = {"LAWRGS", "LAWNUM", "LAWNAM", "LAWST1", "LAWST2", "LAWCTY",
                                "LAWSTA", "LAWZIP", "LAWPHN", "LAWFAX", "LAWADT", "LAWEML"};

struct Options {
    QString dir = QStringLiteral("/tmp/zanto-bench");
    double seconds = 3.0;
    int minReps = 20;
};

// The statement alone: run, read up to `limit` rows of the grid's columns, close. The number
// of rows read.
qint64 runAlone(clsAS400Query& q, const HubStatement& s, int limit) {
    q.Execute(s.Statement, s.Parameters);
    qint64 rows = 0;
    while (!q.EOF() && rows < limit) {
        for (const char* c : kColumns)
            (void)q.FieldValue(QLatin1String(c));
        ++rows;
        q.MoveNext();
    }
    q.CloseQuery();
    return rows;
}

// The three-letter name prefix shared by most addresses of the registry.
QString commonPrefix(qint64* matches) {
    const QList<QVariantList> rows = zbench::query(
        QStringLiteral("SELECT SUBSTR(LAWNAM,1,3) AS P, COUNT(*) AS N FROM LEXLIB.LAWADR "
                       "GROUP BY SUBSTR(LAWNAM,1,3) ORDER BY COUNT(*) DESC, P LIMIT 1"));
    if (rows.isEmpty())
        return QString();
    *matches = rows.first().value(1).toLongLong();
    return rows.first().value(0).toString();
}

struct CaseKey {
    int year = 0;
    QString type;
    int sequence = 0;
};

// The criminal case with the most appointments that also has an attorney of record and a
// prosecutor, so that every branch of the statement finds rows.
bool busiestCriminalCase(CaseKey* key) {
    const QList<QVariantList> rows = zbench::query(QStringLiteral(
        "SELECT A.ATYYER, A.ATYTYP, A.ATYSEQ FROM LEXLIB.ATYDTA A WHERE EXISTS (SELECT 1 FROM "
        "LEXLIB.MASCRM M WHERE M.MASYER=A.ATYYER AND M.MASTYP=A.ATYTYP AND M.MASSEQ=A.ATYSEQ "
        "AND M.MASATR>0 AND M.MASSAR>0) GROUP BY A.ATYYER, A.ATYTYP, A.ATYSEQ ORDER BY COUNT(*) "
        "DESC, A.ATYYER, A.ATYTYP, A.ATYSEQ LIMIT 20"));
    for (const QVariantList& row : rows) {
        const QString type = row.value(1).toString();
        if (TypeOfCase(type) != 1)
            continue;
        *key = {row.value(0).toInt(), type, row.value(2).toInt()};
        return true;
    }
    return false;
}

struct Row {
    QString court;
    QString search;
    qint64 rows = 0;
    zbench::Timing hub;
    zbench::Timing alone;
};

// An offscreen hub on the court the shared connection points at, once its start-up work has run.
std::unique_ptr<frmHub> openHub() {
    auto hub = std::make_unique<frmHub>();
    hub->setUserID(QStringLiteral("BENCH"));
    hub->show();
    if (!QTest::qWaitForWindowExposed(hub.get()) ||
        !QTest::qWaitFor([&hub] { return hub->mailslot()->Listening(); }))
        return nullptr;
    return hub;
}

int gridRows(frmHub* hub) {
    return hub->grd()->Rows() - hub->grd()->FixedRows();
}

bool measureCourt(const Court& court, const Options& o, std::vector<Row>* out, QString* error) {
    ConnectionSettings settings;
    zbench::courtFile(o.dir, court, &settings, error);
    double generated = -1;
    if (!zbench::prepareCourt(settings, court.sizes, &generated, error))
        return false;
    if (generated >= 0)
        zbench::note(QStringLiteral("wrote the %1 court in %2 s")
                         .arg(QString::fromLatin1(court.label), fixed(generated, 1)));
    const QString label =
        QStringLiteral("%1 (%2 MASCRM)")
            .arg(QString::fromLatin1(court.label),
                 grouped(zbench::scalar(QStringLiteral("SELECT COUNT(*) FROM LEXLIB.MASCRM"))));

    // The user stops every search at the first "terminate search?" question.
    MessageBox::TestHook boxes;
    boxes.setResponder([](const MessageBox::Shown&) { return MessageBox::Answer::Yes; });
    std::unique_ptr<frmHub> hub = openHub();
    if (!hub) {
        *error = QStringLiteral("the hub did not open");
        return false;
    }
    clsAS400Query alone;

    // (a) The name search.
    qint64 matches = 0;
    const QString prefix = commonPrefix(&matches);
    if (matches < kFirstRows) {
        *error = QStringLiteral("no three-letter prefix with %1 names").arg(kFirstRows);
        return false;
    }
    hub->tabSearch()->setCurrentIndex(1);
    hub->txtLAWNAM()->setText(prefix);
    Row name;
    name.court = label;
    name.search = QStringLiteral("name \"%1\" (%2 names), first %3 rows")
                      .arg(prefix, grouped(matches))
                      .arg(kFirstRows);
    name.hub = zbench::timeRepeated([&] { hub->cmdSearch_Click(1); }, o.seconds, o.minReps);
    const HubStatement ns = HubStatements::Name(prefix);
    name.rows = runAlone(alone, ns, kFirstRows);
    if (gridRows(hub.get()) != kFirstRows || name.rows != kFirstRows) {
        *error = QStringLiteral("the name search loaded %1 rows in the hub and %2 alone")
                     .arg(gridRows(hub.get()))
                     .arg(name.rows);
        return false;
    }
    name.alone =
        zbench::timeRepeated([&] { runAlone(alone, ns, kFirstRows); }, o.seconds, o.minReps);
    out->push_back(name);

    // (b) The criminal case search, every litigant.
    CaseKey key;
    if (!busiestCriminalCase(&key)) {
        *error = QStringLiteral("no criminal case with an attorney, a prosecutor and appointments");
        return false;
    }
    hub->tabSearch()->setCurrentIndex(2);
    hub->cas()->setYear(qint16(key.year));
    hub->cas()->setCaseType(key.type);
    hub->cas()->setSequence(key.sequence);
    hub->cas()->setLitigantType(QString());
    hub->cas()->setLitigantNumber(0);
    const HubStatement cs =
        HubStatements::Case(qint16(key.year), key.type, key.sequence, QString(), 0);
    if (cs.Parameters.size() != 21) {
        *error = QStringLiteral("the case statement binds %1 values").arg(cs.Parameters.size());
        return false;
    }
    Row caseRow;
    caseRow.court = label;
    caseRow.search = QStringLiteral("case %1 %2 %3 (3 branches, 21 values)")
                         .arg(key.year)
                         .arg(key.type.trimmed())
                         .arg(key.sequence);
    caseRow.hub = zbench::timeRepeated([&] { hub->cmdSearch_Click(2); }, o.seconds, o.minReps);
    caseRow.rows = runAlone(alone, cs, kFirstRows);
    if (gridRows(hub.get()) != caseRow.rows || caseRow.rows == 0) {
        *error = QStringLiteral("the case search loaded %1 rows in the hub and %2 alone")
                     .arg(gridRows(hub.get()))
                     .arg(caseRow.rows);
        return false;
    }
    caseRow.alone =
        zbench::timeRepeated([&] { runAlone(alone, cs, kFirstRows); }, o.seconds, o.minReps);
    out->push_back(caseRow);
    hub->close();
    for (const MessageBox::Shown& box : boxes.shown())
        if (!box.text.endsWith(QLatin1String("terminate search?."))) {
            *error = QStringLiteral("the hub showed \"%1\"").arg(box.text);
            return false;
        }
    return true;
}

int usage() {
    std::fprintf(stderr, "usage: bench_hub [--dir FOLDER] [--seconds S] [--min-reps N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    zbench::preferOffscreen();
    QApplication app(argc, argv);
    QTemporaryDir config;
    if (!zbench::isolateSettings(config))
        return 1;
    Options o;
    if (!zbench::CommandLine()
             .value("--dir", [&](const QString& v) { o.dir = v; })
             .value("--seconds",
                    [&](const QString& v) { o.seconds = std::max(0.05, v.toDouble()); })
             .value("--min-reps", [&](const QString& v) { o.minReps = std::max(1, v.toInt()); })
             .read(app.arguments().mid(1)))
        return usage();
    if (!zbench::makeDir(o.dir, "bench_hub"))
        return 1;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    std::vector<Row> rows;
    for (const Court& court : kCourts) {
        QString error;
        zbench::note(QStringLiteral("court %1").arg(QString::fromLatin1(court.label)));
        if (!measureCourt(court, o, &rows, &error)) {
            std::fprintf(stderr, "bench_hub: %s: %s\n", court.label, qPrintable(error));
            return 1;
        }
    }

    std::printf(
        "Search hub against its statement alone (SQLite, demo courts in %s; "
        "offscreen; median of block means)\n\n",
        qPrintable(o.dir));
    zbench::Table table({QStringLiteral("<court"), QStringLiteral("<search"),
                         QStringLiteral("rows"), QStringLiteral("hub ms"), QStringLiteral("(reps)"),
                         QStringLiteral("alone ms"), QStringLiteral("(reps)"),
                         QStringLiteral("hub/alone"), QStringLiteral("hub-alone ms")});
    for (const Row& r : rows)
        table.addRow({r.court, r.search, grouped(r.rows), fixed(r.hub.micros / 1000.0, 3),
                      grouped(r.hub.reps), fixed(r.alone.micros / 1000.0, 3), grouped(r.alone.reps),
                      fixed(r.hub.micros / r.alone.micros, 2),
                      fixed((r.hub.micros - r.alone.micros) / 1000.0, 3)});
    table.print();
    return 0;
}
