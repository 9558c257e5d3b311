// What the database service costs over libpq on PostgreSQL: the registry's statements through
// clsAS400Query against the same statements through libpq itself (prepared once with
// PQprepare, run with PQexecPrepared, every value of every row read), on the 20k demo court
// that bench_scale writes (100,000 attorneys); and the hub's one-letter name search on
// PostgreSQL against the same search on the SQLite file of that court.

#include <libpq-fe.h>

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include "BenchSupport.h"
#include "core/editor/AddressLoadStatements.h"
#include "core/editor/AttorneySaveStatements.h"
#include "core/hub/HubStatements.h"
#include "core/renumber/RegisPreview.h"
#include "data/Database.h"
#include "data/DatabaseTransaction.h"
#include "data/SqlTranslator.h"
#include "data/clsAS400Query.h"

using namespace zanto;
using zbench::fixed;

namespace {

// The lookup controls' statement as they run it: a literal prefix, one row more than the list.
const char kLookup[] =
    "Select LAWRGS,LAWNAM,LAWACT,LAWST1,LAWST2,LAWCTY,LAWSTA,LAWZIP From LEXLIB.LAWIDX Where "
    "LAWNAM Like ? Escape '!' And LAWNUM = 1 Order By LAWNAM,LAWRGS Fetch First 101 Rows Only";

struct Step {
    QString text;
    QVariantList values;
};

struct Work {
    QString label;
    std::vector<Step> steps;
    bool inRolledBackTransaction = false;
};

// The statement as PostgreSQL takes it, "?" numbered ($1, $2, ...); the benchmark's statements
// hold no "?" inside a literal.
QByteArray numbered(const QString& statement) {
    const QString translated = SqlTranslator::translate(statement, Dialect::PostgreSql);
    QString out;
    int n = 0;
    for (QChar c : translated)
        out += c == QLatin1Char('?') ? QStringLiteral("$%1").arg(++n) : QString(c);
    return out.toUtf8();
}

QByteArray asText(const QVariant& v) {
    if (v.typeId() == QMetaType::Double)
        return QByteArray::number(v.toDouble(), 'f', 0);
    return v.toString().toUtf8();
}

// libpq itself: each statement prepared once, run with its values as text, every cell read.
class Libpq {
public:
    explicit Libpq(const ConnectionSettings& s) {
        const QByteArray host = s.pgHost.toUtf8(), db = s.pgDatabase.toUtf8(),
                         user = s.pgUser.toUtf8(), port = QByteArray::number(s.pgPort);
        const char* keys[] = {"host", "dbname", "user", s.pgPort > 0 ? "port" : nullptr, nullptr};
        const char* values[] = {host.constData(), db.constData(), user.constData(),
                                port.constData(), nullptr};
        conn_ = PQconnectdbParams(keys, values, 0);
    }
    ~Libpq() { PQfinish(conn_); }
    bool ok() const { return PQstatus(conn_) == CONNECTION_OK; }

    qint64 run(const Work& work) {
        qint64 cells = 0;
        if (work.inRolledBackTransaction)
            PQclear(PQexec(conn_, "BEGIN"));
        for (const Step& step : work.steps) {
            const QByteArray name = prepared(step.text);
            std::vector<QByteArray> texts;
            std::vector<const char*> pointers;
            for (const QVariant& v : step.values)
                texts.push_back(asText(v));
            for (const QByteArray& t : texts)
                pointers.push_back(t.constData());
            PGresult* r = PQexecPrepared(conn_, name.constData(), static_cast<int>(pointers.size()),
                                         pointers.data(), nullptr, nullptr, 0);
            if (PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK)
                std::fprintf(stderr, "libpq: %s\n", PQresultErrorMessage(r));
            for (int row = 0; row < PQntuples(r); ++row)
                for (int column = 0; column < PQnfields(r); ++column)
                    cells += PQgetvalue(r, row, column)[0] != 0;
            PQclear(r);
        }
        if (work.inRolledBackTransaction)
            PQclear(PQexec(conn_, "ROLLBACK"));
        return cells;
    }

private:
    QByteArray prepared(const QString& text) {
        auto it = names_.find(text);
        if (it != names_.end())
            return it.value();
        const QByteArray name = "b" + QByteArray::number(names_.size());
        PQclear(PQprepare(conn_, name.constData(), numbered(text).constData(), 0, nullptr));
        names_.insert(text, name);
        return name;
    }

    PGconn* conn_ = nullptr;
    QHash<QString, QByteArray> names_;
};

// The service, as the windows use it: one object per statement, every column read by name.
class Service {
public:
    qint64 run(const Work& work) {
        qint64 cells = 0;
        std::unique_ptr<DatabaseTransaction> transaction;
        if (work.inRolledBackTransaction)
            transaction = std::make_unique<DatabaseTransaction>();
        for (const Step& step : work.steps) {
            clsAS400Query& q = query(step.text);
            q.Execute(step.text, step.values);
            const QStringList& names = columns_[step.text];
            for (; !q.EOF(); q.MoveNext())
                for (const QString& name : names)
                    cells += !q.FieldValue(name).toString().isEmpty();
        }
        return cells;
    }

    // The names the windows read: the statement's columns among the registry's.
    void learnColumns(const Work& work) {
        for (const Step& step : work.steps) {
            clsAS400Query q;
            q.Execute(step.text, step.values);
            QStringList names;
            if (!q.EOF())
                for (const char* c : {"LAWRGS", "LAWNUM", "LAWNAM", "LAWFRM", "LAWST1", "LAWST2",
                                      "LAWCTY", "LAWSTA", "LAWZIP", "LAWPHN", "LAWEML", "LAWACT",
                                      "RCDTYP", "MASATR", "MASATY", "RCDCNT"})
                    if (q.FieldValue(QLatin1String(c)).isValid())
                        names << QLatin1String(c);
            columns_[step.text] = names;
        }
    }

private:
    clsAS400Query& query(const QString& text) {
        auto& q = queries_[text];
        if (!q) {
            q = std::make_unique<clsAS400Query>();
            q->setPrepared(true);
        }
        return *q;
    }

    std::map<QString, std::unique_ptr<clsAS400Query>> queries_;
    QHash<QString, QStringList> columns_;
};

std::vector<Work> workOf(qint32 regis, const QString& prefix, qint16 year, const QString& type,
                         qint32 sequence) {
    const HubStatement caseSearch = HubStatements::Case(year, type, sequence, QString(), 0);
    Work cascade{QStringLiteral("name cascade (3 updates, rolled back)"), {}, true};
    for (const QString& statement : {AttorneySaveStatements::RenameCivilAttorneyOfRecord(),
                                     AttorneySaveStatements::RenameCriminalAttorneyOfRecord(),
                                     AttorneySaveStatements::RenameProsecutor()})
        cascade.steps.push_back({statement, {regis, QStringLiteral("BENCHMARK, RENAMED"), regis}});
    const HubStatement hub = HubStatements::Name(QStringLiteral("M"));
    return {
        {QStringLiteral("point select LAWADR"), {{AddressLoadStatements::Address(), {regis, 1}}}},
        {QStringLiteral("case search (3 branches)"),
         {{caseSearch.Statement, caseSearch.Parameters}}},
        cascade,
        {QStringLiteral("registration change preview"),
         {{PreviewStatement(), {regis, regis, regis, regis}}}},
        {QStringLiteral("name lookup, 3 letters"), {{QLatin1String(kLookup), {prefix + "%"}}}},
        {QStringLiteral("name lookup, 1 letter"),
         {{QLatin1String(kLookup), {QStringLiteral("M%")}}}},
        {QStringLiteral("hub name search \"M\" (every row)"), {{hub.Statement, hub.Parameters}}},
    };
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString pg;
    QString dir = QStringLiteral("/tmp/zanto-bench");
    double seconds = 2.0;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--pg"))
            pg = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--dir"))
            dir = args.at(i + 1);
        else if (args.at(i) == QLatin1String("--seconds"))
            seconds = args.at(i + 1).toDouble();
    }
    if (pg.isEmpty()) {
        std::fprintf(stderr, "usage: bench_postgres --pg ADDRESS [--dir DIR] [--seconds S]\n");
        return 2;
    }
    const DemoSizes sizes{100000, 20000, 5000, 2000, 2000};
    ConnectionSettings maintenance, court, file;
    QString error;
    double generated = -1;
    QDir().mkpath(dir);
    if (!ConnectionSettings::parse(pg, &maintenance, &error) ||
        !zbench::ensurePgDatabase(maintenance, QStringLiteral("zbench_small"), &court, &error) ||
        !ConnectionSettings::parse(
            QStringLiteral("sqlite:") + dir + QStringLiteral("/zbench_small.db"), &file, &error) ||
        !zbench::prepareCourt(file, sizes, &generated, &error) ||
        !zbench::prepareCourt(court, sizes, &generated, &error)) {
        std::fprintf(stderr, "bench_postgres: %s\n", qPrintable(error));
        return 1;
    }

    // The busiest attorney of record and one of its cases.
    clsAS400Query pick;
    pick.Execute(
        QStringLiteral("Select MASATR, Count(*) As RCDCNT From LEXLIB.MASCRM Where "
                       "MASATR > 0 Group By MASATR Order By 2 Desc, 1 Fetch First 1 Rows "
                       "Only"));
    const qint32 regis = pick.FieldValue(QStringLiteral("MASATR")).toInt();
    pick.Execute(QStringLiteral("Select MASYER, MASTYP, MASSEQ From LEXLIB.MASCRM Where MASATR=? "
                                "Order By 1, 2, 3 Fetch First 1 Rows Only"),
                 {regis});
    const auto year = static_cast<qint16>(pick.FieldValue(QStringLiteral("MASYER")).toInt());
    const QString type = pick.FieldValue(QStringLiteral("MASTYP")).toString();
    const qint32 sequence = pick.FieldValue(QStringLiteral("MASSEQ")).toInt();
    pick.Execute(AddressLoadStatements::Address(), {regis, 1});
    const QString prefix = pick.FieldValue(QStringLiteral("LAWNAM")).toString().left(3);
    pick.CloseQuery();
    const std::vector<Work> work = workOf(regis, prefix, year, type, sequence);

    Libpq direct(court);
    if (!direct.ok()) {
        std::fprintf(stderr, "bench_postgres: libpq cannot connect\n");
        return 1;
    }
    Service service;
    for (const Work& w : work)
        service.learnColumns(w);
    std::printf(
        "bench_postgres: libpq %d; court of 100,000 attorneys and 20,000 case rows; "
        "attorney %d, case %d-%s-%d, lookup prefix \"%s\"\n\n",
        PQlibVersion(), regis, year, qPrintable(type.trimmed()), sequence, qPrintable(prefix));

    zbench::Table table({QStringLiteral("<statement (PostgreSQL)"), QStringLiteral("service us"),
                         QStringLiteral("libpq us"), QStringLiteral("service/libpq")});
    std::vector<double> onPostgres;
    for (const Work& w : work) {
        // The two take turns, three times, and each keeps its best median.
        double best[2] = {1e18, 1e18};
        for (int round = 0; round < 3; ++round) {
            best[0] = std::min(best[0],
                               zbench::timeRepeated([&] { service.run(w); }, seconds / 3).micros);
            best[1] =
                std::min(best[1], zbench::timeRepeated([&] { direct.run(w); }, seconds / 3).micros);
        }
        table.addRow({w.label, fixed(best[0], 1), fixed(best[1], 1), fixed(best[0] / best[1], 2)});
        onPostgres.push_back(best[0]);
    }
    table.print();

    // The same one-letter searches through the service on the SQLite file of the court.
    Database::configure(file);
    Service onFile;
    zbench::Table engines({QStringLiteral("<statement, through the service"),
                           QStringLiteral("PostgreSQL us"), QStringLiteral("SQLite us"),
                           QStringLiteral("PostgreSQL/SQLite")});
    for (size_t i = 4; i < work.size(); ++i) {
        onFile.learnColumns(work[i]);
        const double sqlite = zbench::timeRepeated([&] { onFile.run(work[i]); }, seconds).micros;
        engines.addRow({work[i].label, fixed(onPostgres[i], 1), fixed(sqlite, 1),
                        fixed(onPostgres[i] / sqlite, 2)});
    }
    std::printf("\n");
    engines.print();
    Database::close();
    return 0;
}
