// The court tables as the engines keep them: every column with its default, codes compared
// blank-padded, LIKE case-sensitive, stable agency record numbers, the name view, and indexes
// that let every attorney statement find its rows without reading a whole table.

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include "OlderSchema.h"
#include "TestDatabase.h"
#include "core/defaultpros/DefaultProsecutorStatements.h"
#include "core/editor/AddressDeletionStatements.h"
#include "core/editor/AttorneySaveStatements.h"
#include "core/editor/PayDownStatements.h"
#include "core/hub/HubStatements.h"
#include "core/lookup/AttorneyLookupStatements.h"
#include "core/lookup/LookupStatement.h"
#include "core/renumber/RegisApply.h"
#include "core/renumber/RegisPreview.h"
#include "data/AdminSession.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "data/SqlTranslator.h"
#include "data/clsAS400Query.h"

using namespace zanto;
using namespace zanto::test;

namespace {

// A literal for a test value, for engines whose EXPLAIN cannot take bound values.
QString literal(const QVariant& v) {
    // A single quote inside the text is doubled, so O'NEIL becomes 'O''NEIL' and the literal does
    // not end early.
    if (v.typeId() == QMetaType::QString)
        return QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
               QLatin1Char('\'');
    // Other values go in unquoted as Qt prints them, so the number 1001 becomes 1001.
    return v.toString();
}

// The statement with each "?" marker outside a quoted literal replaced by the next value.
QString inlineValues(const QString& statement, const QVariantList& values) {
    // Values are taken strictly in order: "A=? And B='?'" with the one value 5 becomes "A=5 And
    // B='?'".
    QString result;
    bool quoted = false;
    qsizetype next = 0;
    for (const QChar c : statement) {
        // A doubled quote inside a literal flips the flag twice, so the scan is still inside the
        // literal after it.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        // A marker left over once the values run out is copied through unchanged.
        if (c == QLatin1Char('?') && !quoted && next < values.size())
            result += literal(values.at(next++));
        else
            result += c;
    }
    return result;
}

// The plan lines of a statement on the current engine.
QStringList plan(const QString& db2Statement, const QVariantList& values) {
    // Translation comes first, so the plan is that of the text the current engine would run, not
    // of the DB2 wording.
    const QString statement = SqlTranslator::translate(db2Statement, Database::dialect());
    const std::unique_ptr<AdminSession> session = TestDatabase::fixtureSession();
    // Failures come back as a line starting with "error", which attorneyStatementsUseIndexes()
    // looks for before it judges the plan.
    if (!session)
        return {QStringLiteral("error: no session")};
    QList<QVariantList> rows;
    QString error;
    QStringList lines;
    if (Database::dialect() == Dialect::Sqlite) {
        // SQLite explains a statement with its markers still in place, so the values are bound
        // here and not written into the text.
        if (!session->exec(QStringLiteral("EXPLAIN QUERY PLAN ") + statement, values, &rows,
                           &error))
            return {QStringLiteral("error: ") + error};
        // SQLite returns four columns for each step of the plan; the last one, at index 3, holds
        // the readable text such as "SEARCH ... USING INDEX".
        for (const QVariantList& row : std::as_const(rows))
            lines << row.value(3).toString();
    } else {
        // Small test tables make a sequential scan cheapest; forbid it to see what indexes
        // the planner has.
        session->exec(QStringLiteral("SET enable_seqscan = off"));
        // With the setting off, PostgreSQL still falls back to a sequential scan when no index
        // fits, so "Seq Scan" in this plan means there is no usable index. A failure is only noted
        // and does not return, so that the setting is switched back on below.
        if (!session->exec(QStringLiteral("EXPLAIN ") + inlineValues(statement, values), {}, &rows,
                           &error))
            lines << QStringLiteral("error: ") + error;
        for (const QVariantList& row : std::as_const(rows))
            lines << row.value(0).toString();
        session->exec(QStringLiteral("SET enable_seqscan = on"));
    }
    return lines;
}

}  // namespace

// Qt Test runs each private slot as a test, apart from init() and the slots ending in _data, which
// fill the rows for the test they are named after. All of them share one database, so a test puts
// in the rows it needs and must not count on what another left behind.
class SchemaTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test and again before every data row. Tests that count a whole table, or
    // expect the first agency to get record number 1, would fail on rows left by an earlier one.
    void init() { QVERIFY(TestDatabase::clear()); }

    void everyColumnExists() {
        // The condition 1=0 returns no rows, but the engine must still resolve every column name,
        // so a single missing column makes the statement fail.
        for (const TableDef& t : Schema::tables()) {
            QStringList columns;
            for (const ColumnDef& c : t.columns)
                columns << QString::fromLatin1(c.name);
            QVERIFY(TestDatabase::execOnFixtureSession(
                QStringLiteral("SELECT %1 FROM LEXLIB.%2 WHERE 1=0")
                    .arg(columns.join(QLatin1Char(',')), QLatin1String(t.name))));
        }
        // The view's columns are written out by hand here; a column added to the view is checked
        // only once it is added to this list.
        QStringList view;
        for (const char* c : {"LAWRGS", "LAWNUM", "LAWNAM", "LAWACT", "LAWST1", "LAWST2", "LAWCTY",
                              "LAWSTA", "LAWZIP"})
            view << QString::fromLatin1(c);
        QVERIFY(TestDatabase::execOnFixtureSession(
            QStringLiteral("SELECT %1 FROM LEXLIB.LAWIDX WHERE 1=0")
                .arg(view.join(QLatin1Char(',')))));
    }

    void creatingAgainKeepsTheData() {
        QVERIFY(TestDatabase::exec(
            QStringLiteral("INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM) VALUES (5,1)")));
        QString error;
        // The temporary session lives until the end of the whole expression, so it stays open
        // while the schema is created.
        QVERIFY2(Schema::create(*TestDatabase::fixtureSession(), Database::dialect(), &error),
                 qPrintable(error));
        // Exactly one row with 5 shows that the second run neither emptied the table nor made a
        // second copy of the row.
        QCOMPARE(TestDatabase::rows(QStringLiteral("SELECT LAWRGS FROM LEXLIB.LAWADR")),
                 QStringList{"5"});
    }

    void columnsLeftOutGetEmptyTextOrZero() {
        for (const TableDef& t : Schema::tables()) {
            QStringList given;
            QVariantList values;
            for (const ColumnDef& c : t.columns) {
                // The engine hands out record numbers itself, so such a column is neither written
                // here nor checked for a default below.
                if (c.kind == ColumnKind::RecordNumber)
                    continue;
                // Write one column only; every other one takes its default.
                given << QString::fromLatin1(c.name);
                // One letter fits even the shortest code column, and 1 fits any of the number
                // columns.
                values << (c.kind == ColumnKind::Text || c.kind == ColumnKind::Code
                               ? QVariant(QStringLiteral("X"))
                               : QVariant(1));
                break;
            }
            // Needs at least one column in each table that is not a record number; otherwise there
            // is no name to put in the statement.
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
                // Nulls need a check of their own: a null value reads as empty text and as 0.0, so
                // it would pass both comparisons below.
                QVERIFY2(!v.isNull(), qPrintable(QLatin1String(t.name) + QLatin1Char('.') + name));
                // Trimming lets a default made of blanks count as empty, as a blank-padded code
                // column may return it.
                if (c.kind == ColumnKind::Text || c.kind == ColumnKind::Code)
                    QCOMPARE(v.toString().trimmed(), QString());
                else
                    QCOMPARE(v.toDouble(), 0.0);
            }
        }
    }

    void textReadsBackExactly() {
        // The apostrophe and the comma would upset a name pasted into the statement; bound as a
        // value, it needs no doubling of quotes.
        const QString name = QStringLiteral("O'NEIL, ANNE  ");  // trailing blanks kept
        clsAS400Query q;
        q.Execute(QStringLiteral("Insert Into LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM) Values "
                                 "(?,?,?)"),
                  {7, 1, name});
        q.Execute(QStringLiteral("Select LAWNAM From LEXLIB.LAWADR Where LAWRGS=?"), {7});
        // Compared without trimming, so losing the two trailing blanks would fail the test.
        QCOMPARE(q.FieldValue(QStringLiteral("LAWNAM")).toString(), name);
    }

    void codesCompareBlankPadded_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<bool>("matches");
        // An exact text comparison would find "T " and "T" different and return the row.
        // Blank-padded they are equal, so <> must leave it out.
        QTest::newRow("stored T-blank is excluded by <> 'T'")
            << "T "
            << "TYPCTP<>'T'" << QVariantList{} << false;
        QTest::newRow("stored T-blank equals 'T'") << "T "
                                                   << "TYPCTP='T'" << QVariantList{} << true;
        // The padding must work the other way round too: here the bound value is the longer one
        // and the stored code the shorter.
        QTest::newRow("stored T equals 'T ' bound") << "T"
                                                    << "TYPCTP=?" << QVariantList{"T "} << true;
        // Only trailing blanks are ignored; a second letter still makes a different code.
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
        // The table holds just the row inserted above, so whether the query is at its end tells
        // whether the condition matched. The condition is joined on as SQL text, and the values
        // fill its marker if it has one.
        q.Execute(QStringLiteral("Select * From LEXLIB.ARYTYP Where ") + condition, values);
        QCOMPARE(!q.EOF(), matches);
    }

    void likeIsCaseSensitive_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("upper-case prefix") << "SMI%" << QStringList{"SMITH, JOHN"};
        // SQLite's own LIKE ignores the case of ASCII letters by default and would find SMITH,
        // JOHN here as well.
        QTest::newRow("lower-case prefix") << "smi%" << QStringList{"smith, lower"};
        QTest::newRow("no match") << "Smi%" << QStringList{};
        // The underscore stands for the comma in "SMITH, JOHN".
        QTest::newRow("underscore is one character") << "SMITH_ JOHN" << QStringList{"SMITH, JOHN"};
    }

    void likeIsCaseSensitive() {
        QFETCH(QString, pattern);
        QFETCH(QStringList, found);
        // The third row also matches SMI%, but its LAWNUM is 2, so the query's LAWNUM = 1 keeps it
        // out and the upper-case prefix finds one name only.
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
        // 88 letters and the 12 characters of "@example.com" make exactly 100.
        const QString email100 = QString(88, QLatin1Char('e')) + QStringLiteral("@example.com");
        const QString user32 = QString(32, QLatin1Char('U'));
        // Adds two rows for a column: the value at its limit, which must be stored, and the one
        // just past it, which must be refused.
        auto both = [](const char* what, const char* table, const char* column, QVariant at,
                       QVariant past) {
            QTest::newRow(qPrintable(QStringLiteral("%1 at its limit").arg(what)))
                << table << column << at << true;
            QTest::newRow(qPrintable(QStringLiteral("%1 one past it").arg(what)))
                << table << column << past << false;
        };
        both("name", "LAWADR", "LAWNAM", name35, name35 + QLatin1Char('N'));
        // The extra letter goes in front, giving 101 characters that still end in the same domain.
        both("e-mail address", "LAWADR", "LAWEML", email100, QLatin1Char('e') + email100);
        both("attorney's user", "LAWADR", "LAWUSR", user32, user32 + QLatin1Char('U'));
        both("case row's user", "MASCRM", "MASUSR", user32, user32 + QLatin1Char('U'));
        both("default prosecutor's user", "DFTATYDTA", "DFTATYUSR", user32,
             user32 + QLatin1Char('U'));
        both("state code", "LAWADR", "LAWSTA", "IL", "ILL");
        // 32767 is the largest value of a signed 16-bit number.
        both("address number", "LAWADR", "LAWNUM", 32767, 32768);
        // 2147483647 is the largest signed 32-bit number; the LL suffix keeps both values 64-bit,
        // so the one past the limit reaches the statement without wrapping.
        both("registration number", "LAWADR", "LAWRGS", 2147483647LL, 2147483648LL);
        // The limit is seven digits before the point and two after; 10000000 needs an eighth.
        both("amount", "PAYMNT", "PAYTOT", 9999999.99, 10000000.0);
        // The 35 letters and 3 blanks make 38 characters, yet the row must be stored: trailing
        // blanks do not count against the limit.
        QTest::newRow("name with trailing blanks past the limit")
            << "LAWADR"
            << "LAWNAM" << QVariant(name35 + QStringLiteral("   ")) << true;
        // An SQLite number column by itself keeps text it cannot convert, so without a check this
        // row would be stored there and refused on PostgreSQL.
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
        // Connected before Execute, because a refused statement is reported through this signal
        // while it runs.
        connect(&q, &clsAS400Query::Error, this, [&errors](qint32& n, QString&) { errors << n; });
        const qint32 rows = q.Execute(
            QStringLiteral("Insert Into LEXLIB.%1 (%2) Values (?)").arg(table, column), {value});
        // A value past the limit must be refused outright; cutting it to fit would still insert a
        // row and return 1.
        QCOMPARE(rows, stored ? 1 : 0);
        QCOMPARE(errors.isEmpty(), stored);
        // The table is counted as well, so the result does not rest on the return value and the
        // signal alone.
        QCOMPARE(TestDatabase::rows(QStringLiteral("SELECT COUNT(*) FROM LEXLIB.%1").arg(table)),
                 QStringList{stored ? QStringLiteral("1") : QStringLiteral("0")});
    }

    // A court database made before the limits existed: db init copies an SQLite file's tables
    // into ones with the checks, keeping every row, the view and the indexes, and widens a
    // server's user columns.
    void initBringsAnOlderFileUpToTheLimits() {
        if (currentEngine() != Engine::Sqlite) {
            // A server set up before: 10-character user columns, widened in place.
            QVERIFY(TestDatabase::execOnFixtureSession(
                QStringLiteral("ALTER TABLE LEXLIB.MASCRM ALTER COLUMN MASUSR TYPE VARCHAR(10)")));
            QString error;
            QVERIFY2(Schema::create(*TestDatabase::fixtureSession(), Dialect::PostgreSql, &error),
                     qPrintable(error));
            // 32 characters do not fit the 10-character column set up above, so the insert
            // succeeds only if Schema::create widened it.
            QVERIFY(TestDatabase::exec(
                QStringLiteral("INSERT INTO LEXLIB.MASCRM (MASSEQ,MASUSR) VALUES (1,?)"),
                {QString(32, QLatin1Char('U'))}));
            return;
        }
        // The view is dropped along with its table, so the join further down works only if
        // Schema::create makes it again.
        QVERIFY(TestDatabase::exec(QStringLiteral("DROP VIEW LEXLIB.LAWIDX")));
        QVERIFY(TestDatabase::exec(QStringLiteral("DROP TABLE LEXLIB.LAWADR")));
        const QString older = sqliteTableWithoutChecks(QStringLiteral("LAWADR"));
        QVERIFY(!older.isEmpty());
        QVERIFY(TestDatabase::exec(older));
        // The row goes in before Schema::create runs, so it has to survive the copy into the new
        // table.
        QVERIFY(TestDatabase::exec(
            QStringLiteral("INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM,LAWUSR) VALUES "
                           "(7,1,'OLD, ROW','U')")));
        QString error;
        QVERIFY2(Schema::create(*TestDatabase::fixtureSession(), Dialect::Sqlite, &error),
                 qPrintable(error));
        // Joining the table to the view checks both at once: the old row kept its values, and the
        // view reads the new table.
        QCOMPARE(TestDatabase::rows(
                     QStringLiteral("SELECT A.LAWRGS, A.LAWNAM, A.LAWUSR FROM LEXLIB.LAWADR A "
                                    "JOIN LEXLIB.LAWIDX I ON I.LAWRGS = A.LAWRGS")),
                 QStringList{QStringLiteral("7|OLD, ROW|U")});
        // 36 letters are one over the limit for LAWNAM. The older table had no check to refuse
        // them, so a failing update shows that the new one is in place.
        QVERIFY(!TestDatabase::exec(QStringLiteral("UPDATE LEXLIB.LAWADR SET LAWNAM=?"),
                                    {QString(36, QLatin1Char('N'))}));
        // SQLite drops a table's indexes with the table, so finding LAWADR_NAM shows that it was
        // created anew.
        QVERIFY(!TestDatabase::rows(QStringLiteral("SELECT name FROM sqlite_schema WHERE "
                                                   "name='LAWADR_NAM'"))
                     .isEmpty());
    }

    void agencyRecordNumbersStayPut() {
        QVERIFY(TestDatabase::exec(
            QStringLiteral("INSERT INTO LEXLIB.ARYAGN (AGNLIT) VALUES ('A'),('B'),('C')")));
        // Deleting the middle row leaves a gap at 2. A number worked out from the row's position
        // would move C from 3 to 2, and a reused number would give 2 to D.
        QVERIFY(TestDatabase::exec(QStringLiteral("DELETE FROM LEXLIB.ARYAGN WHERE AGNLIT='B'")));
        QVERIFY(
            TestDatabase::exec(QStringLiteral("INSERT INTO LEXLIB.ARYAGN (AGNLIT) VALUES ('D')")));
        // VACUUM may renumber SQLite's implicit row ids, closing the gap, unless the table
        // declares an integer primary key. Running it here shows that the numbers are really
        // stored.
        if (currentEngine() == Engine::Sqlite)
            QVERIFY(TestDatabase::exec(QStringLiteral("VACUUM")));
        clsAS400Query q;
        QStringList agencies;
        for (q.Execute(DefaultProsecutorStatements::Agencies()); !q.EOF(); q.MoveNext())
            agencies << q.FieldValue(QStringLiteral("AGNCOD")).toString() + QLatin1Char('=') +
                            q.FieldValue(QStringLiteral("AGNLIT")).toString();
        // The inner parentheses keep the macro from splitting the list at its commas.
        QCOMPARE(agencies, (QStringList{"1=A", "3=C", "4=D"}));
    }

    void attorneyStatementsUseIndexes_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QVariantList>("values");
        // The statements given these values have four markers, all filled with the same
        // registration number.
        const QVariantList four{1001, 1001, 1001, 1001};
        QTest::newRow("registration number change preview") << PreviewStatement() << four;
        QTest::newRow("registration number change reference count")
            << ReferenceCountStatement() << four;
        QTest::newRow("address use count") << AddressDeletionStatements::UseCount() << four;
        const QVariantList rename{1001, "NEW, NAME", 1001};
        QTest::newRow("name cascade, civil attorney of record")
            << AttorneySaveStatements::RenameCivilAttorneyOfRecord() << rename;
        QTest::newRow("name cascade, criminal attorney of record")
            << AttorneySaveStatements::RenameCriminalAttorneyOfRecord() << rename;
        QTest::newRow("name cascade, prosecutor")
            << AttorneySaveStatements::RenameProsecutor() << rename;
        // Stands for attorney 1001, OLD, NAME becoming 2002, NEW, NAME; the four updates below are
        // all built from it.
        const RenumberRow renumbered{QString(), 1001, "OLD, NAME", 2002, "NEW, NAME"};
        const struct {
            const char* name;
            const char* recordType;
        } numberChanges[] = {
            {"number change of criminal attorneys of record", "MASCRMATY"},
            {"number change of civil attorneys of record", "MASCIVATY"},
            {"number change of prosecutors", "MASCRMSA"},
            {"number change of appointments", "ATYDTA"},
        };
        for (const auto& change : numberChanges) {
            // The record type selects the update, and the statement and its values come back
            // together, so the row uses the same pair. The result is checked before it is
            // dereferenced.
            const auto update = UpdateFor(QString::fromLatin1(change.recordType), renumbered,
                                          QStringLiteral("CLERK"), QStringLiteral("12222026"));
            QVERIFY(update);
            QTest::newRow(change.name) << update->Statement << update->Params;
        }
        // The new number comes first and the old one second, matching the 1001 to 2002 change
        // above.
        QTest::newRow("number change of default prosecutors")
            << DefaultProsecutorStatements::RenumberAttorney() << QVariantList{2002, 1001};
        const HubStatement caseSearch =
            HubStatements::Case(2023, QStringLiteral("CF"), 100, QString(), 0);
        QTest::newRow("case search") << caseSearch.Statement << caseSearch.Parameters;
        // A lookup runs its record source with the text typed bound.
        const auto lookup = [](const char* name, const QString& recordSource) {
            const LookupStatement statement = LookupStatement::fromRecordSource(recordSource);
            QVariantList values;
            // A failed check inside the lambda returns from the lambda only: the failure is
            // recorded and this row is left out, but the remaining rows are still added.
            QVERIFY(statement.bind(QStringLiteral("SMI"), &values));
            QTest::newRow(name) << statement.sql() << values;
        };
        lookup("name lookup", AttorneyLookupStatements::ByNameSource());
        QTest::newRow("bond account holders")
            << PayDownStatements::BondAccountHolders() << QVariantList{2024, "NS", 5, "P", 1};
        QTest::newRow("latest deposit")
            << PayDownStatements::LatestDeposit() << QVariantList{2024, "NS", 5, "P ", 1};
        lookup("payor lookup", PayDownStatements::PayorLookupSource());
    }

    void attorneyStatementsUseIndexes() {
        QFETCH(QString, statement);
        QFETCH(QVariantList, values);
        const QStringList lines = plan(statement, values);
        const QString joined = lines.join(QLatin1Char('\n'));
        // An error text contains no scan, so without this check a statement the engine rejects
        // would pass as one that uses its indexes.
        QVERIFY2(!lines.isEmpty() && !joined.startsWith(QLatin1String("error")),
                 qPrintable(joined));
        // A full read of a table shows as "SCAN <table>" on SQLite and "Seq Scan" on PostgreSQL.
        static const QRegularExpression fullScan(
            QStringLiteral("^\\s*SCAN (MASCRM|MASCIV|ATYDTA|LAWADR|PAYMNT|DFTATYDTA|LAW|P1|P2|L|D)"
                           "\\b|Seq Scan"),
            QRegularExpression::MultilineOption);
        // SQLite prints a table's alias where the statement gives one, hence the short names in
        // the pattern; a statement with a new alias needs it added there. "SEARCH LAWADR USING
        // INDEX" passes, while "SCAN LAWADR USING INDEX" fails, since that walks the whole index.
        // The multiline option lets ^ match at each line of the joined plan.
        QVERIFY2(!fullScan.match(joined).hasMatch(), qPrintable(joined));
    }
};

// Supplies the program's main function. The class is defined in this .cpp file, so the code moc
// generates for it is included after it, where the full definition is known.
ZANTO_DATABASE_TEST_MAIN(SchemaTest)
#include "tst_schema.moc"
