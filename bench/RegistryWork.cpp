/*
 * Builds a fixed set of registry statements as Work items and times each three ways: through
 * clsAS400Query, through the raw C interface with Qt values, and through the raw interface with
 * plain C values. pickSubject chooses the attorney whose data fills the parameters, and
 * registryWork turns that subject into labelled steps and fields. ServiceSide and the two RawSide
 * classes run the same Work and return a Tally, which compare uses to check that they did equal
 * work before it times them in turns. Raw sides cache prepared statements by the address of a
 * Step, so a Work's steps must stay in place, unchanged, while a raw side is in use.
 */
#include "RegistryWork.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QVector>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

#include "BenchSupport.h"
#include "core/defaultpros/DefaultProsecutorStatements.h"
#include "core/editor/AddressLoadStatements.h"
#include "core/editor/AttorneySaveStatements.h"
#include "core/format/Formatting.h"
#include "core/hub/HubStatements.h"
#include "core/lookup/AttorneyLookupStatements.h"
#include "core/lookup/LookupEngine.h"
#include "core/lookup/LookupStatement.h"
#include "core/renumber/RegisApply.h"
#include "core/renumber/RegisPreview.h"
#include "data/Database.h"
#include "data/DatabaseTransaction.h"
#include "data/PgConnection.h"
#include "data/SqlTranslator.h"
#include "data/SqliteEngine.h"
#include "data/clsAS400Query.h"
#include "ui/controls/LookupControl.h"

namespace zbench {

using namespace zanto;

namespace {

// User name written into the rows that the insert and the registration change touch.
const char kBenchUser[] = "BENCH";

// These three shorthands pair a column name with the way its value is read, so the field lists
// below stay readable as tables.
Field text(const char* name) {
    return {QLatin1String(name), Take::Text};
}
Field whole(const char* name) {
    return {QLatin1String(name), Take::Whole};
}
Field real(const char* name) {
    return {QLatin1String(name), Take::Real};
}

// What the attorney editor reads of the address it shows (frmEdit::LoadRecord), in its order.
std::vector<Field> editorFields() {
    // LAWFRM and LAWEML appear twice on purpose: the list mirrors individual reads, not distinct
    // columns. Dropping the repeats would leave 24 reads, while the label in registryWork promises
    // 26.
    return {whole("LAWRGS"),    text("LAWNAM"),    text("LAWFRM"),     text("LAWST1"),
            text("LAWST2"),     text("LAWCTY"),    text("LAWSTA"),     whole("LAWZIP"),
            real("LAWPHN"),     real("LAWCEL"),    real("LAWFAX"),     text("LAWEML"),
            whole("LAWSRV"),    text("LAWFID"),    whole("LAWSSN"),    whole("LAWFEN"),
            whole("LAWADT"),    whole("LAWUDT"),   text("LAWUSR"),     text("LAWACT"),
            whole("LAWBNDYER"), text("LAWBNDTYP"), whole("LAWBNDSEQ"), text("LAWFRM"),
            text("LAWEML"),     whole("LAWNUM")};
}

// What the hub's grid reads of each row of a search (frmHub::LoadResults).
std::vector<Field> hubFields() {
    // Each of these is read for every row found, so an entry added here multiplies by the row
    // count in the timings.
    return {text("LAWEML"),  whole("LAWRGS"), whole("LAWNUM"), text("LAWNAM"),
            text("LAWST1"),  text("LAWST2"),  text("LAWCTY"),  text("LAWSTA"),
            whole("LAWZIP"), whole("LAWPHN"), whole("LAWFAX"), whole("LAWADT")};
}

// Builds a lookup from the same record source and row limit as the lookup control, so the measured
// text is the one LookupEngine produces. The typed letters reach the statement only through the
// values that bind fills in.
Work lookupWork(const QString& label, const QString& typed) {
    const QString source = AttorneyLookupStatements::ByNameSource();
    const LookupStatement statement = LookupStatement::fromRecordSource(source);
    Work w;
    w.label = label;
    QVariantList values;
    statement.bind(typed, &values);
    w.steps = {{LookupEngine::limitedText(statement, LookupControl::LookupRowLimit), values}};
    // Take::Variant on the first field is what the run methods test to decide that rows are kept
    // as lists of QVariant, so a lookup must not mix in other kinds at the front.
    for (const QString& name : LookupStatement::selectNames(source))
        w.fields.push_back({name, Take::Variant});
    // Column positions are looked up once per run and cells are then fetched by index, instead of
    // by name for each value.
    w.byPlace = true;
    // Caps the rows read on each side, whatever number the statement yields.
    w.readRows = LookupControl::LookupRowLimit;
    return w;
}

// Unlike a lookup, no readRows is set here, and the cells are read one by one without building row
// lists.
Work hubWork(const QString& label, const HubStatement& search) {
    Work w;
    w.label = label;
    w.steps = {{search.Statement, search.Parameters}};
    w.fields = hubFields();
    w.byPlace = true;
    return w;
}

// The registration change's apply for the subject's records, as frmEditRegis saves them: every
// group of the preview moved to the other attorney on the window's object, and the default
// prosecutor entries on clsDefaultProsecutors' own.
Work applyWork(const Subject& s) {
    Work w;
    w.label = QStringLiteral("registration change apply (rolled back)");
    w.inTransaction = true;
    const QString today = QDate::currentDate().toString(QStringLiteral("MMddyyyy"));
    // Preview rows arrive one per record type; the map gathers those that share a registration and
    // name into one RenumberRow. Its key order also fixes the order of the steps, so repeated
    // builds give the same sequence.
    std::map<QString, RenumberRow> groups;
    clsAS400Query preview;
    for (preview.Execute(PreviewStatement(), {s.regis, s.regis, s.regis, s.regis}); !preview.EOF();
         preview.MoveNext()) {
        const QVariant regis = preview.FieldValue(QStringLiteral("MASATR"));
        const QString name = preview.FieldValue(QStringLiteral("MASATY")).toString();
        const QString type = preview.FieldValue(QStringLiteral("RCDTYP")).toString();
        RenumberRow& row = groups[GroupKey(regis, name)];
        // Joins the codes with commas: a first row of type A leaves "A", a second of type B makes
        // it "A,B". RecordTypeCodes takes the joined text apart again below.
        row.RecordTypes += (row.RecordTypes.isEmpty() ? QString() : QStringLiteral(",")) + type;
        row.OldRegis = regis.toInt();
        row.OldName = name;
        row.NewRegis = s.otherRegis;
        row.NewName = QStringLiteral("BENCHMARK, MOVED");
    }
    for (const auto& [key, row] : groups) {
        // A code for which UpdateFor gives no statement adds no step, so a group can have fewer
        // updates than record types.
        for (const QString& code : RecordTypeCodes(row.RecordTypes))
            if (const auto update = UpdateFor(code, row, QLatin1String(kBenchUser), today))
                w.steps.push_back({update->Statement, update->Params, 0});
        // The last member of a step is the role of the query object that runs it: 0 for the record
        // updates, 1 for the default prosecutor entries. ServiceSide keeps one object per role;
        // the raw sides ignore it.
        w.steps.push_back(
            {DefaultProsecutorStatements::RenumberAttorney(), {row.NewRegis, row.OldRegis}, 1});
    }
    return w;
}

// Counts the value and adds something derived from its content to weight, so each read has to
// produce a real value and two sides that read different data end with different sums. Text adds
// its length in UTF-16 units, numbers add themselves, and a real is cut to its whole part, so
// 12.75 adds 12.
void take(const QVariant& v, Take how, Tally* t) {
    ++t->values;
    switch (how) {
        case Take::Text:
            t->weight += v.toString().size();
            break;
        case Take::Whole:
            t->weight += v.toLongLong();
            break;
        case Take::Real:
            t->weight += static_cast<qint64>(v.toDouble());
            break;
        case Take::Variant:
            // The kind is decided value by value: a string adds its length and anything else its
            // whole number. An invalid QVariant, which stands for NULL, adds 0 but still counts as
            // a value read.
            t->weight += v.typeId() == QMetaType::QString ? v.toString().size() : v.toLongLong();
            break;
    }
}

// The statement as PostgreSQL takes it: "?" numbered $1, $2, ... outside the literals.
QByteArray numberedForPostgres(const QString& translated) {
    // Walks the text once and flips quoted at each apostrophe. "A=? And B='?' And C=?" becomes
    // "A=$1 And B='?' And C=$2". A doubled apostrophe inside a literal flips twice and so leaves
    // the state as it was.
    QString out;
    int n = 0;
    bool quoted = false;
    for (QChar c : translated) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (c == QLatin1Char('?') && !quoted)
            out += QStringLiteral("$%1").arg(++n);
        else
            out += c;
    }
    return out.toUtf8();
}

// A value bound by the raw side, as a C program has it.
struct CValue {
    bool isText = false;
    qint64 number = 0;
    QString text;
    QByteArray utf8;
};

// Splits parameters into text and whole numbers before timing starts. Text is kept both as QString
// and as ready UTF-8, so the run with Qt values can pay for the conversion each time while the
// plain run uses the finished bytes. A value that is not a QString is bound as a 64-bit integer,
// so fractional parameters do not fit here.
std::vector<CValue> cValuesOf(const QVariantList& values) {
    std::vector<CValue> out;
    for (const QVariant& v : values) {
        CValue c;
        c.isText = v.typeId() == QMetaType::QString;
        if (c.isText) {
            c.text = v.toString();
            c.utf8 = c.text.toUtf8();
        } else {
            c.number = v.toLongLong();
        }
        out.push_back(c);
    }
    return out;
}

// Ignores case because PostgreSQL reports unquoted column names in lower case while the fields are
// written in upper case. The first match wins, and -1 means that no column has the name.
int placeOf(const QString& field, const QStringList& columns) {
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// --- SQLite's C interface --------------------------------------------------------------------

class RawSqlite final : public RawSide {
public:
    // The order matters: SQLite will not fully close a connection that still has unfinalized
    // statements, and Qt wants no QSqlDatabase copy in use when the name is removed. The temporary
    // that closes the connection is gone before removeDatabase runs.
    ~RawSqlite() override {
        for (Prepared& p : prepared_)
            sqlite3_finalize(p.stmt);
        prepared_.clear();
        if (QSqlDatabase::contains(kName)) {
            QSqlDatabase::database(kName, false).close();
            QSqlDatabase::removeDatabase(kName);
        }
    }

    // Opened by Qt's driver with the flags and busy timeout the service's connection has, and
    // set up by the program's own SqliteEngine::configure; then used through its handle alone.
    bool open(const ConnectionSettings& s, QString* error) {
        // Qt keeps the connection registered under kName, so it stays open after this local copy
        // goes out of scope, and the handle taken from it remains usable until the destructor
        // removes it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(s.sqlitePath);
        db.setConnectOptions(
            QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(Database::busyTimeout()));
        if (!db.open()) {
            *error = db.lastError().text();
            return false;
        }
        if (!SqliteEngine::configure(db, error))
            return false;
        db_ = SqliteEngine::handle(db);
        return db_ != nullptr;
    }

    QString describe() const override {
        return QStringLiteral("SQLite %1 C interface").arg(QLatin1String(sqlite3_libversion()));
    }

    Tally run(const Work& work, bool qtValues) override {
        Tally t;
        // IMMEDIATE takes the write lock at the start rather than at the first change, so waiting
        // for another writer happens here and not in the middle of the steps.
        if (work.inTransaction)
            sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const Step& step : work.steps) {
            Prepared& p = prepare(step, work);
            bind(p, qtValues);
            if (work.fields.empty()) {
                // A statement without fields is a change: one sqlite3_step carries it out
                // completely, and SQLITE_DONE is the expected answer. A failure is printed and the
                // remaining steps still run.
                if (sqlite3_step(p.stmt) != SQLITE_DONE)
                    std::fprintf(stderr, "bench: %s\n", sqlite3_errmsg(db_));
                t.affected += sqlite3_changes(db_);
            } else {
                read(p, work, qtValues, &t);
            }
            // Brings the statement back to its start so that it can be bound and stepped again;
            // without it the next bind would be refused. It also ends the statement's read before
            // the rollback below.
            sqlite3_reset(p.stmt);
        }
        // Undoes the changes, so each repetition meets the same rows and inserts can be repeated
        // without meeting their own earlier copies.
        if (work.inTransaction)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return t;
    }

private:
    static constexpr const char* kName = "zbench_raw";

    struct Prepared {
        sqlite3_stmt* stmt = nullptr;
        // Result column of each field, in the order of work.fields; places[f] and fields[f] belong
        // together.
        std::vector<int> places;
        std::vector<CValue> values;
        // UTF-8 made on the current run, one slot per parameter. It lives here because SQLite is
        // told not to copy bound text.
        std::vector<QByteArray> converted;
    };

    // Compiles a step on its first run and afterwards returns the cached entry, so later runs
    // measure only binding, stepping and reading. The key is the step's address, not its text: a
    // copied Work is prepared afresh, and a step edited in place would keep its old statement and
    // values.
    Prepared& prepare(const Step& step, const Work& work) {
        auto found = prepared_.find(&step);
        if (found != prepared_.end())
            return *found;
        Prepared p;
        const QByteArray sql = SqlTranslator::translate(step.text, Dialect::Sqlite).toUtf8();
        if (sqlite3_prepare_v2(db_, sql.constData(), -1, &p.stmt, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "bench: %s\n  %s\n", sqlite3_errmsg(db_), sql.constData());
        QStringList columns;
        // Columns are known as soon as the statement is compiled, so names are matched to
        // positions once here and not on each run.
        for (int c = 0; c < sqlite3_column_count(p.stmt); ++c)
            columns << QString::fromUtf8(sqlite3_column_name(p.stmt, c));
        for (const Field& f : work.fields)
            p.places.push_back(placeOf(f.name, columns));
        p.values = cValuesOf(step.values);
        p.converted.resize(p.values.size());
        return *prepared_.insert(&step, p);
    }

    void bind(Prepared& p, bool qtValues) {
        for (size_t i = 0; i < p.values.size(); ++i) {
            const CValue& v = p.values[i];
            // SQLite numbers parameters from 1, the values vector from 0.
            const int marker = static_cast<int>(i) + 1;
            if (!v.isText) {
                sqlite3_bind_int64(p.stmt, marker, v.number);
                continue;
            }
            // The program's text is a QString: it is made UTF-8 on every run.
            const QByteArray& utf8 = qtValues ? (p.converted[i] = v.text.toUtf8()) : v.utf8;
            // SQLITE_STATIC makes SQLite keep the pointer without copying, so the bytes must stay
            // alive and unchanged while the statement runs. Both sources meet this, since they
            // belong to the cached Prepared and not to this function.
            sqlite3_bind_text(p.stmt, marker, utf8.constData(), static_cast<int>(utf8.size()),
                              SQLITE_STATIC);
        }
    }

    // SQLite types each value, not each column, so the type is asked for every cell. NULL and
    // blobs give an invalid QVariant.
    static QVariant variantOf(sqlite3_stmt* st, int c) {
        switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                return QVariant(static_cast<qlonglong>(sqlite3_column_int64(st, c)));
            case SQLITE_FLOAT:
                return QVariant(sqlite3_column_double(st, c));
            case SQLITE_TEXT:
                return QVariant(
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                      sqlite3_column_bytes(st, c)));
            default:
                return {};
        }
    }

    // Steps through the result in one of two ways: lookups with Qt values build a list of QVariant
    // per row and keep it, everything else adds cells straight to the tally.
    void read(Prepared& p, const Work& work, bool qtValues, Tally* t) {
        QVector<QVariantList> rows;
        const bool list = !work.fields.empty() && work.fields.front().take == Take::Variant;
        for (int row = 0; sqlite3_step(p.stmt) == SQLITE_ROW; ++row) {
            // Rows past the limit are still stepped, so the statement runs to its end, but none of
            // their columns are fetched or counted.
            if (work.readRows >= 0 && row >= work.readRows)
                continue;
            if (list && qtValues) {
                QVariantList cells;
                cells.reserve(static_cast<qsizetype>(p.places.size()));
                for (int c : p.places) {
                    cells << variantOf(p.stmt, c);
                    take(cells.back(), Take::Variant, t);
                }
                // The lists are held until the whole result is read, so the cost of storing them
                // is part of the time, as on the service side.
                rows.append(cells);
                continue;
            }
            for (size_t f = 0; f < p.places.size(); ++f) {
                const int c = p.places[f];
                ++t->values;
                Take how = work.fields[f].take;
                // The type has to be asked before any column value is fetched, because a fetch may
                // convert the cell and leave its type undefined. NULL falls under Whole and adds
                // 0.
                if (how == Take::Variant)
                    how = sqlite3_column_type(p.stmt, c) == SQLITE_TEXT ? Take::Text : Take::Whole;
                switch (how) {
                    case Take::Text:
                        if (qtValues)
                            t->weight +=
                                QString::fromUtf8(
                                    reinterpret_cast<const char*>(sqlite3_column_text(p.stmt, c)),
                                    sqlite3_column_bytes(p.stmt, c))
                                    .size();
                        else if (sqlite3_column_text(p.stmt, c))
                            t->weight += sqlite3_column_bytes(p.stmt, c);
                        break;
                    case Take::Whole:
                    case Take::Variant:
                        t->weight += sqlite3_column_int64(p.stmt, c);
                        break;
                    case Take::Real:
                        t->weight += static_cast<qint64>(sqlite3_column_double(p.stmt, c));
                        break;
                }
            }
        }
    }

    // Borrowed from Qt's connection, which closes it; never closed directly.
    sqlite3* db_ = nullptr;
    QHash<const Step*, Prepared> prepared_;
};

// --- libpq ----------------------------------------------------------------------------------

class RawPostgres final : public RawSide {
public:
    // Nothing to release statement by statement: prepared statements belong to the session and end
    // with it when connection_ goes.
    ~RawPostgres() override = default;

    // Opened by the program's own PgConnection (the same parameters as the service's), then used
    // through its handle alone.
    bool open(const ConnectionSettings& s, QString* error) {
        if (!connection_.open(s, error))
            return false;
        conn_ = connection_.handle();
        return true;
    }

    QString describe() const override { return QStringLiteral("libpq %1").arg(PQlibVersion()); }

    Tally run(const Work& work, bool qtValues) override {
        Tally t;
        if (work.inTransaction)
            PQclear(PQexec(conn_, "BEGIN"));
        for (const Step& step : work.steps) {
            Prepared& p = prepare(step, work);
            bind(p, qtValues);
            // The null lengths and formats mean that all parameters are zero-terminated text, and
            // the final 0 asks for results as text too. The reading code relies on this when it
            // parses numbers from characters.
            PGresult* r =
                PQexecPrepared(conn_, p.name.constData(), static_cast<int>(p.pointers.size()),
                               p.pointers.data(), nullptr, nullptr, 0);
            const ExecStatusType status = PQresultStatus(r);
            if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
                std::fprintf(stderr, "bench: %s", PQresultErrorMessage(r));
            // PQcmdTuples gives the number of changed rows as text, and an empty string for
            // commands that have none, which atoi turns into 0.
            if (work.fields.empty())
                t.affected += std::atoi(PQcmdTuples(r));
            else
                read(r, p, work, qtValues, &t);
            // Each result is owned by the caller, and the values read from it point into its
            // memory, so it is freed only after read has finished.
            PQclear(r);
        }
        if (work.inTransaction)
            PQclear(PQexec(conn_, "ROLLBACK"));
        return t;
    }

private:
    struct Prepared {
        QByteArray name;
        std::vector<int> places;
        std::vector<CValue> values;
        std::vector<std::string> texts;
        // What libpq receives: one pointer per parameter, into either texts or the UTF-8 of
        // values.
        std::vector<const char*> pointers;
    };

    // Prepares a step once on the server and caches it by the step's address, like the SQLite
    // side.
    Prepared& prepare(const Step& step, const Work& work) {
        auto found = prepared_.find(&step);
        if (found != prepared_.end())
            return *found;
        Prepared p;
        // Entries are never removed, so the current size gives each statement a name not yet used:
        // zb_raw_0, zb_raw_1 and so on.
        p.name = "zb_raw_" + QByteArray::number(prepared_.size());
        const QByteArray sql =
            numberedForPostgres(SqlTranslator::translate(step.text, Dialect::PostgreSql));
        // Passing no parameter types leaves the server to infer them from the statement, which
        // suits numbers that are sent as text.
        PGresult* r = PQprepare(conn_, p.name.constData(), sql.constData(), 0, nullptr);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            std::fprintf(stderr, "bench: %s  %s\n", PQresultErrorMessage(r), sql.constData());
        PQclear(r);
        QStringList columns;
        // Describing the statement gives its column names without executing it, so the places are
        // ready before the first run.
        PGresult* d = PQdescribePrepared(conn_, p.name.constData());
        for (int c = 0; c < PQnfields(d); ++c)
            columns << QString::fromUtf8(PQfname(d, c));
        PQclear(d);
        for (const Field& f : work.fields)
            p.places.push_back(placeOf(f.name, columns));
        p.values = cValuesOf(step.values);
        p.texts.resize(p.values.size());
        p.pointers.resize(p.values.size());
        // The pointers are still unset at this point. bind fills them on the stored copy before
        // each execution, so none refers to the local p.
        return *prepared_.insert(&step, p);
    }

    // Every value as text, as libpq's text format takes it.
    void bind(Prepared& p, bool qtValues) {
        for (size_t i = 0; i < p.values.size(); ++i) {
            const CValue& v = p.values[i];
            if (!v.isText) {
                // The longest 64-bit number, -9223372036854775808, has 20 characters, so 24 are
                // enough and to_chars cannot run out of room.
                char digits[24];
                char* end = std::to_chars(digits, digits + sizeof digits, v.number).ptr;
                p.texts[i].assign(digits, end);
                p.pointers[i] = p.texts[i].c_str();
            } else if (qtValues) {
                // The conversion is local, so its bytes are copied into texts, which outlives this
                // call and is what the pointer refers to during execution.
                const QByteArray utf8 = v.text.toUtf8();
                p.texts[i].assign(utf8.constData(), static_cast<size_t>(utf8.size()));
                p.pointers[i] = p.texts[i].c_str();
            } else {
                p.pointers[i] = v.utf8.constData();
            }
        }
    }

    // Reads the leading whole number and stops at the first other character, so "12.50" gives 12.
    // Empty text, which is also what libpq returns for NULL, gives 0.
    static qint64 wholeOf(const char* text) {
        qint64 n = 0;
        std::from_chars(text, text + std::strlen(text), n);
        return n;
    }

    // Names the types that are numbers or booleans; whatever is not listed, dates included, is
    // handled as text.
    static bool isText(Oid type) {
        // int2, int4, int8, oid, float4, float8, numeric, bool
        return type != 21 && type != 23 && type != 20 && type != 26 && type != 700 && type != 701 &&
               type != 1700 && type != 16;
    }

    static QVariant variantOf(const PGresult* r, int row, int c, Oid type) {
        const char* v = PQgetvalue(r, row, c);
        // libpq returns empty text for both NULL and an empty string, so the null check is needed
        // only when the first character is the terminator. That saves a call for each filled cell
        // and still tells the two apart.
        if (!*v && PQgetisnull(r, row, c))
            return {};
        if (isText(type))
            return QVariant(QString::fromUtf8(v, PQgetlength(r, row, c)));
        if (type == 700 || type == 701 || type == 1700) {
            double d = 0;
            std::from_chars(v, v + std::strlen(v), d);
            return QVariant(d);
        }
        return QVariant(static_cast<qlonglong>(wholeOf(v)));
    }

    // The whole result is already in the client's memory here, so readRows limits only how many
    // rows are converted, not how many were sent. Fields must not be empty; run calls this only
    // when there are some.
    void read(const PGresult* r, const Prepared& p, const Work& work, bool qtValues, Tally* t) {
        const int rows = PQntuples(r);
        const int readRows = work.readRows >= 0 ? std::min(rows, work.readRows) : rows;
        // Types belong to columns in PostgreSQL, so they are fetched once per result. types is
        // indexed by field, like places, and not by column number.
        std::vector<Oid> types;
        for (int c : p.places)
            types.push_back(PQftype(r, c));
        QVector<QVariantList> list;
        const bool cells = work.fields.front().take == Take::Variant;
        for (int row = 0; row < readRows; ++row) {
            if (cells && qtValues) {
                QVariantList values;
                values.reserve(static_cast<qsizetype>(p.places.size()));
                for (size_t f = 0; f < p.places.size(); ++f) {
                    values << variantOf(r, row, p.places[f], types[f]);
                    take(values.back(), Take::Variant, t);
                }
                list.append(values);
                continue;
            }
            for (size_t f = 0; f < p.places.size(); ++f) {
                const int c = p.places[f];
                const char* v = PQgetvalue(r, row, c);
                ++t->values;
                Take how = work.fields[f].take;
                if (how == Take::Variant)
                    how = isText(types[f]) ? Take::Text : Take::Whole;
                switch (how) {
                    case Take::Text:
                        // With Qt values the weight is in UTF-16 units, otherwise in UTF-8 bytes,
                        // which is why compare leaves the plain side's weight out of its check.
                        t->weight += qtValues ? QString::fromUtf8(v, PQgetlength(r, row, c)).size()
                                              : PQgetlength(r, row, c);
                        break;
                    case Take::Whole:
                    case Take::Variant:
                        t->weight += wholeOf(v);
                        break;
                    case Take::Real: {
                        double d = 0;
                        std::from_chars(v, v + std::strlen(v), d);
                        t->weight += static_cast<qint64>(d);
                        break;
                    }
                }
            }
        }
    }

    // Owns the session; conn_ is only its handle and is valid as long as this object stays open.
    PgConnection connection_;
    PGconn* conn_ = nullptr;
    QHash<const Step*, Prepared> prepared_;
};

}  // namespace

// Picks the attorney with the most criminal cases, so the per-attorney statements have plenty of
// rows to work on, then reads one of their cases, their name and a second registration to move
// records to. Succeeds only when a name and another registration were found.
bool pickSubject(Subject* s, QString* error) {
    clsAS400Query q;
    // The second sort key settles ties: if registrations 5 and 9 both have 120 cases, 5 is taken,
    // so repeated runs on the same court use the same subject.
    q.Execute(
        QStringLiteral("Select MASATR, Count(*) As RCDCNT From LEXLIB.MASCRM Where MASATR > 0 "
                       "Group By MASATR Order By 2 Desc, 1 Fetch First 1 Rows Only"));
    if (q.EOF()) {
        *error = q.lastErrorText().isEmpty() ? QStringLiteral("the court has no criminal cases")
                                             : q.lastErrorText();
        return false;
    }
    s->regis = q.FieldValue(QStringLiteral("MASATR")).toInt();
    q.Execute(QStringLiteral("Select MASYER, MASTYP, MASSEQ From LEXLIB.MASCRM Where MASATR=? "
                             "Order By 1, 2, 3 Fetch First 1 Rows Only"),
              {s->regis});
    s->year = static_cast<qint16>(q.FieldValue(QStringLiteral("MASYER")).toInt());
    s->caseType = q.FieldValue(QStringLiteral("MASTYP")).toString();
    s->sequence = q.FieldValue(QStringLiteral("MASSEQ")).toInt();
    q.Execute(AddressLoadStatements::Address(), {s->regis, qint16(1)});
    s->name = q.FieldValue(QStringLiteral("LAWNAM")).toString();
    // Min without a match still returns one row, holding NULL. toInt makes that 0, which the final
    // test rejects.
    q.Execute(QStringLiteral("Select Min(LAWRGS) As LAWRGS From LEXLIB.LAWADR Where LAWRGS<>?"),
              {s->regis});
    s->otherRegis = q.FieldValue(QStringLiteral("LAWRGS")).toInt();
    return !s->name.isEmpty() && s->otherRegis > 0;
}

// The order here is the order of the returned items. Parameters come from s, so pickSubject has to
// succeed first; each Work is copied into the list and owns its statements and values.
std::vector<Work> registryWork(const Subject& s) {
    std::vector<Work> all;

    Work address;
    address.label = QStringLiteral("point select LAWADR (the editor's 26 reads)");
    address.steps = {{AddressLoadStatements::Address(), {s.regis, qint16(1)}}};
    address.fields = editorFields();
    all.push_back(address);

    // The default prosecutor editor's save: new defaults of the benchmark's own case type.
    Work insert;
    insert.label = QStringLiteral("insert DFTATYDTA (20 in a transaction, rolled back)");
    insert.inTransaction = true;
    const qint32 today = DateToNumber(QDate::currentDate(), QString(), QStringLiteral("MMddyyyy"));
    // One step per agency number from 1 to 20, all with the same text. The raw sides therefore
    // prepare it 20 times, once per step, during the untimed runs.
    for (qint32 agency = 1; agency <= 20; ++agency)
        insert.steps.push_back(
            {DefaultProsecutorStatements::InsertDefault(),
             {s.regis, qint32(1), today, QLatin1String(kBenchUser), QStringLiteral("zz"), agency}});
    all.push_back(insert);

    all.push_back(
        lookupWork(QStringLiteral("name lookup, 1 letter (a page of 100)"), s.name.left(1)));
    all.push_back(lookupWork(QStringLiteral("name lookup, 3 letters"), s.name.left(3)));
    all.push_back(hubWork(QStringLiteral("hub name search \"M\" (every row)"),
                          HubStatements::Name(QStringLiteral("M"))));
    all.push_back(hubWork(QStringLiteral("hub case search (3 branches)"),
                          HubStatements::Case(s.year, s.caseType, s.sequence, QString(), 0)));

    // The editor's save after a name change: the three copies, on the window's one object.
    Work cascade;
    cascade.label = QStringLiteral("name cascade, one object (rolled back)");
    cascade.inTransaction = true;
    // All three statements take the same parameters in the same order: registration, new name,
    // registration. No role is given, so they share one query object.
    for (const QString& statement : {AttorneySaveStatements::RenameCivilAttorneyOfRecord(),
                                     AttorneySaveStatements::RenameCriminalAttorneyOfRecord(),
                                     AttorneySaveStatements::RenameProsecutor()})
        cascade.steps.push_back(
            {statement, {s.regis, QStringLiteral("BENCHMARK, RENAMED"), s.regis}});
    all.push_back(cascade);

    Work preview;
    preview.label = QStringLiteral("registration change preview");
    preview.steps = {{PreviewStatement(), {s.regis, s.regis, s.regis, s.regis}}};
    // Without byPlace the service side fetches these by name for each row.
    preview.fields = {text("RCDTYP"), whole("MASATR"), text("MASATY"), whole("RCDCNT")};
    all.push_back(preview);

    all.push_back(applyWork(s));
    return all;
}

// Query objects kept between runs, one per role, so that a repetition reuses the object instead of
// creating it within the measured time. places is kept for the same reason: clearing it retains
// its memory.
struct ServiceSide::Objects {
    std::map<int, std::unique_ptr<clsAS400Query>> byRole;
    std::vector<int> places;

    clsAS400Query& of(int role) {
        // The map's operator[] adds an empty pointer for a new role, and the object is then made
        // on first use.
        auto& q = byRole[role];
        if (!q) {
            q = std::make_unique<clsAS400Query>();
            q->setPrepared(true);
        }
        return *q;
    }
};

ServiceSide::ServiceSide() : objects_(std::make_unique<Objects>()) {}
ServiceSide::~ServiceSide() = default;

// Runs each step on the object of its role and reads the result in the way the Work asks for: only
// the changed-row count, by name, or by position.
Tally ServiceSide::run(const Work& work) {
    Tally t;
    std::unique_ptr<DatabaseTransaction> transaction;
    // Nothing here commits. The works marked as rolled back count on the transaction ending
    // uncommitted when this pointer is destroyed at return, so that cost is part of the timed run.
    if (work.inTransaction)
        transaction = std::make_unique<DatabaseTransaction>();
    for (const Step& step : work.steps) {
        clsAS400Query& q = objects_->of(step.object);
        const qint32 affected = q.Execute(step.text, step.values);
        if (q.lastErrorNumber() != 0)
            std::fprintf(stderr, "bench: %s\n", qPrintable(q.lastErrorText()));
        if (work.fields.empty()) {
            t.affected += affected;
            continue;
        }
        if (!work.byPlace) {
            for (; !q.EOF(); q.MoveNext())
                for (const Field& f : work.fields)
                    take(q.FieldValue(f.name), f.take, &t);
            continue;
        }
        std::vector<int>& places = objects_->places;
        places.clear();
        // The positions hold for the current statement only, so they are looked up again after
        // each Execute.
        for (const Field& f : work.fields)
            places.push_back(q.fieldIndex(f.name));
        const bool cells = work.fields.front().take == Take::Variant;
        QVector<QVariantList> rows;
        // Stops at the limit without moving through the remaining rows; a negative readRows means
        // no limit.
        for (int row = 0; !q.EOF() && (work.readRows < 0 || row < work.readRows);
             ++row, q.MoveNext()) {
            if (cells) {
                // The lookup's list keeps each row's values (LookupEngine::run).
                QVariantList values;
                values.reserve(static_cast<qsizetype>(places.size()));
                for (int place : places) {
                    values << q.fieldAt(place);
                    take(values.back(), Take::Variant, &t);
                }
                rows.append(values);
                continue;
            }
            for (size_t f = 0; f < places.size(); ++f)
                take(q.fieldAt(places[f]), work.fields[f].take, &t);
        }
        // Ends a result that may have been left before its last row, before the object is used
        // again.
        q.CloseQuery();
    }
    return t;
}

// Chooses the class by backend and opens it. On failure the half-opened object is destroyed here
// and the caller gets a null pointer, with the reason in error.
std::unique_ptr<RawSide> RawSide::open(const ConnectionSettings& settings, QString* error) {
    if (settings.backend == ConnectionSettings::Backend::Sqlite) {
        auto raw = std::make_unique<RawSqlite>();
        if (!raw->open(settings, error))
            return nullptr;
        return raw;
    }
    auto raw = std::make_unique<RawPostgres>();
    if (!raw->open(settings, error))
        return nullptr;
    return raw;
}

// Checks first that the sides agree, then times them in alternating blocks. rounds must be at
// least 1, since it divides the time and decides how many samples the medians have.
Comparison compare(const Work& work, ServiceSide& service, RawSide& raw, double seconds,
                   int rounds) {
    Comparison c;
    c.label = work.label;
    Tally withQt, bare;
    // These untimed runs create the query objects, prepare the statements and warm the caches.
    // Only the tallies of the last one are kept for the check.
    for (int i = 0; i < 3; ++i) {
        c.tally = service.run(work);
        withQt = raw.run(work, true);
        bare = raw.run(work, false);
    }
    // The Qt sides must match in full. The plain side is compared without weight, because it
    // measures text in bytes and the others in UTF-16 units.
    c.sameWork =
        c.tally == withQt && c.tally.values == bare.values && c.tally.affected == bare.affected;
    const std::function<void()> sides[3] = {
        [&] { service.run(work); }, [&] { raw.run(work, true); }, [&] { raw.run(work, false); }};
    // Shares the total time among all blocks: 6 seconds over 10 rounds gives 30 blocks of 0.2
    // seconds each.
    const double block = seconds / (3.0 * rounds);
    std::vector<double> times[3];
    for (int round = 0; round < rounds; ++round)
        for (int turn = 0; turn < 3; ++turn) {
            // Rotates who goes first: round 0 runs sides 0, 1, 2, round 1 runs 1, 2, 0 and round 2
            // runs 2, 0, 1. No side keeps the same position, and each gets exactly one block per
            // round, so times[side][round] lines up across sides.
            const int side = (round + turn) % 3;
            times[side].push_back(timeBlock(sides[side], block));
        }
    // Ratios are taken within a round, between blocks that ran close together, so a machine that
    // slows down over the run affects both halves alike. A service block of 110 us against a raw
    // one of 100 us gives 1.10.
    for (int round = 0; round < rounds; ++round) {
        c.toRawQt.push_back(times[0][static_cast<size_t>(round)] /
                            times[1][static_cast<size_t>(round)]);
        c.toRaw.push_back(times[0][static_cast<size_t>(round)] /
                          times[2][static_cast<size_t>(round)]);
    }
    // The medians are taken over each side separately, so dividing two of them need not give the
    // median of the ratios.
    c.serviceMicros = median(times[0]);
    c.rawQtMicros = median(times[1]);
    c.rawMicros = median(times[2]);
    return c;
}

void printComparisons(const QString& title, const std::vector<Comparison>& comparisons) {
    std::printf("%s\n\n", qPrintable(title));
    Table table({QStringLiteral("<statement"), QStringLiteral("values read"),
                 QStringLiteral("service us"), QStringLiteral("raw+Qt us"),
                 QStringLiteral("raw us"), QStringLiteral("<service/raw+Qt (min-max)"),
                 QStringLiteral("<service/raw (min-max)")});
    // A work that read values shows their number, while one that only changed rows shows how many.
    // A mismatch between the sides is marked in the label but its timings are still printed.
    for (const Comparison& c : comparisons)
        table.addRow({c.label + (c.sameWork ? QString() : QStringLiteral(" [sides differ!]")),
                      c.tally.values > 0
                          ? grouped(c.tally.values)
                          : QStringLiteral("%1 rows changed").arg(grouped(c.tally.affected)),
                      fixed(c.serviceMicros, 1), fixed(c.rawQtMicros, 1), fixed(c.rawMicros, 1),
                      spreadCell(c.toRawQt), spreadCell(c.toRaw)});
    table.print();
}

}  // namespace zbench
