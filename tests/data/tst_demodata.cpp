// The demo court: the same sizes give the same rows, the sizes asked for are the sizes written,
// and the rows keep the rules the rest of the system relies on (name copies, address 1, bond
// accounts with deposits, agencies, defaults).

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "TestDatabase.h"
#include "data/AdminSession.h"
#include "data/DemoData.h"
#include "data/Schema.h"
#include "data/SqliteEngine.h"

using namespace zanto;
using namespace zanto::test;

namespace {

const DemoSizes kSmall{400, 4000, 600, 500, 300};
// A dozen attorneys and hardly any cases or payments: every budget is tight.
const DemoSizes kTiny{12, 30, 4, 2, 5};
const DemoSizes kNoAttorneys{0, 50, 10, 20, 10};

const char* const kTables[] = {"LAWADR", "DFTATYDTA", "MASCRM", "MASCIV", "ATYDTA",    "PAYMNT",
                               "ARYSEC", "ARYTYP",    "ARYAGN", "ARYSTA", "ARYSVCTYP", "ZIPDTA"};

// Opens a new SQLite court file with the schema; empty name on failure (with the reason).
QString openCourt(const QString& path, QString* error) {
    const QString name = QStringLiteral("demo-%1").arg(path);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    if (!db.open()) {
        *error = db.lastError().text();
        return {};
    }
    if (!SqliteEngine::configure(db, error) ||
        !Schema::create(*AdminSession::onQt(db, Dialect::Sqlite), Dialect::Sqlite, error))
        return {};
    return name;
}

qint64 number(const QString& connection, const QString& statement) {
    QSqlQuery q(QSqlDatabase::database(connection));
    if (!q.exec(statement) || !q.next()) {
        qWarning("%s: %s", qPrintable(statement), qPrintable(q.lastError().text()));
        return -1;
    }
    return q.value(0).toLongLong();
}

// Every row of a table in key order, as one digest. Values are read as text without trailing
// blanks, as PostgreSQL reads a code back padded to its width.
QByteArray digest(AdminSession& court, const QString& table) {
    QList<QVariantList> rows;
    if (!court.exec(QStringLiteral("SELECT * FROM LEXLIB.%1 LIMIT 1").arg(table), {}, &rows) ||
        rows.isEmpty())
        return {};
    QStringList order;
    for (int c = 1; c <= rows.first().size(); ++c)
        order << QString::number(c);
    if (!court.exec(
            QStringLiteral("SELECT * FROM LEXLIB.%1 ORDER BY %2").arg(table, order.join(',')), {},
            &rows))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QVariantList& row : std::as_const(rows)) {
        for (const QVariant& value : row) {
            QString text = value.toString();
            while (text.endsWith(QLatin1Char(' ')))
                text.chop(1);
            hash.addData(text.toUtf8());
            hash.addData("\x1f");
        }
        hash.addData("\x1e");
    }
    return hash.result().toHex();
}

QByteArray digest(const QString& connection, const QString& table) {
    return digest(*AdminSession::onQt(QSqlDatabase::database(connection), Dialect::Sqlite), table);
}

// The secondary indexes present, by name.
QStringList indexes(const QString& connection) {
    QSqlQuery q(QSqlDatabase::database(connection));
    QStringList names;
    if (!q.exec(QStringLiteral("SELECT name FROM LEXLIB.sqlite_master WHERE type = 'index' AND "
                               "name NOT LIKE 'sqlite_autoindex%' ORDER BY name")))
        return {QStringLiteral("(failed)")};
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList schemaIndexes() {
    QStringList names;
    for (const TableDef& t : Schema::tables())
        for (const IndexDef& i : t.indexes)
            names << QString::fromLatin1(i.name);
    names.sort();
    return names;
}

}  // namespace

class DemoDataTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QMap<QString, QString> courts_;  // court name -> connection

    bool makeCourt(const QString& name, const DemoSizes& sizes) {
        QString error;
        const QString connection = openCourt(dir_.filePath(name + QStringLiteral(".db")), &error);
        if (connection.isEmpty()) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        if (!DemoData::generate(
                *AdminSession::onQt(QSqlDatabase::database(connection), Dialect::Sqlite),
                Dialect::Sqlite, sizes, &error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        courts_.insert(name, connection);
        return true;
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QVERIFY(makeCourt(QStringLiteral("small"), kSmall));
        QVERIFY(makeCourt(QStringLiteral("small again"), kSmall));
        QVERIFY(makeCourt(QStringLiteral("tiny"), kTiny));
        QVERIFY(makeCourt(QStringLiteral("no attorneys"), kNoAttorneys));
    }

    void sameSizesGiveTheSameRows_data() {
        QTest::addColumn<QString>("table");
        for (const char* t : kTables)
            QTest::newRow(t) << QString::fromLatin1(t);
    }
    void sameSizesGiveTheSameRows() {
        QFETCH(QString, table);
        const QByteArray first = digest(courts_.value(QStringLiteral("small")), table);
        QVERIFY(!first.isEmpty());
        QCOMPARE(digest(courts_.value(QStringLiteral("small again")), table), first);
    }

    // The same court on a PostgreSQL server, whose rows stream in through COPY.
    void postgresGetsTheSameRows() {
        QString why;
        if (!testServerReachable(&why)) {
            if (qEnvironmentVariable("ZANTO_TEST_PG_REQUIRED") == QLatin1String("1"))
                QFAIL(qPrintable(why));
            QSKIP(qPrintable(why));
        }
        QString error;
        QVERIFY2(TestDatabase::create(Engine::PostgreSql, &error), qPrintable(error));
        std::unique_ptr<AdminSession> server = TestDatabase::fixtureSession();
        const bool written =
            server && DemoData::generate(*server, Dialect::PostgreSql, kSmall, &error);
        QStringList differing;
        for (const char* t : kTables) {
            const QString table = QString::fromLatin1(t);
            if (!written || digest(*server, table) != digest(courts_.value("small"), table))
                differing << table;
        }
        server.reset();
        TestDatabase::drop();
        QVERIFY2(written, qPrintable(error));
        QCOMPARE(differing, QStringList());
    }

    void sizesAreHonoured_data() {
        QTest::addColumn<QString>("court");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("expected");
        const struct {
            const char* name;
            DemoSizes sizes;
        } courts[] = {{"small", kSmall}, {"tiny", kTiny}, {"no attorneys", kNoAttorneys}};
        for (const auto& c : courts) {
            const QString court = QString::fromLatin1(c.name);
            auto row = [&](const char* what, const char* statement, int expected) {
                QTest::addRow("%s: %s", c.name, what)
                    << court << QString::fromLatin1(statement) << expected;
            };
            row("registration numbers", "SELECT COUNT(DISTINCT LAWRGS) FROM LEXLIB.LAWADR",
                c.sizes.attorneys);
            row("case rows",
                "SELECT (SELECT COUNT(*) FROM LEXLIB.MASCRM) + (SELECT COUNT(*) FROM "
                "LEXLIB.MASCIV)",
                c.sizes.caseRows);
            row("appointments", "SELECT COUNT(*) FROM LEXLIB.ATYDTA", c.sizes.appointments);
            row("payments", "SELECT COUNT(*) FROM LEXLIB.PAYMNT", c.sizes.payments);
            row("zip codes", "SELECT COUNT(*) FROM LEXLIB.ZIPDTA", c.sizes.zipCodes);
        }
    }
    void sizesAreHonoured() {
        QFETCH(QString, court);
        QFETCH(QString, statement);
        QFETCH(int, expected);
        QCOMPARE(number(courts_.value(court), statement), qint64(expected));
    }

    void everyIndexIsInPlaceAfterTheLoad_data() {
        QTest::addColumn<QString>("court");
        for (const char* court : {"small", "tiny", "no attorneys"})
            QTest::newRow(court) << QString::fromLatin1(court);
    }
    void everyIndexIsInPlaceAfterTheLoad() {
        QFETCH(QString, court);
        QCOMPARE(indexes(courts_.value(court)), schemaIndexes());
    }

    // Each statement counts the rows that break one rule; none may.
    void rowsKeepTheRules_data() {
        QTest::addColumn<QString>("court");
        QTest::addColumn<QString>("statement");
        const struct {
            const char* rule;
            const char* statement;
        } rules[] = {
            {"every attorney has an address 1",
             "SELECT COUNT(DISTINCT LAWRGS) FROM LEXLIB.LAWADR A WHERE NOT EXISTS (SELECT 1 FROM "
             "LEXLIB.LAWADR B WHERE B.LAWRGS = A.LAWRGS AND B.LAWNUM = 1)"},
            {"address numbers are 1 to 3",
             "SELECT COUNT(*) FROM LEXLIB.LAWADR WHERE LAWNUM NOT BETWEEN 1 AND 3"},
            {"a case's attorney name is address 1's name or an old spelling of it",
             "SELECT COUNT(*) FROM (SELECT MASATR, MASATY FROM LEXLIB.MASCRM UNION ALL SELECT "
             "MASATR, MASATY FROM LEXLIB.MASCIV) M LEFT JOIN LEXLIB.LAWADR L ON L.LAWRGS = "
             "M.MASATR AND L.LAWNUM = 1 WHERE M.MASATR > 0 AND (L.LAWNAM IS NULL OR (M.MASATY <> "
             "L.LAWNAM AND substr(M.MASATY, 1, instr(M.MASATY, ',')) <> substr(L.LAWNAM, 1, "
             "instr(L.LAWNAM, ','))))"},
            {"a case's prosecutor name is address 1's name",
             "SELECT COUNT(*) FROM LEXLIB.MASCRM M LEFT JOIN LEXLIB.LAWADR L ON L.LAWRGS = "
             "M.MASSAR AND L.LAWNUM = 1 WHERE M.MASSAR > 0 AND (L.LAWNAM IS NULL OR M.MASSA <> "
             "L.LAWNAM)"},
            {"no name copy without a registration number",
             "SELECT (SELECT COUNT(*) FROM LEXLIB.MASCRM WHERE (MASATR = 0 AND MASATY <> '') OR "
             "(MASSAR = 0 AND MASSA <> '')) + (SELECT COUNT(*) FROM LEXLIB.MASCIV WHERE MASATR = 0 "
             "AND MASATY <> '')"},
            {"every bond account on an address has a pending deposit",
             "SELECT COUNT(*) FROM LEXLIB.LAWADR L WHERE (LAWBNDYER > 0 OR LAWBNDSEQ > 0) AND NOT "
             "EXISTS (SELECT 1 FROM LEXLIB.PAYMNT P WHERE P.PAYYER = L.LAWBNDYER AND P.PAYTYP = "
             "L.LAWBNDTYP AND P.PAYSEQ = L.LAWBNDSEQ AND P.PAYLTP = 'P ' AND P.PAYLIT = 1 AND "
             "P.PAYTRN = 'B' AND P.PAYRDT = 0)"},
            {"bond columns are all set or all empty",
             "SELECT COUNT(*) FROM LEXLIB.LAWADR WHERE NOT ((LAWBNDYER >= 2013 AND LAWBNDTYP = "
             "'NS' AND LAWBNDSEQ > 0 AND LAWBNDLTP = 'P' AND LAWBNDLIT = 1) OR (LAWBNDYER = 0 AND "
             "LAWBNDTYP = '' AND LAWBNDSEQ = 0 AND LAWBNDLTP = '' AND LAWBNDLIT = 0))"},
            {"names are LAST, FIRST in upper case",
             "SELECT COUNT(*) FROM LEXLIB.LAWADR WHERE LAWNAM NOT LIKE '%_, _%' OR LAWNAM LIKE "
             "'%,  %' OR LAWNAM <> upper(LAWNAM) OR length(LAWNAM) > 35"},
            {"streets have no commas",
             "SELECT COUNT(*) FROM LEXLIB.LAWADR WHERE LAWST1 = '' OR LAWST1 LIKE '%,%' OR LAWST2 "
             "LIKE '%,%'"},
            {"e-mail addresses are lower case and well formed",
             "SELECT COUNT(*) FROM LEXLIB.LAWADR WHERE LAWEML <> '' AND (LAWEML NOT LIKE "
             "'_%@_%._%' OR LAWEML LIKE '%@%@%' OR LAWEML LIKE '% %' OR LAWEML <> "
             "lower(LAWEML))"},
            {"text fits its column",
             "SELECT COUNT(*) FROM LEXLIB.LAWADR WHERE length(LAWFRM) > 35 OR length(LAWST1) > 30 "
             "OR length(LAWST2) > 30 OR length(LAWCTY) > 20 OR length(LAWFID) > 24 OR "
             "length(LAWUSR) > 10"},
            {"numbers are stored as numbers",
             "SELECT (SELECT COUNT(*) FROM LEXLIB.LAWADR WHERE typeof(LAWZIP) <> 'integer' OR "
             "typeof(LAWPHN) <> 'integer' OR typeof(LAWADT) <> 'integer' OR typeof(LAWFEN) <> "
             "'integer' OR typeof(LAWSSN) <> 'integer' OR typeof(LAWSRV) <> 'integer' OR "
             "typeof(LAWBNDYER) <> 'integer' OR typeof(LAWBNDSEQ) <> 'integer' OR typeof(LAWUDT) "
             "<> "
             "'integer') + (SELECT COUNT(*) FROM LEXLIB.MASCRM WHERE typeof(MASATR) <> 'integer' "
             "OR "
             "typeof(MASSAR) <> 'integer' OR typeof(MASUDT) <> 'integer') + (SELECT COUNT(*) FROM "
             "LEXLIB.PAYMNT WHERE typeof(PAYTOT) NOT IN ('integer', 'real') OR typeof(PAYRDT) <> "
             "'integer')"},
            {"an address's city, state and zip code are a zip code row",
             "SELECT COUNT(*) FROM LEXLIB.LAWADR L WHERE LAWZIP > 0 AND NOT EXISTS (SELECT 1 FROM "
             "LEXLIB.ZIPDTA Z WHERE Z.ZIPKEY = CASE WHEN L.LAWZIP > 99999 THEN L.LAWZIP / 10000 "
             "ELSE L.LAWZIP END AND Z.ZIPCTY = L.LAWCTY AND Z.ZIPSTA = L.LAWSTA)"},
            {"cases sit in the master of their case type",
             "SELECT (SELECT COUNT(*) FROM LEXLIB.MASCRM WHERE MASTYP NOT IN (SELECT TYPCTP FROM "
             "LEXLIB.ARYTYP WHERE TYPCRM = 'Y')) + (SELECT COUNT(*) FROM LEXLIB.MASCIV WHERE "
             "MASTYP "
             "= 'NS' OR MASTYP NOT IN (SELECT TYPCTP FROM LEXLIB.ARYTYP WHERE TYPCRM = 'N'))"},
            {"appointments are on cases on file",
             "SELECT COUNT(*) FROM LEXLIB.ATYDTA A WHERE NOT EXISTS (SELECT 1 FROM LEXLIB.MASCRM M "
             "WHERE M.MASYER = A.ATYYER AND M.MASTYP = A.ATYTYP AND M.MASSEQ = A.ATYSEQ AND "
             "M.MASLTP = A.ATYLTP AND M.MASLIT = A.ATYLIT) AND NOT EXISTS (SELECT 1 FROM "
             "LEXLIB.MASCIV M WHERE M.MASYER = A.ATYYER AND M.MASTYP = A.ATYTYP AND M.MASSEQ = "
             "A.ATYSEQ AND M.MASLTP = A.ATYLTP AND M.MASLIT = A.ATYLIT)"},
            {"payment numbers count 1, 2, 3 per case key",
             "SELECT COUNT(*) FROM LEXLIB.PAYMNT P WHERE P.PAYNUM > 1 AND NOT EXISTS (SELECT 1 "
             "FROM LEXLIB.PAYMNT Q WHERE Q.PAYYER = P.PAYYER AND Q.PAYTYP = P.PAYTYP AND Q.PAYSEQ "
             "= P.PAYSEQ AND Q.PAYLTP = P.PAYLTP AND Q.PAYLIT = P.PAYLIT AND Q.PAYNUM = P.PAYNUM - "
             "1)"},
            {"receipt numbers are unique",
             "SELECT COUNT(*) - COUNT(DISTINCT PAYRNO) FROM LEXLIB.PAYMNT"},
            {"defaults only for the case types the editor shows",
             "SELECT COUNT(*) FROM LEXLIB.DFTATYDTA WHERE DFTATYTYP NOT IN (SELECT TYPCTP FROM "
             "LEXLIB.ARYTYP WHERE TYPCRM = 'Y' AND TYPCTP <> 'T' AND substr(TYPCTP, 1, 1) <> 'J')"},
            // The editor's rule for the group ID: an address it loads it also saves unchanged.
            {"a group ID only beside a firm name and a tax number with both parts",
             "SELECT COUNT(*) FROM LEXLIB.LAWADR WHERE TRIM(LAWFID) <> '' AND (TRIM(LAWFRM) = '' "
             "OR LAWFEN / 10000000 = 0 OR LAWFEN % 10000000 = 0)"},
            {"per-agency defaults only for TR and OV, and only for named agencies",
             "SELECT COUNT(*) FROM LEXLIB.DFTATYDTA WHERE DFTATYAGN > 0 AND (DFTATYTYP NOT IN "
             "('TR', 'OV') OR DFTATYAGN NOT IN (SELECT AGNRRN FROM LEXLIB.ARYAGN WHERE AGNLIT > "
             "''))"},
        };
        for (const char* court : {"small", "tiny", "no attorneys"})
            for (const auto& r : rules)
                QTest::addRow("%s: %s", court, r.rule)
                    << QString::fromLatin1(court) << QString::fromLatin1(r.statement);
    }
    void rowsKeepTheRules() {
        QFETCH(QString, court);
        QFETCH(QString, statement);
        QCOMPARE(number(courts_.value(court), statement), qint64(0));
    }

    // The situations the windows must cope with are all in the demo court.
    void courtHoldsTheSituationsTheSystemMeets_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("least");
        QTest::addColumn<int>("most");
        QTest::newRow("exactly one agency row without a name")
            << "SELECT COUNT(*) FROM LEXLIB.ARYAGN WHERE AGNLIT = ''" << 1 << 1;
        QTest::newRow("a few case rows keep an old spelling of the attorney's name")
            << "SELECT COUNT(*) FROM (SELECT MASATR, MASATY FROM LEXLIB.MASCRM UNION ALL SELECT "
               "MASATR, MASATY FROM LEXLIB.MASCIV) M JOIN LEXLIB.LAWADR L ON L.LAWRGS = M.MASATR "
               "AND L.LAWNUM = 1 WHERE M.MASATY <> L.LAWNAM"
            << 1 << kSmall.caseRows / 100;
        QTest::newRow("pay-down accounts shared by several attorneys")
            << "SELECT COUNT(*) FROM (SELECT LAWBNDYER, LAWBNDSEQ FROM LEXLIB.LAWADR WHERE "
               "LAWBNDSEQ > 0 GROUP BY LAWBNDYER, LAWBNDSEQ HAVING COUNT(DISTINCT LAWRGS) > 1)"
            << 1 << kSmall.attorneys;
        QTest::newRow("attorneys with addresses 1 and 3 but no 2")
            << "SELECT COUNT(DISTINCT LAWRGS) FROM LEXLIB.LAWADR A WHERE LAWNUM = 3 AND NOT EXISTS "
               "(SELECT 1 FROM LEXLIB.LAWADR B WHERE B.LAWRGS = A.LAWRGS AND B.LAWNUM = 2)"
            << 1 << kSmall.attorneys;
        QTest::newRow("users with both rights, either right and none")
            << "SELECT COUNT(DISTINCT (SECF04 = 'Y') || (SECF50 = 'Y')) FROM LEXLIB.ARYSEC" << 4
            << 4;
        QTest::newRow("a default prosecutor who left the registry")
            << "SELECT COUNT(*) FROM LEXLIB.DFTATYDTA WHERE DFTATYRGS NOT IN (SELECT LAWRGS FROM "
               "LEXLIB.LAWADR)"
            << 1 << 1;
        QTest::newRow("public defenders with a last appointment date")
            << "SELECT COUNT(*) FROM LEXLIB.LAWADR WHERE LAWNUM = 1 AND LAWADT > 0" << 1
            << kSmall.attorneys / 4;
    }
    void courtHoldsTheSituationsTheSystemMeets() {
        QFETCH(QString, statement);
        QFETCH(int, least);
        QFETCH(int, most);
        const qint64 found = number(courts_.value(QStringLiteral("small")), statement);
        QVERIFY2(found >= least && found <= most, qPrintable(QString::number(found)));
    }

    // A run that fails part way leaves no demo rows behind.
    void failedRunWritesNothing_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("conflict");
        QTest::addColumn<QVariantList>("values");
        QTest::newRow("first table")
            << "ARYSTA"
            << "INSERT INTO LEXLIB.ARYSTA (STACOD, STADSC) VALUES (?, ?)"
            << QVariantList{QStringLiteral("IL"), QStringLiteral("ILLINOIS")};
        QTest::newRow("attorney registry")
            << "LAWADR"
            << "INSERT INTO LEXLIB.LAWADR (LAWRGS, LAWNUM, LAWNAM) VALUES (?, ?, ?)"
            << QVariantList{1001, 1, QStringLiteral("ALREADY, HERE")};
        QTest::newRow("last table")
            << "DFTATYDTA"
            << "INSERT INTO LEXLIB.DFTATYDTA (DFTATYTYP, DFTATYAGN, DFTATYRGS) VALUES (?, ?, ?)"
            << QVariantList{QStringLiteral("TR"), 0, 5};
    }
    void failedRunWritesNothing() {
        QFETCH(QString, table);
        QFETCH(QString, conflict);
        QFETCH(QVariantList, values);
        QString error;
        const QString connection =
            openCourt(dir_.filePath(QStringLiteral("conflict-%1.db").arg(table)), &error);
        QVERIFY2(!connection.isEmpty(), qPrintable(error));
        QSqlDatabase db = QSqlDatabase::database(connection);
        QSqlQuery q(db);
        QVERIFY(q.prepare(conflict));
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));

        QVERIFY(!DemoData::generate(*AdminSession::onQt(db, Dialect::Sqlite), Dialect::Sqlite,
                                    kTiny, &error));
        QVERIFY2(error.contains(table), qPrintable(error));
        for (const char* t : kTables) {
            const qint64 rows = number(
                connection,
                QStringLiteral("SELECT COUNT(*) FROM LEXLIB.%1").arg(QString::fromLatin1(t)));
            QCOMPARE(rows, qint64(QString::fromLatin1(t) == table ? 1 : 0));
        }
        QCOMPARE(indexes(connection), schemaIndexes());
    }
};

QTEST_GUILESS_MAIN(DemoDataTest)
#include "tst_demodata.moc"
