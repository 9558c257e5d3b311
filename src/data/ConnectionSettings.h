#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "Dialect.h"

namespace zanto {

struct DatabaseAddress;

// Where the court's database is, parsed from one address:
//   sqlite:PATH                                   an SQLite file (the embedded default)
//   postgresql://[USER@][HOST][:PORT][,HOST[:PORT]...]/DBNAME[?KEY=VALUE&...]
//                                                 libpq's URL, with every parameter libpq takes
//                                                 (host=SOCKETDIR, target_session_attrs=...)
//   host=... dbname=... [KEY=VALUE ...]           libpq's key=value form, the same parameters
//   odbc:CONNECTION-STRING                        a DSN name or "KEY=VALUE;..." pairs; the key
//                                                 ZantoDialect=db2|postgresql names the engine
//                                                 behind the driver (default db2)
// A PostgreSQL address may also carry zanto_pool_mode=transaction (or session, the default): the
// server is reached through a pooler that hands each transaction to whichever server session is
// free, so statements go unnamed, with their values, in one round trip (PgConnection).
// Passwords are refused in every form: PostgreSQL takes them from libpq's password file or
// environment, ODBC from its DSN, so they never reach our settings, logs or messages. Refused:
// libpq's password and sslpassword (also percent-encoded), a URL's user part with a password
// or with its colon encoded (user%3Apassword), a database name that is another address, ODBC's
// PWD and PASSWORD keys and any password among a driver's libpq options (pqopt={password=...}).
// A message about an address that may hold a user part or a password never repeats libpq's
// words about it. An address holding text that is not valid Unicode is refused on every engine.
struct ConnectionSettings {
    enum class Backend { Sqlite, PostgreSql, Odbc };

    Backend backend = Backend::Sqlite;
    Dialect dialect = Dialect::Sqlite;
    QString sqlitePath;
    QString pgDatabase;
    QString pgUser;
    // One host or socket folder, or several separated by commas (tried in turn, as libpq does).
    QString pgHost;
    // A single port; several (one per host) stand in pgParameters as "port".
    int pgPort = -1;
    // Every other libpq parameter of the address, in libpq's order (target_session_attrs,
    // sslmode, connect_timeout, ...).
    QList<QPair<QString, QString>> pgParameters;
    // Statements are sent unnamed with their values (zanto_pool_mode=transaction).
    bool pgUnnamedStatements = false;
    QString odbcConnection;
    // True for the embedded default file, which is created with the schema on first use.
    bool isDefault = false;

    // Parses an address; on failure returns false and says why in *error.
    static bool parse(const QString& address, ConnectionSettings* settings, QString* error);
    // The address that DatabaseAddress::choose() finds (ZANTO_DATABASE, the PC's configuration
    // file), else the default file.
    static ConnectionSettings fromEnvironment(QString* error);
    // The settings of a chosen address (the default file when it names none); on failure *error
    // names where the address came from and why it cannot be used.
    static ConnectionSettings fromAddress(const DatabaseAddress& address, QString* error);
    static ConnectionSettings defaultFile();
    static QString defaultFilePath();

    // Qt SQL's driver for the backend; none (empty) for PostgreSQL, which is reached through
    // libpq alone.
    QString driverName() const;
    // The value of a libpq parameter of a PostgreSQL address (empty when not given).
    QString pgParameter(const QString& key) const;
    // A name for the database that is safe to show: never carries a password.
    QString describe() const;
};

}  // namespace zanto
