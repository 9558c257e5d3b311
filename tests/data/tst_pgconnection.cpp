// The PostgreSQL client layer on a real server (ZANTO_TEST_PG): one statement per text, statements
// kept prepared in a bounded cache, values bound as the court's statements need them, the
// engine's errors, and rows held whole. The tables are temporary ones of this connection or sit in
// a scratch schema of this program's own, dropped at the end, so tests running side by side on
// the same server never see each other's rows.

#include <libpq-fe.h>

#include <QRandomGenerator>
#include <QTest>
#include <limits>

#include "TestDatabase.h"
#include "data/ConnectionSettings.h"
#include "data/PgConnection.h"
#include "data/SqlLexer.h"

using namespace zanto;
using Failure = PreparedStatement::Failure;

namespace {

QString described(const QVariant& v) {
    if (!v.isValid())
        return QStringLiteral("NULL");
    const QString text = v.typeId() == QMetaType::QByteArray
                             ? QString::fromLatin1(v.toByteArray().toHex())
                             : v.toString();
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(v.typeName()), text);
}

// Restores an environment variable when it goes out of scope.
class EnvironmentGuard {
public:
    EnvironmentGuard(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~EnvironmentGuard() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

}  // namespace

class PgConnectionTest : public QObject {
    Q_OBJECT

    ConnectionSettings settings_;
    PgConnection db_;
    QByteArray schema_;

    // Fixture statements, run through the simple protocol (they leave nothing prepared).
    bool fixture(const QByteArray& text) {
        PGresult* r = PQexec(db_.handle(), text.constData());
        const ExecStatusType status = PQresultStatus(r);
        const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        if (!ok)
            qWarning("%s: %s", text.constData(), PQresultErrorMessage(r));
        PQclear(r);
        return ok;
    }
    QString fixtureValue(const char* text) {
        PGresult* r = PQexec(db_.handle(), text);
        QString value;
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0)
            value = QString::fromUtf8(PQgetvalue(r, 0, 0));
        PQclear(r);
        return value;
    }
    QString rowCount() { return fixtureValue("Select count(*) From zt_rows"); }

private slots:
    void initTestCase() {
        // main() has found the server (ZANTO_SERVER_TEST_MAIN).
        QString error;
        QVERIFY2(
            ConnectionSettings::parse(qEnvironmentVariable("ZANTO_TEST_PG"), &settings_, &error),
            qPrintable(error));
        QVERIFY2(db_.open(settings_, &error), qPrintable(error));
        // The rows a read-only transaction must not change live in a scratch schema of this
        // program's own (a temporary table may be written even there).
        schema_ = "zt_pgconn_" + QByteArray::number(QCoreApplication::applicationPid());
        QVERIFY(fixture("Create Schema " + schema_));
        QVERIFY(fixture("Set search_path To " + schema_));
        QVERIFY(
            fixture("Create Table zt_rows (n integer primary key, name varchar(35) not null, "
                    "code char(2))"));
        QVERIFY(
            fixture("Insert Into zt_rows Values (1234, 'Alpha', 'CR'), (1235, 'Beta', 'CV'), "
                    "(2000, 'Gamma', NULL)"));
        QVERIFY(
            fixture("Create Temporary Table zt_values (small smallint, day integer, big bigint, "
                    "amount numeric(9,2), ratio double precision, name varchar(35), code char(2), "
                    "flag boolean, data bytea)"));
    }

    void cleanup() {
        db_.setStatementCacheLimit(128);
        if (db_.isOpen() && db_.transactionStatus() != PQTRANS_IDLE)
            fixture("ROLLBACK");
    }

    void cleanupTestCase() {
        if (db_.isOpen())
            fixture("Drop Schema If Exists " + schema_ + " Cascade");
        db_.close();
    }

    // A second statement is refused by the server before any of the text runs, also where a
    // scanner that knows only '...' would take the ";" for part of a literal.
    void secondStatementIsRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "Select 1; Delete From zt_rows";
        QTest::newRow("with markers") << "Select ?; Delete From zt_rows Where n > ?";
        QTest::newRow("after a comment holding a quote") << "Select 1 /* ' */; Delete From zt_rows";
        QTest::newRow("after an escaped quote") << "Select E'\\''; Delete From zt_rows --'";
        QTest::newRow("after a dollar-quoted quote") << "Select $q$'$q$; Delete From zt_rows --'";
    }
    void secondStatementIsRefused() {
        QFETCH(QString, text);
        Failure f;
        QVERIFY(!db_.prepare(text, &f));
        QCOMPARE(f.number, 42601);
        QCOMPARE(db_.lastSqlState(), QStringLiteral("42601"));
        QCOMPARE(rowCount(), QStringLiteral("3"));
        QCOMPARE(db_.transactionStatus(), PQTRANS_IDLE);
    }

    // A statement's name on the server comes from its text alone: two connections name one text
    // alike and two texts apart, so a pooler that hands one client's server session to another
    // can never make a name stand for another statement.
    void statementNamesComeFromTheirText() {
        PgConnection other;
        QString error;
        QVERIFY2(other.open(settings_, &error), qPrintable(error));
        Failure f;
        const QString first = QStringLiteral("Select 1 As a Where ? = 1");
        const QString second = QStringLiteral("Select 2 As a Where ? = 1");
        QVERIFY(db_.prepare(first, &f) && other.prepare(first, &f) && other.prepare(second, &f));
        auto names = [](PgConnection& c) {
            PGresult* r = PQexec(c.handle(),
                                 "Select name From pg_prepared_statements Where statement Like "
                                 "'Select _ As a%' Order By statement");
            QStringList out;
            for (int i = 0; i < PQntuples(r); ++i)
                out << QString::fromLatin1(PQgetvalue(r, i, 0));
            PQclear(r);
            return out;
        };
        const QStringList mine = names(db_);
        const QStringList theirs = names(other);
        QCOMPARE(mine.size(), 1);
        QCOMPARE(theirs.size(), 2);
        QCOMPARE(theirs.first(), mine.first());
        QVERIFY(theirs.first() != theirs.last());
        other.close();
    }

    // Unnamed statements (a pooler in transaction mode) leave nothing on the server session,
    // send their values with their text, and still refuse a second statement.
    void unnamedStatementsLeaveNothingOnTheServer() {
        ConnectionSettings unnamed = settings_;
        unnamed.pgUnnamedStatements = true;
        PgConnection c;
        QString error;
        QVERIFY2(c.open(unnamed, &error), qPrintable(error));
        PQclear(PQexec(c.handle(), ("Set search_path To " + schema_).constData()));
        Failure f;
        auto select = c.prepare(QStringLiteral("Select name, n From zt_rows Where n = ?"), &f);
        QVERIFY2(select, qPrintable(f.text));
        for (const int n : {1234, 1235}) {
            QVERIFY2(select->exec({n}, &f), qPrintable(f.text));
            QCOMPARE(select->rowCount(), 1);
            QCOMPARE(select->value(0, 1), QVariant(qlonglong(n)));
        }
        QCOMPARE(select->columnNames(), (QStringList{"name", "n"}));
        QVERIFY(select->isSelect());
        auto twice = c.prepare(QStringLiteral("Select ?; Delete From zt_rows Where n > ?"), &f);
        QVERIFY(twice);
        QVERIFY(!twice->exec({1, 0}, &f));
        QCOMPARE(f.number, 42601);
        QCOMPARE(rowCount(), QStringLiteral("3"));
        QCOMPARE(c.preparesSent(), 0);
        PGresult* r = PQexec(c.handle(), "Select count(*) From pg_prepared_statements");
        QCOMPARE(QByteArray(PQgetvalue(r, 0, 0)), QByteArray("0"));
        PQclear(r);
    }

    // Statements of one text share one server statement, however often and by however many
    // objects they run.
    void statementIsPreparedOnce() {
        const QString text = QStringLiteral("Select name From zt_rows Where n = ?");
        Failure f;
        auto first = db_.prepare(text, &f);
        QVERIFY2(first, qPrintable(f.text));
        const qint64 prepares = db_.preparesSent();
        const QList<QPair<int, QString>> rows = {{1234, "Alpha"}, {1235, "Beta"}, {2000, "Gamma"}};
        for (const auto& [n, name] : rows) {
            QVERIFY2(first->exec({n}, &f), qPrintable(f.text));
            QCOMPARE(first->value(0, 0).toString(), name);
        }
        auto second = db_.prepare(text, &f);
        QVERIFY2(second, qPrintable(f.text));
        QVERIFY2(second->exec({1235}, &f), qPrintable(f.text));
        QCOMPARE(second->value(0, 0).toString(), QStringLiteral("Beta"));
        QCOMPARE(db_.preparesSent(), prepares);
    }

    // More distinct texts than the cache holds: the server keeps no more statements than the
    // cache, and a statement whose entry was evicted prepares again on its next run.
    void cacheStaysWithinItsLimit() {
        db_.setStatementCacheLimit(4);
        Failure f;
        auto kept = db_.prepare(QStringLiteral("Select name From zt_rows Where n = ?"), &f);
        QVERIFY2(kept, qPrintable(f.text));
        QVERIFY2(kept->exec({1234}, &f), qPrintable(f.text));
        for (int i = 0; i < 10; ++i) {
            const QString alias = QStringLiteral("c%1").arg(i);
            auto s = db_.prepare(
                QStringLiteral("Select n As %1 From zt_rows Where n = ?").arg(alias), &f);
            QVERIFY2(s, qPrintable(f.text));
            QVERIFY2(s->exec({1235}, &f), qPrintable(f.text));
            QCOMPARE(s->columnNames(), QStringList{alias});
            QCOMPARE(s->value(0, 0), QVariant(qlonglong(1235)));
            QVERIFY(db_.cachedStatementCount() <= 4);
        }
        QCOMPARE(fixtureValue("Select count(*) From pg_prepared_statements").toInt(),
                 db_.cachedStatementCount());

        const qint64 prepares = db_.preparesSent();
        QVERIFY2(kept->exec({2000}, &f), qPrintable(f.text));
        QCOMPARE(kept->value(0, 0).toString(), QStringLiteral("Gamma"));
        QCOMPARE(db_.preparesSent(), prepares + 1);
        QVERIFY2(kept->exec({1235}, &f), qPrintable(f.text));
        QCOMPARE(kept->value(0, 0).toString(), QStringLiteral("Beta"));
        QCOMPARE(db_.preparesSent(), prepares + 1);
    }

    // Each value reaches its marker as the statement's place for it needs, and comes back in
    // the Qt type of its column. Every row runs in a transaction that is rolled back.
    void binding_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QVariantList>("expected");
        const QString countByName =
            QStringLiteral("Select count(*) From zt_rows Where (? = '' Or name = ?)");
        QTest::newRow("whole number into smallint")
            << "Insert Into zt_values (small) Values (?) Returning small" << QVariantList{12}
            << QVariantList{qlonglong(12)};
        QTest::newRow("change date as text into integer")
            << "Insert Into zt_values (day) Values (?) Returning day"
            << QVariantList{QStringLiteral("05122024")} << QVariantList{qlonglong(5122024)};
        QTest::newRow("whole double finds an integer key")
            << "Select name From zt_rows Where n = ?" << QVariantList{1234.0}
            << QVariantList{QStringLiteral("Alpha")};
        QTest::newRow("nine-digit whole double into integer")
            << "Insert Into zt_values (day) Values (?) Returning day" << QVariantList{123456789.0}
            << QVariantList{qlonglong(123456789)};
        QTest::newRow("fractions into numeric and double precision")
            << "Insert Into zt_values (amount, ratio) Values (?, ?) Returning amount, ratio"
            << QVariantList{12.25, 2.0 / 3.0} << QVariantList{12.25, 2.0 / 3.0};
        QTest::newRow("64-bit number exactly")
            << "Insert Into zt_values (big) Values (?) Returning big"
            << QVariantList{qlonglong(9007199254740993)}
            << QVariantList{qlonglong(9007199254740993)};
        QTest::newRow("null into number, text and bytes")
            << "Insert Into zt_values (small, name, data) Values (?, ?, ?) Returning small, name, "
               "data"
            << QVariantList{QVariant(), QVariant(), QVariant()}
            << QVariantList{QVariant(), QVariant(), QVariant()};
        QTest::newRow("markers without a value are null")
            << "Insert Into zt_values (small, name) Values (?, ?) Returning small, name"
            << QVariantList{5} << QVariantList{qlonglong(5), QVariant()};
        QTest::newRow("empty text matches every row")
            << countByName << QVariantList{QString(""), QString("")} << QVariantList{qlonglong(3)};
        QTest::newRow("null text is the empty text")
            << countByName << QVariantList{QString(), QString()} << QVariantList{qlonglong(3)};
        QTest::newRow("text picks its row")
            << countByName << QVariantList{QString("Beta"), QString("Beta")}
            << QVariantList{qlonglong(1)};
        QTest::newRow("bytes round trip")
            << "Insert Into zt_values (data) Values (?) Returning data"
            << QVariantList{QByteArray("\0\x01\xff'\\x", 6)}
            << QVariantList{QByteArray("\0\x01\xff'\\x", 6)};
        QTest::newRow("booleans into boolean and smallint")
            << "Insert Into zt_values (flag, small) Values (?, ?) Returning flag, small"
            << QVariantList{true, true} << QVariantList{true, qlonglong(1)};
        QTest::newRow("text as written, codes blank-padded")
            << "Insert Into zt_values (name, code) Values (?, ?) Returning name, code"
            << QVariantList{QString("Müller "), QString("C")}
            << QVariantList{QString("Müller "), QString("C ")};
        QTest::newRow("markers inside literals, names and comments stay text")
            << "Select '?', ? As \"b?\" /* ? */, $$?$$, E'\\'?', $t$?$t$ -- ?"
            << QVariantList{QString("x")}
            << QVariantList{QString("?"), QString("x"), QString("?"), QString("'?"), QString("?")};
    }
    void binding() {
        QFETCH(QString, text);
        QFETCH(QVariantList, values);
        QFETCH(QVariantList, expected);
        Failure f;
        QVERIFY2(db_.command("BEGIN", &f), qPrintable(f.text));
        auto s = db_.prepare(text, &f);
        QVERIFY2(s, qPrintable(f.text));
        QVERIFY2(s->exec(values, &f), qPrintable(f.text));
        QCOMPARE(s->rowCount(), 1);
        QCOMPARE(s->columnNames().size(), expected.size());
        for (int c = 0; c < expected.size(); ++c) {
            const QVariant actual = s->value(0, c);
            QVERIFY2(actual.typeId() == expected.at(c).typeId() && actual == expected.at(c),
                     qPrintable(QStringLiteral("column %1: %2, expected %3")
                                    .arg(c)
                                    .arg(described(actual), described(expected.at(c)))));
        }
        QVERIFY2(db_.command("ROLLBACK", &f), qPrintable(f.text));
    }

    // Values read in place from libpq's result, by the column's type: numbers parsed as they
    // stand at their extremes, SQL NULL told from an empty text, text decoded as UTF-8.
    void valuesReadByTheirType_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("smallest smallint") << "(-32768)::smallint" << QVariant(qlonglong(-32768));
        QTest::newRow("largest integer") << "2147483647" << QVariant(qlonglong(2147483647));
        QTest::newRow("smallest bigint") << "(-9223372036854775807 - 1)::bigint"
                                         << QVariant(std::numeric_limits<qlonglong>::min());
        QTest::newRow("largest bigint")
            << "9223372036854775807::bigint" << QVariant(std::numeric_limits<qlonglong>::max());
        QTest::newRow("zero") << "0" << QVariant(qlonglong(0));
        QTest::newRow("money") << "12.25::numeric(9,2)" << QVariant(12.25);
        QTest::newRow("negative fraction") << "-0.5::float8" << QVariant(-0.5);
        QTest::newRow("a large double") << "1e300::float8" << QVariant(1e300);
        QTest::newRow("infinity") << "'Infinity'::float8"
                                  << QVariant(std::numeric_limits<double>::infinity());
        QTest::newRow("empty text") << "''::text" << QVariant(QString(QLatin1String("")));
        QTest::newRow("null text") << "NULL::text" << QVariant();
        QTest::newRow("null number") << "NULL::integer" << QVariant();
        QTest::newRow("blank-padded code") << "'P'::char(2)" << QVariant(QStringLiteral("P "));
        QTest::newRow("accented text")
            << "'M\u00fcller, J\u00f6rg'" << QVariant(QStringLiteral("M\u00fcller, J\u00f6rg"));
        QTest::newRow("long ASCII text")
            << "repeat('AB', 40)" << QVariant(QString(QStringLiteral("AB")).repeated(40));
        QTest::newRow("false") << "false" << QVariant(false);
    }
    void valuesReadByTheirType() {
        QFETCH(QString, expression);
        QFETCH(QVariant, expected);
        Failure f;
        auto s = db_.prepare(QStringLiteral("Select %1, 1").arg(expression), &f);
        QVERIFY2(s, qPrintable(f.text));
        QVERIFY2(s->exec({}, &f), qPrintable(f.text));
        QCOMPARE(s->rowCount(), 1);
        const QVariant actual = s->value(0, 0);
        QVERIFY2(
            actual.typeId() == expected.typeId() && actual == expected,
            qPrintable(
                QStringLiteral("%1, expected %2").arg(described(actual), described(expected))));
        QCOMPARE(s->value(0, 1), QVariant(qlonglong(1)));
        QVERIFY(!s->value(0, 2).isValid());
        QVERIFY(!s->value(1, 0).isValid());
    }

    // A statement run again and again with texts of every length, numbers and nothing: each run
    // sends its own values, never what is left of an earlier run's.
    void boundValuesNeverKeepAnEarlierRuns() {
        Failure f;
        auto s = db_.prepare(QStringLiteral("Select ?::text, ?::text"), &f);
        QVERIFY2(s, qPrintable(f.text));
        const QList<QPair<QVariantList, QStringList>> runs = {
            {{QStringLiteral("A LONG NAME, FIRST"), 123456789},
             {"A LONG NAME, FIRST", "123456789"}},
            {{QStringLiteral("AB"), 7}, {"AB", "7"}},
            {{QStringLiteral("\u00c4B"), -7}, {"\u00c4B", "-7"}},
            {{QString(), QVariant()}, {"", "<null>"}},
            {{QStringLiteral("CD")}, {"CD", "<null>"}},
            {{}, {"<null>", "<null>"}},
            {{true, 2.5}, {"1", "2.5"}},
        };
        for (const auto& [values, expected] : runs) {
            QVERIFY2(s->exec(values, &f), qPrintable(f.text));
            QStringList seen;
            for (int c = 0; c < 2; ++c)
                seen << (s->value(0, c).isValid() ? s->value(0, c).toString()
                                                  : QStringLiteral("<null>"));
            QCOMPARE(seen, expected);
        }
    }

    // A whole double compared with an integer column is taken as an integer, so the column's
    // index serves (bound as a double precision value, the column would be converted instead).
    void wholeDoubleKeepsTheIndex() {
        Failure f;
        QVERIFY2(db_.command("BEGIN", &f), qPrintable(f.text));
        QVERIFY2(db_.command("SET LOCAL enable_seqscan TO off", &f), qPrintable(f.text));
        auto s = db_.prepare(QStringLiteral("Explain Select name From zt_rows Where n = ?"), &f);
        QVERIFY2(s, qPrintable(f.text));
        QVERIFY2(s->exec({1234.0}, &f), qPrintable(f.text));
        QStringList plan;
        for (int r = 0; r < s->rowCount(); ++r)
            plan << s->value(r, 0).toString();
        QVERIFY2(plan.join('\n').contains(QLatin1String("Index")), qPrintable(plan.join('\n')));
        QVERIFY2(db_.command("ROLLBACK", &f), qPrintable(f.text));
    }

    // The engine's refusals: the SQLSTATE as the number when it is all digits, else -1 with the
    // SQLSTATE at the end of the text; lastSqlState() keeps it either way. Nothing is written.
    void failures_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("sqlState");
        QTest::addColumn<QString>("textPart");
        const QString insert = QStringLiteral("Insert Into zt_rows (n, name) Values (?, ?)");
        QTest::newRow("key violation")
            << insert << QVariantList{1234, QString("Again")} << false << 23505 << "23505"
            << "duplicate key";
        QTest::newRow("text longer than its column")
            << insert << QVariantList{1, QString(36, QLatin1Char('x'))} << false << 22001 << "22001"
            << "too long";
        QTest::newRow("letters where a number belongs")
            << "Select name From zt_rows Where n = ?" << QVariantList{QString("abc")} << false << -1
            << "22P02"
            << "invalid input syntax";
        QTest::newRow("unknown table")
            << "Select * From zt_missing" << QVariantList{} << false << -1 << "42P01"
            << "zt_missing";
        QTest::newRow("write in a read-only transaction")
            << "Delete From zt_rows Where n = ?" << QVariantList{1234} << true << 25006 << "25006"
            << "read-only";
    }
    void failures() {
        QFETCH(QString, text);
        QFETCH(QVariantList, values);
        QFETCH(bool, readOnly);
        QFETCH(int, number);
        QFETCH(QString, sqlState);
        QFETCH(QString, textPart);
        Failure f;
        QVERIFY2(db_.command(readOnly ? "BEGIN TRANSACTION READ ONLY" : "BEGIN", &f),
                 qPrintable(f.text));
        auto s = db_.prepare(text, &f);
        QVERIFY(!s || !s->exec(values, &f));
        QCOMPARE(f.number, number);
        QCOMPARE(db_.lastSqlState(), sqlState);
        QVERIFY2(f.text.contains(textPart), qPrintable(f.text));
        QCOMPARE(f.text.endsWith(QStringLiteral(" (SQLSTATE %1)").arg(sqlState)), number == -1);
        QCOMPARE(db_.transactionStatus(), PQTRANS_INERROR);
        QVERIFY2(db_.command("ROLLBACK", &f), qPrintable(f.text));
        QVERIFY(db_.lastSqlState().isEmpty());
        QCOMPARE(rowCount(), QStringLiteral("3"));
    }

    // Rows are held by their statement: other statements, also of the same text, run between
    // without touching them.
    void rowsOutliveLaterStatements() {
        const QString text =
            QStringLiteral("Select n, name, code From zt_rows Where n >= ? Order By n");
        Failure f;
        auto all = db_.prepare(text, &f);
        QVERIFY2(all, qPrintable(f.text));
        QVERIFY2(all->exec({0}, &f), qPrintable(f.text));
        auto last = db_.prepare(text, &f);
        QVERIFY2(last, qPrintable(f.text));
        QVERIFY2(last->exec({2000}, &f), qPrintable(f.text));
        auto touch = db_.prepare(QStringLiteral("Update zt_rows Set name = name Where n <= ?"), &f);
        QVERIFY2(touch, qPrintable(f.text));
        QVERIFY2(touch->exec({1235}, &f), qPrintable(f.text));

        QVERIFY(all->isSelect());
        QCOMPARE(all->columnNames(), (QStringList{"n", "name", "code"}));
        QCOMPARE(all->rowCount(), 3);
        QCOMPARE(all->value(0, 1), QVariant(QStringLiteral("Alpha")));
        QCOMPARE(all->value(1, 2), QVariant(QStringLiteral("CV")));
        QCOMPARE(all->value(2, 0), QVariant(qlonglong(2000)));
        QVERIFY(!all->value(2, 2).isValid());
        QVERIFY(!all->value(3, 0).isValid());
        QCOMPARE(last->rowCount(), 1);
        QCOMPARE(last->value(0, 1), QVariant(QStringLiteral("Gamma")));
        QVERIFY(!touch->isSelect());
        QCOMPARE(touch->rowsAffected(), 2);

        all->clear();
        QCOMPARE(all->rowCount(), 0);
        QVERIFY(!all->value(0, 0).isValid());
        QCOMPARE(last->rowCount(), 1);
    }

    // A table that gains a column after its statement was prepared (db init widening an older
    // court's tables): the statement runs on with the table's new shape.
    void statementFollowsItsTable() {
        QVERIFY(fixture("Create Temporary Table zt_shape (a integer)"));
        QVERIFY(fixture("Insert Into zt_shape Values (1)"));
        Failure f;
        auto s = db_.prepare(QStringLiteral("Select * From zt_shape"), &f);
        QVERIFY2(s, qPrintable(f.text));
        QVERIFY2(s->exec({}, &f), qPrintable(f.text));
        QCOMPARE(s->columnNames(), QStringList{"a"});
        QVERIFY(fixture("Alter Table zt_shape Add Column b integer Default 7"));
        QVERIFY2(s->exec({}, &f), qPrintable(f.text));
        QCOMPARE(s->columnNames(), (QStringList{"a", "b"}));
        QCOMPARE(s->value(0, 1), QVariant(qlonglong(7)));
        QVERIFY(fixture("Drop Table zt_shape"));
    }

    // A connection the server ended says so; statements of a connection that was closed or is
    // gone fail instead of touching it.
    void lostAndClosedConnections() {
        auto other = std::make_unique<PgConnection>();
        QString error;
        QVERIFY2(other->open(settings_, &error), qPrintable(error));
        Failure f;
        auto s = other->prepare(QStringLiteral("Select 1"), &f);
        QVERIFY2(s, qPrintable(f.text));
        auto end = db_.prepare(QStringLiteral("Select pg_terminate_backend(?, 10000)"), &f);
        QVERIFY2(end, qPrintable(f.text));
        QVERIFY2(end->exec({PQbackendPID(other->handle())}, &f), qPrintable(f.text));
        QCOMPARE(end->value(0, 0), QVariant(true));

        QVERIFY(!s->exec({}, &f));
        QVERIFY2(f.text.contains(QLatin1String("connection to the court database was lost")),
                 qPrintable(f.text));
        QCOMPARE(f.number, kConnectionLostNumber);
        QVERIFY(PgConnection::isLost(f));
        QVERIFY(!other->isOpen());
        QVERIFY(!other->prepare(QStringLiteral("Select 2"), &f));
        QVERIFY2(f.text.contains(QLatin1String("lost")), qPrintable(f.text));

        other->close();
        QVERIFY(!s->exec({}, &f));
        QVERIFY2(f.text.contains(QLatin1String("closed")), qPrintable(f.text));
        other.reset();
        QVERIFY(!s->exec({}, &f));
        QVERIFY2(f.text.contains(QLatin1String("closed")), qPrintable(f.text));
    }

    // A connection that cannot be made says why, and never names the password libpq was given.
    void failedOpen_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::newRow("no server in the folder") << "/nonexistent/zanto-pg"
                                                 << ""
                                                 << "";
        QTest::newRow("unknown database") << ""
                                          << "zanto_no_such_database"
                                          << "";
        QTest::newRow("unknown user") << ""
                                      << ""
                                      << "zanto_no_such_user";
    }
    void failedOpen() {
        QFETCH(QString, host);
        QFETCH(QString, database);
        QFETCH(QString, user);
        const QByteArray secret = "Zanto-Secret-71";
        EnvironmentGuard password("PGPASSWORD", secret);
        ConnectionSettings s = settings_;
        if (!host.isEmpty())
            s.pgHost = host;
        if (!database.isEmpty())
            s.pgDatabase = database;
        if (!user.isEmpty())
            s.pgUser = user;
        PgConnection c;
        QString error;
        QVERIFY(!c.open(s, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY2(!error.contains(QString::fromLatin1(secret)), qPrintable(error));
        QVERIFY(!c.isOpen());
        QVERIFY(!c.handle());
        Failure f;
        QVERIFY(!c.prepare(QStringLiteral("Select 1"), &f));
        QVERIFY(!f.text.isEmpty());
    }

    // Generated texts of statements built from every literal and comment form PostgreSQL has:
    // the lexer counts as many statements as the server runs (the simple protocol runs each
    // one of a text and answers each).
    void lexerCountsStatementsAsTheServer() {
        const char* const items[] = {
            "1",        "'plain'", "'a;b'",   "'it''s'",     "E'\\''",    "E'a\\\\'",
            "E'\\';'",  "$$;$$",   "$$'$$",   "$t$;'$t$",    "$t$$$;$t$", "U&'d\\0061t'",
            "B'101'",   "X'1F'",   "\"x;y\"", "1 -- ; ' \n", "1 /* ; */", "1 /* /* ; */ ' */",
            "'a'\n'b'", "-1",
        };
        const int kinds = int(std::size(items));
        QRandomGenerator random(20241224);
        for (int n = 0; n < 2000; ++n) {
            const int statements = 1 + random.bounded(3);
            QByteArray text;
            for (int st = 0; st < statements; ++st) {
                if (st > 0)
                    text += random.bounded(2) ? ";" : " ; \n";
                text += "Select ";
                const int columns = 1 + random.bounded(3);
                for (int c = 0; c < columns; ++c) {
                    if (c > 0)
                        text += ", ";
                    QByteArray item = items[random.bounded(kinds)];
                    // A quoted name stands as a column alias, not as a value.
                    if (item.startsWith('"'))
                        item = "1 As " + item;
                    text += item;
                }
            }
            if (random.bounded(4) == 0)
                text += ";";
            PQsendQuery(db_.handle(), text.constData());
            int answered = 0;
            bool failed = false;
            while (PGresult* r = PQgetResult(db_.handle())) {
                failed = failed || PQresultStatus(r) == PGRES_FATAL_ERROR;
                ++answered;
                PQclear(r);
            }
            QVERIFY2(!failed, text.constData());
            QVERIFY2(
                SqlLexer::statementCount(QString::fromUtf8(text), Dialect::PostgreSql) == answered,
                text.constData());
        }
    }
};

ZANTO_SERVER_TEST_MAIN(PgConnectionTest)
#include "tst_pgconnection.moc"
