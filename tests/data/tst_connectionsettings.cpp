// Database addresses: which backend and where, that a password is never accepted in any form
// an engine or driver takes one, and that no message repeats it.

#include <QTest>

#include "data/ConnectionSettings.h"

using namespace zanto;
using Backend = ConnectionSettings::Backend;

class ConnectionSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void parse_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QString>("where");  // path, database or connection string
        QTest::addColumn<QString>("described");

        QTest::newRow("sqlite absolute path")
            << "sqlite:/var/court/court.db" << true << int(Backend::Sqlite) << int(Dialect::Sqlite)
            << "/var/court/court.db"
            << "SQLite database /var/court/court.db";
        QTest::newRow("sqlite with slashes") << "sqlite:///tmp/x.db" << true << int(Backend::Sqlite)
                                             << int(Dialect::Sqlite) << "/tmp/x.db"
                                             << "SQLite database /tmp/x.db";
        QTest::newRow("postgresql with socket folder")
            << "postgresql://clerk@localhost/court?host=/run/pg" << true << int(Backend::PostgreSql)
            << int(Dialect::PostgreSql) << "court"
            << "PostgreSQL database court on /run/pg as clerk";
        QTest::newRow("postgresql with port")
            << "postgres://db.court.local:5433/court" << true << int(Backend::PostgreSql)
            << int(Dialect::PostgreSql) << "court"
            << "PostgreSQL database court on db.court.local:5433";
        QTest::newRow("odbc DSN speaks DB2 unchanged")
            << "odbc:DSN=COURT400" << true << int(Backend::Odbc) << int(Dialect::Db2ForI)
            << "DSN=COURT400"
            << "ODBC data source DSN=COURT400";
        QTest::newRow("odbc to PostgreSQL, dialect key removed")
            << "odbc:DRIVER={PostgreSQL Unicode};Database=court;ZantoDialect=postgresql;Port=5432"
            << true << int(Backend::Odbc) << int(Dialect::PostgreSql)
            << "DRIVER={PostgreSQL Unicode};Database=court;Port=5432"
            << "ODBC data source DRIVER={PostgreSQL Unicode};Database=court;Port=5432";
        QTest::newRow("postgresql password refused")
            << "postgresql://clerk:s3cret@localhost/court" << false << 0 << 0 << ""
            << "";
        QTest::newRow("postgresql password parameter refused")
            << "postgresql://clerk@localhost/court?password=s3cret" << false << 0 << 0 << ""
            << "";
        QTest::newRow("postgresql password parameter in capitals refused")
            << "postgresql://clerk@localhost/court?host=/run/pg&PASSWORD=s3cret" << false << 0 << 0
            << ""
            << "";
        QTest::newRow("postgresql with two hosts in the URL")
            << "postgresql://clerk@db1.court.local:5432,db2.court.local:5433/court"
               "?target_session_attrs=read-write"
            << true << int(Backend::PostgreSql) << int(Dialect::PostgreSql) << "court"
            << "PostgreSQL database court on db1.court.local,db2.court.local (ports 5432,5433) as "
               "clerk";
        QTest::newRow("postgresql key=value form")
            << "host=/run/pg dbname=court user=clerk" << true << int(Backend::PostgreSql)
            << int(Dialect::PostgreSql) << "court"
            << "PostgreSQL database court on /run/pg as clerk";
        QTest::newRow("postgresql password in the key=value form refused")
            << "host=/run/pg dbname=court password=s3cret" << false << 0 << 0 << ""
            << "";
        QTest::newRow("postgresql key passphrase refused")
            << "postgresql://clerk@localhost/court?sslpassword=s3cret" << false << 0 << 0 << ""
            << "";
        QTest::newRow("postgresql unknown parameter")
            << "postgresql://clerk@localhost/court?colour=s3cret" << false << 0 << 0 << ""
            << "";
        QTest::newRow("postgresql unknown pool mode")
            << "postgresql://localhost/court?zanto_pool_mode=statement" << false << 0 << 0 << ""
            << "";
        QTest::newRow("odbc password refused")
            << "odbc:DSN=COURT400;UID=CLERK;PWD=s3cret" << false << 0 << 0 << ""
            << "";
        QTest::newRow("odbc password in the PostgreSQL driver's libpq options refused")
            << "odbc:DRIVER={PostgreSQL Unicode};Servername=/run/pg;Database=court;"
               "pqopt={password=s3cret};ZantoDialect=postgresql"
            << false << 0 << 0 << ""
            << "";
        QTest::newRow("odbc key passphrase among the libpq options refused")
            << "odbc:DRIVER={PostgreSQL Unicode};Database=court;"
               "pqopt={sslmode=require sslpassword=s3cret}"
            << false << 0 << 0 << ""
            << "";
        QTest::newRow("odbc password in braces refused")
            << "odbc:DSN=COURT400;UID=CLERK;PWD={s3;cret}" << false << 0 << 0 << ""
            << "";
        QTest::newRow("odbc password key in lower case with blanks refused")
            << "odbc:DSN=COURT400; password = s3cret" << false << 0 << 0 << ""
            << "";
        QTest::newRow("odbc URL with a user part among the libpq options refused")
            << "odbc:DRIVER={PostgreSQL Unicode};pqopt={dbname=postgresql://clerk:s3cret@db/court}"
            << false << 0 << 0 << ""
            << "";
        QTest::newRow("postgresql user part with an encoded colon refused")
            << "postgresql://clerk%3As3cret@localhost/court" << false << 0 << 0 << ""
            << "";
        QTest::newRow("postgresql user with a colon in the key=value form refused")
            << "host=/run/pg dbname=court user='clerk:s3cret'" << false << 0 << 0 << ""
            << "";
        QTest::newRow("postgresql encoded password key refused")
            << "postgresql://localhost/court?pass%77ord=s3cret" << false << 0 << 0 << ""
            << "";
        QTest::newRow("postgresql password that libpq cannot decode refused")
            << "postgresql://clerk:s3cret%zz@localhost/court" << false << 0 << 0 << ""
            << "";
        QTest::newRow("postgresql database name that is an address with a password refused")
            << "host=/run/pg dbname='postgresql://clerk:s3cret@db/court'" << false << 0 << 0 << ""
            << "";
        QTest::newRow("postgresql database name that is another address refused")
            << "postgresql:///court?dbname=host%3Ddb" << false << 0 << 0 << ""
            << "";
        QTest::newRow("odbc unknown dialect")
            << "odbc:DSN=X;ZantoDialect=oracle" << false << 0 << 0 << ""
            << "";
        QTest::newRow("postgresql without database")
            << "postgresql://localhost" << false << 0 << 0 << ""
            << "";
        QTest::newRow("unknown scheme") << "mysql://localhost/court" << false << 0 << 0 << ""
                                        << "";
        QTest::newRow("empty sqlite path") << "sqlite:" << false << 0 << 0 << ""
                                           << "";
    }

    void parse() {
        QFETCH(QString, address);
        QFETCH(bool, ok);
        QFETCH(int, backend);
        QFETCH(int, dialect);
        QFETCH(QString, where);
        QFETCH(QString, described);
        ConnectionSettings s;
        QString error;
        QCOMPARE(ConnectionSettings::parse(address, &s, &error), ok);
        if (!ok) {
            QVERIFY(!error.isEmpty());
            QVERIFY2(!error.contains(QLatin1String("s3cret")), qPrintable(error));
            return;
        }
        QCOMPARE(int(s.backend), backend);
        QCOMPARE(int(s.dialect), dialect);
        const QString actual = s.backend == Backend::Sqlite       ? s.sqlitePath
                               : s.backend == Backend::PostgreSql ? s.pgDatabase
                                                                  : s.odbcConnection;
        QCOMPARE(actual, where);
        QCOMPARE(s.describe(), described);
    }

    // Text that is not valid Unicode, on which a driver and this program could disagree, is
    // no address on any engine; the message names the character by its code.
    void invalidTextIsRefused_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("named");
        const QChar loneHigh(char16_t(0xD800));
        QTest::newRow("odbc, a lone surrogate before a brace")
            << QStringLiteral("odbc:DRIVER={PostgreSQL Unicode") + loneHigh +
                   QStringLiteral("};Database=court")
            << "U+D800";
        QTest::newRow("postgresql, a lone surrogate in the database name")
            << QStringLiteral("postgresql://localhost/court") + loneHigh << "U+D800";
        QTest::newRow("sqlite, a non-character in the path")
            << QStringLiteral("sqlite:/tmp/court\uFFFF.db") << "U+FFFF";
    }
    void invalidTextIsRefused() {
        QFETCH(QString, address);
        QFETCH(QString, named);
        ConnectionSettings s;
        QString error;
        QVERIFY(!ConnectionSettings::parse(address, &s, &error));
        QVERIFY2(error.contains(named), qPrintable(error));
        for (QChar c : error)
            QVERIFY(!c.isSurrogate() && !c.isNonCharacter());
    }

    // Every libpq parameter of an address reaches the connection (failover needs
    // target_session_attrs), and the pool mode, which is the program's own, does not.
    void parametersArePassedOn_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("hosts");
        QTest::addColumn<QString>("parameters");  // key=value pairs, in libpq's order
        QTest::addColumn<bool>("unnamed");
        QTest::newRow("URL with hosts in the authority")
            << "postgresql://a.court:5432,b.court:5433/court?target_session_attrs=read-write"
            << "a.court,b.court"
            << "port=5432,5433 target_session_attrs=read-write" << false;
        QTest::newRow("URL with socket folders in the query")
            << "postgresql:///court?host=/run/a,/run/b&target_session_attrs=read-write&"
               "zanto_pool_mode=transaction"
            << "/run/a,/run/b"
            << "target_session_attrs=read-write" << true;
        QTest::newRow("pool mode first among the query items")
            << "postgresql:///court?zanto_pool_mode=transaction&host=/run/a&sslmode=disable"
            << "/run/a"
            << "sslmode=disable" << true;
        QTest::newRow("key=value form with pool mode")
            << "host=/run/a,/run/b dbname=court zanto_pool_mode=session "
               "target_session_attrs=primary connect_timeout=3"
            << "/run/a,/run/b"
            << "connect_timeout=3 target_session_attrs=primary" << false;
    }
    void parametersArePassedOn() {
        QFETCH(QString, address);
        QFETCH(QString, hosts);
        QFETCH(QString, parameters);
        QFETCH(bool, unnamed);
        ConnectionSettings s;
        QString error;
        QVERIFY2(ConnectionSettings::parse(address, &s, &error), qPrintable(error));
        QCOMPARE(s.pgHost, hosts);
        QCOMPARE(s.pgDatabase, QStringLiteral("court"));
        QStringList pairs;
        for (const auto& [key, value] : s.pgParameters)
            pairs << key + QLatin1Char('=') + value;
        QCOMPARE(pairs.join(QLatin1Char(' ')), parameters);
        QCOMPARE(s.pgUnnamedStatements, unnamed);
    }

    void environmentChoosesTheDatabase() {
        QString error;
        qputenv("ZANTO_DATABASE", "sqlite:/tmp/from-env.db");
        ConnectionSettings s = ConnectionSettings::fromEnvironment(&error);
        QCOMPARE(s.sqlitePath, QStringLiteral("/tmp/from-env.db"));
        QVERIFY(!s.isDefault);
        qunsetenv("ZANTO_DATABASE");
        s = ConnectionSettings::fromEnvironment(&error);
        QVERIFY(s.isDefault);
        QCOMPARE(s.sqlitePath, ConnectionSettings::defaultFilePath());
        QVERIFY(error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(ConnectionSettingsTest)
#include "tst_connectionsettings.moc"
