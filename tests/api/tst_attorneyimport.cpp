// clsAttorney.Import as other programs of the suite call it: a minimal attorney record written
// without a window, on every engine.

#include <QApplication>
#include <QDate>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include "TestDatabase.h"

#include "api/clsAttorney.h"
#include "api/clsDefaultProsecutors.h"
#include "api/clsHub.h"
#include "data/Database.h"

using namespace zanto;
using namespace zanto::test;

namespace {

QStringList registry() {
    return TestDatabase::rows(QStringLiteral(
        "SELECT LAWRGS,LAWNUM,LAWNAM,LAWST1,LAWCTY,RTRIM(LAWSTA),LAWZIP,LAWPHN,LAWEML,LAWFEN,"
        "RTRIM(LAWACT),LAWSRV,LAWUDT,LAWUSR,LAWBNDYER,RTRIM(LAWBNDTYP),LAWBNDSEQ FROM "
        "LEXLIB.LAWADR ORDER BY LAWRGS,LAWNUM"));
}

}  // namespace

class AttorneyImportTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(TestDatabase::clear());
        Database::failStatement(0);
        // 2002 exists only as address number 2.
        QVERIFY(TestDatabase::exec(QStringLiteral(
            "INSERT INTO LEXLIB.LAWADR (LAWRGS,LAWNUM,LAWNAM,LAWST1,LAWUSR,LAWUDT) VALUES "
            "(2002,2,'SMITH, ANN','1 MAIN ST','OLDUSER',1012024)")));
    }

    void refused_data() {
        QTest::addColumn<qint32>("regis");
        QTest::addColumn<QString>("name");
        QTest::newRow("attorney on file only as address 2") << 2002 << "SMITH, ANN";
        QTest::newRow("empty name") << 3003 << "";
        QTest::newRow("registration number 0") << 0 << "DOE, JANE";
        QTest::newRow("negative registration number") << -5 << "DOE, JANE";
    }

    void refused() {
        QFETCH(qint32, regis);
        QFETCH(QString, name);
        const QStringList before = registry();
        clsAttorney attorney;
        QVERIFY(!attorney.Import(QStringLiteral("CLERK"), regis, name));
        QCOMPARE(registry(), before);
    }

    void newAttorneyIsAddressOne() {
        clsAttorney attorney;
        // The name is taken as given: no format check, no case change.
        QVERIFY(attorney.Import(QStringLiteral("CLERK"), 3003, QStringLiteral("Doe,Jane")));
        const QString today = QString::number(QDate::currentDate().toString("MMddyyyy").toInt());
        QCOMPARE(registry(), QStringList({QStringLiteral("2002|2|SMITH, ANN|1 MAIN ST|||0|0||0||0|"
                                                         "1012024|OLDUSER|0||0"),
                                          QStringLiteral("3003|1|Doe,Jane||||0|0||0||0|") + today +
                                              QStringLiteral("|CLERK|0||0")}));
        // A second import of the same attorney is refused.
        QVERIFY(!attorney.Import(QStringLiteral("CLERK"), 3003, QStringLiteral("Doe,Jane")));
    }

    // A lookup that fails tells nothing about the attorney: nothing is written.
    void failedLookupWritesNothing() {
        clsAttorney attorney;
        int errors = 0;
        connect(&attorney, &clsAttorney::Error, this, [&errors](qint32&, QString&) { ++errors; });
        Database::failStatement(1);
        QVERIFY(!attorney.Import(QStringLiteral("CLERK"), 3003, QStringLiteral("DOE, JANE")));
        QCOMPARE(errors, 1);
        QCOMPARE(registry().size(), 1);
    }

    // A user id longer than the user columns hold is refused before anything runs, through
    // Error with the limit named; every public class that takes one does the same.
    void overlongUserIdIsRefusedThroughError() {
        const QString user(33, QLatin1Char('U'));
        QList<qint32> numbers;
        QStringList texts;
        auto log = [&](qint32& n, QString& t) {
            numbers << n;
            texts << t;
        };
        clsAttorney attorney;
        connect(&attorney, &clsAttorney::Error, this, log);
        QVERIFY(!attorney.Import(user, 3003, QStringLiteral("DOE, JANE")));
        qint32 regis = 3003;
        QString name = QStringLiteral("DOE, JANE");
        attorney.Add(user, regis, name);  // opens no window
        attorney.Update(user, 2002, 2);
        clsHub hub;
        connect(&hub, &clsHub::Error, this, log);
        QString hubUser = user;
        hub.Search(hubUser);
        clsDefaultProsecutors prosecutors;
        connect(&prosecutors, &clsDefaultProsecutors::Error, this, log);
        prosecutors.Edit(user);
        QCOMPARE(numbers, QList<qint32>(5, -302));
        QVERIFY2(texts.first().contains(QLatin1String("at most 32 characters")),
                 qPrintable(texts.first()));
        QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().cbegin(),
                             QApplication::topLevelWidgets().cend(),
                             [](QWidget* w) { return w->isVisible(); }));
        QCOMPARE(registry().size(), 1);
    }
};

ZANTO_DATABASE_WIDGET_TEST_MAIN(AttorneyImportTest)
#include "tst_attorneyimport.moc"
