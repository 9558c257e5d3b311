// The court tables as the engines keep them: every column with its default, codes compared
// blank-padded, LIKE case-sensitive, stable agency record numbers, the name view, and indexes
// that let every attorney statement find its rows without reading a whole table.

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTest>

#include "TestDatabase.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "data/SqlTranslator.h"
#include "data/clsAS400Query.h"

using namespace zanto;
using namespace zanto::test;

namespace {

// A literal for a test value, for engines whose EXPLAIN cannot take bound values.
QString literal(const QVariant& v) {
    if (v.typeId() == QMetaType::QString)
        return QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
               QLatin1Char('\'');
    return v.toString();
}

QString inlineValues(QString statement, const QVariantList& values) {
    int at = 0;
    for (const QVariant& v : values) {
        at = static_cast<int>(statement.indexOf(QLatin1Char('?'), at));
        const QString text = literal(v);
        statement.replace(at, 1, text);
        at += static_cast<int>(text.size());
    }
    return statement;
}

// The plan lines of a statement on the current engine.
QStringList plan(const QString& db2Statement, const QVariantList& values) {
    const QString statement = SqlTranslator::translate(db2Statement, Database::dialect());
    QSqlDatabase db = Database::connection();
    QStringList lines;
    QSqlQuery q(db);
    if (Database::dialect() == Dialect::Sqlite) {
        q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + statement);
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        if (!q.exec())
            return {QStringLiteral("error: ") + q.lastError().text()};
        while (q.next())
            lines << q.value(3).toString();
    } else {
        // Small test tables make a sequential scan cheapest; forbid it to see what indexes
        // the planner has.
        QSqlQuery(db).exec(QStringLiteral("SET enable_seqscan = off"));
        if (!q.exec(QStringLiteral("EXPLAIN ") + inlineValues(statement, values)))
            lines << QStringLiteral("error: ") + q.lastError().text();
        while (q.next())
            lines << q.value(0).toString();
        QSqlQuery(db).exec(QStringLiteral("SET enable_seqscan = on"));
    }
    return lines;
}

}  // namespace

class SchemaTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(TestDatabase::clear()); }

    void everyColumnExists() {
        for (const TableDef& t : Schema::tables()) {
            QStringList columns;
            for (const ColumnDef& c : t.columns)
                columns << QString::fromLatin1(c.name);
            QSqlQuery q(Database::connection());
            QVERIFY2(q.exec(QStringLiteral("SELECT %1 FROM LEXLIB.%2 WHERE 1=0")
                                .arg(columns.join(QLatin1Char(',')), QLatin1String(t.name))),
                     qPrintable(q.lastError().text()));
        }
        QStringList view;
        for (const char* c : {"LAWRGS", "LAWNUM", "LAWNAM", "LAWACT", "LAWST1", "LAWST2", "LAWCTY",
                              "LAWSTA", "LAWZIP"})
            view << QString::fromLatin1(c);
        QSqlQuery q(Database::connection());
        QVERIFY2(q.exec(QStringLiteral("SELECT %1 FROM LEXLIB.LAWIDX WHERE 1=0")
                            .arg(view.join(QLatin1Char(',')))),
                 qPrintable(q.lastError().text()));
    }

    void creatingAgainKeepsTheData() {
        QVERIFY(TestDatabase::exec(
            QStringLiteral("INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM) VALUES (5,1)")));
        QString error;
        QVERIFY2(Schema::create(Database::connection(), Database::dialect(), &error),
                 qPrintable(error));
        QCOMPARE(TestDatabase::rows(QStringLiteral("SELECT LAWRGS FROM LEXLIB.LAWADR")),
                 QStringList{"5"});
    }

    void columnsLeftOutGetEmptyTextOrZero() {
        for (const TableDef& t : Schema::tables()) {
            QStringList given;
            QVariantList values;
            for (const ColumnDef& c : t.columns) {
                if (c.kind == ColumnKind::RecordNumber)
                    continue;
                // Write one column only; every other one takes its default.
                given << QString::fromLatin1(c.name);
                values << (c.kind == ColumnKind::Text || c.kind == ColumnKind::Code
                               ? QVariant(QStringLiteral("X"))
                               : QVariant(1));
                break;
            }
            QVERIFY(TestDatabase::exec(QStringLiteral("INSERT INTO LEXLIB.%1 (%2) VALUES (?)")
                                           .arg(QLatin1String(t.name), given.first()),
                                       values));
            clsAS400Query q;
            q.Execute(QStringLiteral("Select * From LEXLIB.%1").arg(QLatin1String(t.name)));
            QVERIFY(!q.EOF());
            for (const ColumnDef& c : t.columns) {
                const QString name = QString::fromLatin1(c.name);
                if (name == given.first() || c.kind == ColumnKind::RecordNumber)
                    continue;
                const QVariant v = q.FieldValue(name);
                QVERIFY2(!v.isNull(), qPrintable(QLatin1String(t.name) + QLatin1Char('.') + name));
                if (c.kind == ColumnKind::Text || c.kind == ColumnKind::Code)
                    QCOMPARE(v.toString().trimmed(), QString());
                else
                    QCOMPARE(v.toDouble(), 0.0);
            }
        }
    }

    void textReadsBackExactly() {
        const QString name = QStringLiteral("O'NEIL, ANNE  ");  // trailing blanks kept
        clsAS400Query q;
        q.Execute(QStringLiteral("Insert Into LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM) Values "
                                 "(?,?,?)"),
                  {7, 1, name});
        q.Execute(QStringLiteral("Select LAWNAM From LEXLIB.LAWADR Where LAWRGS=?"), {7});
        QCOMPARE(q.FieldValue(QStringLiteral("LAWNAM")).toString(), name);
    }

    void codesCompareBlankPadded_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<bool>("matches");
        QTest::newRow("stored T-blank is excluded by <> 'T'")
            << "T "
            << "TYPCTP<>'T'" << QVariantList{} << false;
        QTest::newRow("stored T-blank equals 'T'") << "T "
                                                   << "TYPCTP='T'" << QVariantList{} << true;
        QTest::newRow("stored T equals 'T ' bound") << "T"
                                                    << "TYPCTP=?" << QVariantList{"T "} << true;
        QTest::newRow("stored TR differs from 'T'") << "TR"
                                                    << "TYPCTP<>'T'" << QVariantList{} << true;
        QTest::newRow("codes keep their case") << "TR"
                                               << "TYPCTP='tr'" << QVariantList{} << false;
    }

    void codesCompareBlankPadded() {
        QFETCH(QString, stored);
        QFETCH(QString, condition);
        QFETCH(QVariantList, values);
        QFETCH(bool, matches);
        QVERIFY(TestDatabase::exec(
            QStringLiteral("INSERT INTO LEXLIB.ARYTYP (TYPCTP,TYPDSC) VALUES (?, 'X')"), {stored}));
        clsAS400Query q;
        q.Execute(QStringLiteral("Select * From LEXLIB.ARYTYP Where ") + condition, values);
        QCOMPARE(!q.EOF(), matches);
    }

    void likeIsCaseSensitive_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("upper-case prefix") << "SMI%" << QStringList{"SMITH, JOHN"};
        QTest::newRow("lower-case prefix") << "smi%" << QStringList{"smith, lower"};
        QTest::newRow("no match") << "Smi%" << QStringList{};
        QTest::newRow("underscore is one character") << "SMITH_ JOHN" << QStringList{"SMITH, JOHN"};
    }

    void likeIsCaseSensitive() {
        QFETCH(QString, pattern);
        QFETCH(QStringList, found);
        QVERIFY(TestDatabase::exec(QStringLiteral(
            "INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM) VALUES (1,1,'SMITH, JOHN'),"
            "(2,1,'smith, lower'),(3,2,'SMITH, OTHER ADDRESS')")));
        clsAS400Query q;
        QStringList names;
        for (q.Execute(QStringLiteral("Select LAWNAM From LEXLIB.LAWIDX Where LAWNAM Like ? And "
                                      "LAWNUM = 1 Order By LAWNAM,LAWRGS"),
                       {pattern});
             !q.EOF(); q.MoveNext())
            names << q.FieldValue(QStringLiteral("LAWNAM")).toString();
        QCOMPARE(names, found);
    }

    // What one engine stores the other stores too: each column at its limit and one past it,
    // written through the service as the windows write.
    void valuesAtTheirLimitsAlikeOnEveryEngine_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("stored");
        const QString name35 = QString(35, QLatin1Char('N'));
        const QString email100 = QString(88, QLatin1Char('e')) + QStringLiteral("@example.com");
        const QString user32 = QString(32, QLatin1Char('U'));
        auto both = [](const char* what, const char* table, const char* column, QVariant at,
                       QVariant past) {
            QTest::newRow(qPrintable(QStringLiteral("%1 at its limit").arg(what)))
                << table << column << at << true;
            QTest::newRow(qPrintable(QStringLiteral("%1 one past it").arg(what)))
                << table << column << past << false;
        };
        both("name", "LAWADR", "LAWNAM", name35, name35 + QLatin1Char('N'));
        both("e-mail address", "LAWADR", "LAWEML", email100, QLatin1Char('e') + email100);
        both("attorney's user", "LAWADR", "LAWUSR", user32, user32 + QLatin1Char('U'));
        both("case row's user", "MASCRM", "MASUSR", user32, user32 + QLatin1Char('U'));
        both("default prosecutor's user", "DFTATYDTA", "DFTATYUSR", user32,
             user32 + QLatin1Char('U'));
        both("state code", "LAWADR", "LAWSTA", "IL", "ILL");
        both("address number", "LAWADR", "LAWNUM", 32767, 32768);
        both("registration number", "LAWADR", "LAWRGS", 2147483647LL, 2147483648LL);
        both("amount", "PAYMNT", "PAYTOT", 9999999.99, 10000000.0);
        QTest::newRow("name with trailing blanks past the limit")
            << "LAWADR"
            << "LAWNAM" << QVariant(name35 + QStringLiteral("   ")) << true;
        QTest::newRow("text in a number column") << "LAWADR"
                                                 << "LAWZIP" << QVariant("ABC") << false;
    }
    void valuesAtTheirLimitsAlikeOnEveryEngine() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(bool, stored);
        clsAS400Query q;
        QList<qint32> errors;
        connect(&q, &clsAS400Query::Error, this, [&errors](qint32& n, QString&) { errors << n; });
        const qint32 rows = q.Execute(
            QStringLiteral("Insert Into LEXLIB.%1 (%2) Values (?)").arg(table, column), {value});
        QCOMPARE(rows, stored ? 1 : 0);
        QCOMPARE(errors.isEmpty(), stored);
        QCOMPARE(TestDatabase::rows(QStringLiteral("SELECT COUNT(*) FROM LEXLIB.%1").arg(table)),
                 QStringList{stored ? QStringLiteral("1") : QStringLiteral("0")});
    }

    // A court database made before the limits existed: db init copies an SQLite file's tables
    // into ones with the checks, keeping every row, the view and the indexes, and widens a
    // server's user columns.
    void initBringsAnOlderFileUpToTheLimits() {
        QSqlDatabase db = Database::connection();
        if (currentEngine() != Engine::Sqlite) {
            // A server set up before: 10-character user columns, widened in place.
            QSqlQuery narrow(db);
            QVERIFY2(narrow.exec(QStringLiteral(
                         "ALTER TABLE LEXLIB.MASCRM ALTER COLUMN MASUSR TYPE VARCHAR(10)")),
                     qPrintable(narrow.lastError().text()));
            QString error;
            QVERIFY2(Schema::create(db, Dialect::PostgreSql, &error), qPrintable(error));
            QVERIFY(TestDatabase::exec(
                QStringLiteral("INSERT INTO LEXLIB.MASCRM (MASSEQ,MASUSR) VALUES (1,?)"),
                {QString(32, QLatin1Char('U'))}));
            return;
        }
        QVERIFY(TestDatabase::exec(QStringLiteral("DROP VIEW LEXLIB.LAWIDX")));
        QVERIFY(TestDatabase::exec(QStringLiteral("DROP TABLE LEXLIB.LAWADR")));
        // Today's table without its checks.
        QString older;
        for (const QString& statement : Schema::createStatements(Dialect::Sqlite))
            if (statement.startsWith(QLatin1String("CREATE TABLE IF NOT EXISTS LEXLIB.LAWADR ")))
                older = statement;
        for (qsizetype at; (at = older.indexOf(QLatin1String(" CHECK ("))) >= 0;) {
            qsizetype end = at + 8;
            for (int depth = 1; depth > 0; ++end)
                depth += older.at(end) == QLatin1Char('(')   ? 1
                         : older.at(end) == QLatin1Char(')') ? -1
                                                             : 0;
            older.remove(at, end - at);
        }
        QVERIFY(!older.isEmpty());
        QVERIFY(TestDatabase::exec(older));
        QVERIFY(TestDatabase::exec(
            QStringLiteral("INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM,LAWUSR) VALUES "
                           "(7,1,'OLD, ROW','U')")));
        QString error;
        QVERIFY2(Schema::create(db, Dialect::Sqlite, &error), qPrintable(error));
        QCOMPARE(TestDatabase::rows(
                     QStringLiteral("SELECT A.LAWRGS, A.LAWNAM, A.LAWUSR FROM LEXLIB.LAWADR A "
                                    "JOIN LEXLIB.LAWIDX I ON I.LAWRGS = A.LAWRGS")),
                 QStringList{QStringLiteral("7|OLD, ROW|U")});
        QVERIFY(!TestDatabase::exec(QStringLiteral("UPDATE LEXLIB.LAWADR SET LAWNAM=?"),
                                    {QString(36, QLatin1Char('N'))}));
        QVERIFY(!TestDatabase::rows(QStringLiteral("SELECT name FROM sqlite_schema WHERE "
                                                   "name='LAWADR_NAM'"))
                     .isEmpty());
    }

    void agencyRecordNumbersStayPut() {
        QVERIFY(TestDatabase::exec(
            QStringLiteral("INSERT INTO LEXLIB.ARYAGN (AGNLIT) VALUES ('A'),('B'),('C')")));
        QVERIFY(TestDatabase::exec(QStringLiteral("DELETE FROM LEXLIB.ARYAGN WHERE AGNLIT='B'")));
        QVERIFY(
            TestDatabase::exec(QStringLiteral("INSERT INTO LEXLIB.ARYAGN (AGNLIT) VALUES ('D')")));
        if (currentEngine() == Engine::Sqlite)
            QVERIFY(TestDatabase::exec(QStringLiteral("VACUUM")));
        clsAS400Query q;
        QStringList agencies;
        for (q.Execute(
                 QStringLiteral("Select RRN(LEXLIB.ARYAGN) As AGNCOD,AGNLIT From "
                                "LEXLIB.ARYAGN Where Trim(AGNLIT)>'' Order By RRN(LEXLIB.ARYAGN)"));
             !q.EOF(); q.MoveNext())
            agencies << q.FieldValue(QStringLiteral("AGNCOD")).toString() + QLatin1Char('=') +
                            q.FieldValue(QStringLiteral("AGNLIT")).toString();
        QCOMPARE(agencies, (QStringList{"1=A", "3=C", "4=D"}));
    }

    void attorneyStatementsUseIndexes_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QVariantList>("values");
        const QVariantList one{1001};
        const QVariantList caseKey{2023, "CF", 100, "", "", 0, 0};
        QTest::newRow("registration number change preview")
            << QStringLiteral(
                   "Select 'MASCRMATY' As RCDTYP, MASATR, MASATY, Count (*) As RCDCNT From "
                   "LEXLIB.MASCRM Where MASATR=? Group By MASATR, MASATY Union Select 'MASCIVATY' "
                   "As RCDTYP, MASATR, MASATY, Count (*) As RCDCNT From LEXLIB.MASCIV Where "
                   "MASATR=? Group By MASATR, MASATY Union Select 'MASCRMSA' As RCDTYP, MASSAR As "
                   "MASATR, MASSA As MASATY, Count (*) As RCDCNT From LEXLIB.MASCRM Where "
                   "MASSAR=? Group By MASSAR, MASSA Union Select 'ATYDTA' As RCDTYP, ATYRGS As "
                   "MASATR, LAWNAM As MASATY, Count (*) As RCDCNT From LEXLIB.ATYDTA Join "
                   "LEXLIB.LAWADR On LAWRGS=ATYRGS And LAWNUM=1 Where ATYRGS=? Group By ATYRGS, "
                   "LAWNAM")
            << QVariantList{1001, 1001, 1001, 1001};
        QTest::newRow("address use count")
            << QStringLiteral(
                   "Select Count(*) As RCDCNT From LEXLIB.MASCRM Where MASATR=? Or "
                   "MASSAR=? Union Select Count(*) As RCDCNT From LEXLIB.MASCIV Where "
                   "MASATR=? Union Select Count(*) As RCDCNT From LEXLIB.ATYDTA Where "
                   "ATYRGS=? ")
            << QVariantList{1001, 1001, 1001, 1001};
        const QVariantList cascade{1001, "NEW, NAME", "CLERK", "12222026", 1001, "OLD, NAME"};
        QTest::newRow("name cascade, criminal attorney of record")
            << QStringLiteral(
                   "Update LEXLIB.MASCRM Set MASATR=?,MASATY=?,MASUSR=?,MASUDT=? Where "
                   "MASATR=? And MASATY=?")
            << cascade;
        QTest::newRow("name cascade, civil attorney of record")
            << QStringLiteral(
                   "Update LEXLIB.MASCIV Set MASATR=?,MASATY=?,MASUSR=?,MASUDT=? Where "
                   "MASATR=? And MASATY=?")
            << cascade;
        QTest::newRow("name cascade, prosecutor")
            << QStringLiteral(
                   "Update LEXLIB.MASCRM Set MASSAR=?,MASSA=?,MASUSR=?,MASUDT=? Where "
                   "MASSAR=? And MASSA=?")
            << cascade;
        QTest::newRow("number change of appointments")
            << QStringLiteral("Update LEXLIB.ATYDTA Set ATYRGS=? Where ATYRGS=?")
            << QVariantList{2002, 1001};
        QTest::newRow("number change of default prosecutors")
            << QStringLiteral("Update LEXLIB.DFTATYDTA Set DFTATYRGS=? Where DFTATYRGS=?")
            << QVariantList{2002, 1001};
        QVariantList threeBranches = caseKey + caseKey + caseKey;
        QTest::newRow("case search")
            << QStringLiteral(
                   "Select LAW.* From LEXLIB.MASCRM Join LEXLIB.LAWADR As LAW On LAWRGS=MASATR "
                   "And LAWNUM=1 Where MASYER=? And MASTYP=? And MASSEQ=? And (?='' Or MASLTP=?) "
                   "And (?=0 Or MASLIT=?) And MASATR > 0 Union Select LAW.* From LEXLIB.MASCRM "
                   "Join LEXLIB.LAWADR As LAW On LAWRGS=MASSAR And LAWNUM=1 Where MASYER=? And "
                   "MASTYP=? And MASSEQ=? And (?='' Or MASLTP=?) And (?=0 Or MASLIT=?) And "
                   "MASSAR > 0 Union Select LAW.* From LEXLIB.ATYDTA Join LEXLIB.LAWADR As LAW "
                   "On LAWRGS=ATYRGS And LAWNUM=1 Where ATYYER=? And ATYTYP=? And ATYSEQ=? And "
                   "(?='' Or ATYLTP=?) And (?=0 Or ATYLIT=?) Order By LAWNAM,LAWRGS,LAWNUM")
            << threeBranches;
        QTest::newRow("name lookup")
            << QStringLiteral(
                   "Select LAWRGS,LAWNAM,LAWACT,LAWST1,LAWST2,LAWCTY,LAWSTA,LAWZIP "
                   "From LEXLIB.LAWIDX Where LAWNAM Like ?  And LAWNUM = 1 Order By "
                   "LAWNAM,LAWRGS")
            << QVariantList{"SMI%"};
        QTest::newRow("bond account holders")
            << QStringLiteral(
                   "Select IfNull (Count (*) , 0) As RCDCNT From (Select Distinct "
                   "LAWRGS From LEXLIB.LAWADR Where LAWBNDYER=? And LAWBNDTYP=? And "
                   "LAWBNDSEQ=? And LAWBNDLTP=? And LAWBNDLIT=?) As LAWBND")
            << QVariantList{2024, "NS", 5, "P", 1};
        QTest::newRow("latest deposit")
            << QStringLiteral(
                   "Select PAYNAM,PAYPDT,PAYTOT,PAYRNO From LEXLIB.PAYMNT As P1 Where PAYYER=? And "
                   "PAYTYP=? And PAYSEQ=? And PAYLTP=? And PAYLIT=? And PAYTRN='B' And PAYRDT=0 "
                   "And Not Exists(Select * From LEXLIB.PAYMNT As P2 Where P2.PAYYER=P1.PAYYER "
                   "And P2.PAYTYP=P1.PAYTYP And P2.PAYSEQ=P1.PAYSEQ And P2.PAYLTP=P1.PAYLTP And "
                   "P2.PAYLIT=P1.PAYLIT And P2.PAYTRN=P1.PAYTRN And P2.PAYNUM>P1.PAYNUM)")
            << QVariantList{2024, "NS", 5, "P ", 1};
        QTest::newRow("payor lookup")
            << QStringLiteral(
                   "Select PAYNAM From LEXLIB.PAYMNT Where PAYNAM Like ? And "
                   "PAYTYP='NS' And PAYLTP='P ' And PAYLIT=1 And PAYTRN='B' And "
                   "PAYRDT=0")
            << QVariantList{"SMI%"};
    }

    void attorneyStatementsUseIndexes() {
        QFETCH(QString, statement);
        QFETCH(QVariantList, values);
        const QStringList lines = plan(statement, values);
        const QString joined = lines.join(QLatin1Char('\n'));
        QVERIFY2(!lines.isEmpty() && !joined.startsWith(QLatin1String("error")),
                 qPrintable(joined));
        // A full read of a table shows as "SCAN <table>" on SQLite and "Seq Scan" on PostgreSQL.
        static const QRegularExpression fullScan(
            QStringLiteral("^\\s*SCAN (MASCRM|MASCIV|ATYDTA|LAWADR|PAYMNT|DFTATYDTA|LAW|P1|P2|L|D)"
                           "\\b|Seq Scan"),
            QRegularExpression::MultilineOption);
        QVERIFY2(!fullScan.match(joined).hasMatch(), qPrintable(joined));
    }
};

ZANTO_DATABASE_TEST_MAIN(SchemaTest)
#include "tst_schema.moc"
