// The administration session on every engine: values bound and read back in the types it
// promises, transactions that keep or drop their work, a failed transaction never told as
// committed, a second statement refused, and PostgreSQL's COPY taking any text as data.

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTest>
#include <memory>

#include "TestDatabase.h"
#include "data/AdminSession.h"
#include "data/Database.h"

using namespace zanto;
using namespace zanto::test;

namespace {

// Exercises an administration session from opening to result. A test asks this factory helper for
// a session of its own, sends statements with their values as a list of variants, and judges the
// outcome by the returned bool, the error text, the affected count and the rows handed back. Since
// init empties the court's tables first, the counts expected later are absolute numbers. Tests
// about transactions finish by counting the states on the same session, after the transaction has
// ended. A session that cannot be opened is logged with its reason and returned as null, so
// callers verify the pointer before using it.
std::unique_ptr<AdminSession> session() {
    QString error;
    std::unique_ptr<AdminSession> s = AdminSession::forDatabase(&error);
    if (!s)
        qWarning("No administration session: %s", qPrintable(error));
    return s;
}

// Returns -1 when the statement fails or does not give exactly one row, so that a failure cannot
// pass for the count of 0 that the rollback tests expect.
qint64 stateCount(AdminSession& s) {
    QList<QVariantList> rows;
    QString error;
    if (!s.exec(QStringLiteral("SELECT count(*) FROM LEXLIB.ARYSTA"), {}, &rows, &error) ||
        rows.size() != 1)
        return -1;
    return rows.first().value(0).toLongLong();
}

}  // namespace

class AdminSessionTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(TestDatabase::clear()); }

    void valuesComeBackInTheirTypes() {
        auto s = session();
        QVERIFY(s);
        QCOMPARE(s->dialect(), Database::dialect());
        QString error;
        QVERIFY2(s->exec(QStringLiteral("INSERT INTO LEXLIB.PAYMNT (PAYYER,PAYTYP,PAYSEQ,PAYTOT,"
                                        "PAYNAM) VALUES (?,?,?,?,?)"),
                         {2024, QStringLiteral("CR"), qint64(123456789), 1234.5,
                          QStringLiteral("O'Brien ? -- \"x\"")},
                         nullptr, &error),
                 qPrintable(error));
        // Read before the SELECT below, because the count belongs to the statement that ran last.
        QCOMPARE(s->rowsAffected(), 1);
        QList<QVariantList> rows;
        // A "?" inside a literal is text, not a marker.
        QVERIFY2(s->exec(QStringLiteral("SELECT PAYYER, PAYSEQ, PAYTOT, PAYNAM, '?', NULL FROM "
                                        "LEXLIB.PAYMNT WHERE PAYSEQ = ?"),
                         {qint64(123456789)}, &rows, &error),
                 qPrintable(error));
        QCOMPARE(rows.size(), 1);
        const QVariantList& row = rows.first();
        // The year was bound as a plain int and still comes back as a 64-bit integer, so callers
        // can expect one integer type whatever the width they wrote.
        QCOMPARE(row.at(0).typeId(), QMetaType::LongLong);
        QCOMPARE(row.at(0).toLongLong(), 2024);
        QCOMPARE(row.at(1).toLongLong(), 123456789);
        QCOMPARE(row.at(2).toDouble(), 1234.5);
        QCOMPARE(row.at(3).toString(), QStringLiteral("O'Brien ? -- \"x\""));
        QCOMPARE(row.at(4).toString(), QStringLiteral("?"));
        QVERIFY(row.at(5).isNull());
    }

    void transactionKeepsOrDropsItsWork_data() {
        QTest::addColumn<bool>("commit");
        QTest::newRow("committed") << true;
        QTest::newRow("rolled back") << false;
    }
    void transactionKeepsOrDropsItsWork() {
        QFETCH(bool, commit);
        auto s = session();
        QVERIFY(s);
        QString error;
        QVERIFY2(s->begin(&error), qPrintable(error));
        for (const char* code : {"NY", "NJ"})
            QVERIFY2(s->exec(QStringLiteral("INSERT INTO LEXLIB.ARYSTA (STACOD,STADSC) VALUES "
                                            "(?,?)"),
                             {QString::fromLatin1(code), QStringLiteral("State")}, nullptr, &error),
                     qPrintable(error));
        QVERIFY2(s->exec(QStringLiteral("UPDATE LEXLIB.ARYSTA SET STADSC = ?"),
                         {QStringLiteral("Renamed")}, nullptr, &error),
                 qPrintable(error));
        // The UPDATE has no WHERE clause, so the count of 2 covers just the NY and NJ rows
        // inserted earlier in this same open transaction.
        QCOMPARE(s->rowsAffected(), 2);
        if (commit)
            QVERIFY2(s->commit(&error), qPrintable(error));
        else
            s->rollback();
        // Counted once the transaction is over: both rows are there after the commit, and none
        // after the rollback.
        QCOMPARE(stateCount(*s), commit ? 2 : 0);
    }

    // PostgreSQL answers COMMIT of an aborted transaction with ROLLBACK and no failure.
    void failedTransactionIsNotCommitted() {
        if (Database::dialect() != Dialect::PostgreSql)
            QSKIP("SQLite undoes only the failing statement");
        auto s = session();
        QVERIFY(s);
        QString error;
        QVERIFY(s->begin(&error));
        QVERIFY(s->exec(QStringLiteral("INSERT INTO LEXLIB.ARYSTA (STACOD) VALUES (?)"),
                        {QStringLiteral("NY")}, nullptr, &error));
        // An unknown table makes PostgreSQL abort the whole transaction, which takes the good NY
        // row down with it.
        QVERIFY(!s->exec(QStringLiteral("INSERT INTO LEXLIB.NO_SUCH_TABLE VALUES (1)"), {}, nullptr,
                         &error));
        QVERIFY(!error.isEmpty());
        // Emptied so that the text checked after the commit must come from the commit itself and
        // not from the failed INSERT.
        error.clear();
        QVERIFY(!s->commit(&error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(stateCount(*s), 0);
    }

    // db init reads a table, alters it and reads it again, all in one transaction.
    void textRunAgainAfterItsTableChanged() {
        auto s = session();
        QVERIFY(s);
        QString error;
        const QString read = QStringLiteral("SELECT * FROM LEXLIB.ARYSTA");
        // The same text runs once before the transaction and once inside it, so the session has
        // already met it with the old column list when the table changes.
        QVERIFY2(s->exec(read, {}, nullptr, &error), qPrintable(error));
        QVERIFY(s->begin(&error));
        QVERIFY2(s->exec(read, {}, nullptr, &error), qPrintable(error));
        QVERIFY2(s->exec(Database::dialect() == Dialect::PostgreSql
                             ? QStringLiteral("ALTER TABLE LEXLIB.ARYSTA ADD COLUMN ZT_NEW INTEGER")
                             : QStringLiteral("ALTER TABLE ARYSTA ADD COLUMN ZT_NEW INTEGER")),
                 qPrintable(error));
        QList<QVariantList> rows;
        QVERIFY2(s->exec(read, {}, &rows, &error), qPrintable(error));
        // Adding a column is undone by a rollback on both engines, which gives later tests the
        // table in its usual shape.
        s->rollback();
    }

    // Tries the pair of statements without values and with one, since PostgreSQL's simple query
    // form accepts several statements in one text while its form with parameters takes a single
    // one. The row inserted first serves as the witness: a count of 1 at the end shows that
    // neither DELETE ran.
    void secondStatementIsRefused() {
        auto s = session();
        QVERIFY(s);
        QString error;
        QVERIFY(s->exec(QStringLiteral("INSERT INTO LEXLIB.ARYSTA (STACOD) VALUES ('NY')"), {},
                        nullptr, &error));
        QVERIFY(
            !s->exec(QStringLiteral("SELECT 1; DELETE FROM LEXLIB.ARYSTA"), {}, nullptr, &error));
        QVERIFY(
            !s->exec(QStringLiteral("SELECT ?; DELETE FROM LEXLIB.ARYSTA"), {1}, nullptr, &error));
        QCOMPARE(stateCount(*s), 1);
    }

    // Outcomes are gathered in variables and checked only after the table is dropped, because a
    // failing QVERIFY leaves the function at once and would leave the table behind.
    void copyTakesAnyTextAsData() {
        auto s = session();
        QVERIFY(s);
        if (!s->canCopy())
            QSKIP("rows go as INSERTs on this engine");
        QString error;
        // A table of its own, as every court column refuses NULL.
        QVERIFY2(s->exec(QStringLiteral("CREATE TABLE LEXLIB.ZT_COPY (K INTEGER, T TEXT)"), {},
                         nullptr, &error),
                 qPrintable(error));
        // These texts hold what COPY's text format treats specially: tab ends a field, a line
        // break ends a row, a backslash escapes, \N means NULL and \. ends the data. The last
        // entry is a null QString, which must arrive as an empty text.
        const QStringList texts = {
            QStringLiteral("tab\there"),         QStringLiteral("line\nbreak\r"),
            QStringLiteral("back\\slash \\N"),   QStringLiteral("\\.\n"),
            QStringLiteral("Zo\u00eb 'quoted'"), QString()};
        QList<QVariantList> rows;
        for (int i = 0; i < texts.size(); ++i)
            rows << QVariantList{i, texts.at(i)};
        // The six texts take the keys 0 to 5, so this row with a real NULL gets key 6 and comes
        // last in the ordered read.
        rows << QVariantList{qint64(texts.size()), QVariant()};
        const bool copied = s->copyRows(QStringLiteral("ZT_COPY"),
                                        {QStringLiteral("K"), QStringLiteral("T")}, rows, &error);
        QList<QVariantList> back;
        const bool read =
            s->exec(QStringLiteral("SELECT T FROM LEXLIB.ZT_COPY ORDER BY K"), {}, &back, &error);
        // A name that is not the schema's own never reaches the statement.
        const bool refused = !s->copyRows(QStringLiteral("ZT_COPY; DROP TABLE LEXLIB.ZT_COPY"),
                                          {QStringLiteral("K")}, {{1}}, &error);
        // Counted after the refused call: seven rows show that the table still stands and that
        // nothing was added to it.
        QList<QVariantList> count;
        s->exec(QStringLiteral("SELECT count(*) FROM LEXLIB.ZT_COPY"), {}, &count, nullptr);
        s->exec(QStringLiteral("DROP TABLE LEXLIB.ZT_COPY"));
        QVERIFY2(copied, qPrintable(error));
        QVERIFY(read);
        QCOMPARE(back.size(), rows.size());
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(back.at(i).value(0).toString(),
                     texts.at(i).isNull() ? QStringLiteral("") : texts.at(i));
        // A null text is the empty text, as when it is bound; a NULL stays NULL.
        QVERIFY(!back.at(texts.size() - 1).value(0).isNull());
        QVERIFY(back.last().value(0).isNull());
        QVERIFY(refused);
        QCOMPARE(count.value(0).value(0).toLongLong(), rows.size());
    }
};

ZANTO_DATABASE_TEST_MAIN(AdminSessionTest)
#include "tst_adminsession.moc"
