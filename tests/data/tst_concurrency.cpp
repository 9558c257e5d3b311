// Many clerks at the same moment, each a process of its own (tests/support/clerk) writing
// through the editor's save and the receipting component: numbers stay unique and nothing is
// lost, renames of attorneys who prosecute each other's cases never deadlock, and of two renames
// of one attorney the case rows follow the one saved last.

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <memory>
#include <vector>

#include "TestDatabase.h"
#include "data/Database.h"

using namespace zanto;
using namespace zanto::test;

namespace {

// Starts every clerk at once and waits for all; each must end with status 0.
void runAtOnce(const QList<QStringList>& clerks) {
    std::vector<std::unique_ptr<QProcess>> running;
    for (const QStringList& arguments : clerks) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QStringLiteral(ZANTO_CLERK),
                       QStringList{TestDatabase::address()} + arguments);
        running.push_back(std::move(process));
    }
    for (const auto& process : running) {
        QVERIFY(process->waitForFinished(240000));
        const QString said = QString::fromLocal8Bit(process->readAll());
        QVERIFY2(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0,
                 qPrintable(said));
    }
}

void insertAddress(qint32 regis, const QString& name) {
    QVERIFY(TestDatabase::exec(
        QStringLiteral("INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM) VALUES (?,1,?)"),
        {regis, name}));
}

// Criminal cases where defender defends and prosecutor prosecutes.
void insertCases(int first, int count, qint32 defender, qint32 prosecutor) {
    for (int seq = first; seq < first + count; ++seq)
        QVERIFY(TestDatabase::exec(
            QStringLiteral("INSERT INTO LEXLIB.MASCRM (MASYER,MASTYP,MASSEQ,MASLTP,MASLIT,MASATR,"
                           "MASATY,MASSAR,MASSA) VALUES (2024,'CF',?,'D ',1,?,'OLD',?,'OLD')"),
            {seq, defender, prosecutor}));
}

// Every copy of an attorney's name in the case rows, and the name of address 1.
QStringList namesOf(qint32 regis) {
    return TestDatabase::rows(
        QStringLiteral("SELECT DISTINCT MASATY FROM LEXLIB.MASCRM WHERE MASATR=? UNION SELECT "
                       "MASSA FROM LEXLIB.MASCRM WHERE MASSAR=? UNION SELECT LAWNAM FROM "
                       "LEXLIB.LAWADR WHERE LAWRGS=? AND LAWNUM=1"),
        {regis, regis, regis});
}

}  // namespace

class ConcurrencyTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(TestDatabase::clear()); }

    // Eight clerks add 25 addresses each to one attorney: all 200 are stored, numbered 2 to 201.
    void addressesOfOneAttorney() {
        insertAddress(500, QStringLiteral("BUSY, BEA"));
        QList<QStringList> clerks;
        for (int i = 0; i < 8; ++i)
            clerks << QStringList{QStringLiteral("add-addresses"), QStringLiteral("500"),
                                  QStringLiteral("25")};
        runAtOnce(clerks);
        QCOMPARE(TestDatabase::rows(QStringLiteral(
                     "SELECT COUNT(*), COUNT(DISTINCT LAWNUM), MIN(LAWNUM), MAX(LAWNUM) FROM "
                     "LEXLIB.LAWADR WHERE LAWRGS=500")),
                 QStringList{QStringLiteral("201|201|1|201")});
    }

    // Eight clerks open ten new pay-down accounts each: 80 deposits on 80 accounts, with 80
    // receipt numbers.
    void depositsOnNewAccounts() {
        QList<QStringList> clerks;
        for (int i = 0; i < 8; ++i)
            clerks << QStringList{QStringLiteral("deposits"), QStringLiteral("10")};
        runAtOnce(clerks);
        QCOMPARE(TestDatabase::rows(
                     QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT PAYRNO) FROM LEXLIB.PAYMNT")),
                 QStringList{QStringLiteral("80|80")});
        QCOMPARE(TestDatabase::rows(QStringLiteral(
                     "SELECT COUNT(*) FROM (SELECT DISTINCT PAYYER, PAYTYP, PAYSEQ FROM "
                     "LEXLIB.PAYMNT) AS ACCOUNTS")),
                 QStringList{QStringLiteral("80")});
    }

    // Two attorneys who prosecute each other's cases, renamed by two clerks over and over at
    // the same moment: no save is refused, and every copy carries the name saved last.
    void crossingRenames() {
        insertAddress(100, QStringLiteral("OLD"));
        insertAddress(200, QStringLiteral("OLD"));
        insertCases(1, 40, 100, 200);
        insertCases(41, 40, 200, 100);
        runAtOnce({{QStringLiteral("rename"), QStringLiteral("100"), QStringLiteral("ALPHA, ANN"),
                    QStringLiteral("30")},
                   {QStringLiteral("rename"), QStringLiteral("200"), QStringLiteral("BETA, BOB"),
                    QStringLiteral("30")}});
        QCOMPARE(namesOf(100), QStringList{QStringLiteral("ALPHA, ANN")});
        QCOMPARE(namesOf(200), QStringList{QStringLiteral("BETA, BOB")});
    }

    // Two clerks renaming one attorney at the same moment: the case rows follow whichever
    // name was saved last, never an older one.
    void renamesOfOneAttorney() {
        insertAddress(100, QStringLiteral("OLD"));
        insertCases(1, 40, 100, 300);
        insertCases(41, 40, 300, 100);
        runAtOnce({{QStringLiteral("rename"), QStringLiteral("100"), QStringLiteral("ALPHA, ANN"),
                    QStringLiteral("30")},
                   {QStringLiteral("rename"), QStringLiteral("100"), QStringLiteral("ALPHA, AMY"),
                    QStringLiteral("30")}});
        const QStringList names = namesOf(100);
        QCOMPARE(names.size(), 1);
        QVERIFY2(names.first() == QLatin1String("ALPHA, ANN") ||
                     names.first() == QLatin1String("ALPHA, AMY"),
                 qPrintable(names.first()));
    }
};

ZANTO_DATABASE_TEST_MAIN(ConcurrencyTest)
#include "tst_concurrency.moc"
