#pragma once

#include <QString>

#include "Dialect.h"

namespace zanto {

// Where the court's database is, parsed from one address:
//   sqlite:PATH                                   an SQLite file (the embedded default)
//   postgresql://[USER@][HOST][:PORT]/DBNAME[?host=SOCKETDIR]
//   odbc:CONNECTION-STRING                        a DSN name or "KEY=VALUE;..." pairs; the key
//                                                 ZantoDialect=db2|postgresql names the engine
//                                                 behind the driver (default db2)
// Passwords are refused in every form: PostgreSQL takes them from libpq's password file or
// environment, ODBC from its DSN, so they never reach our settings, logs or messages.
struct ConnectionSettings {
    enum class Backend { Sqlite, PostgreSql, Odbc };

    Backend backend = Backend::Sqlite;
    Dialect dialect = Dialect::Sqlite;
    QString sqlitePath;
    QString pgDatabase;
    QString pgUser;
    QString pgHost;
    int pgPort = -1;
    QString odbcConnection;
    // True for the embedded default file, which is created with the schema on first use.
    bool isDefault = false;

    // Parses an address; on failure returns false and says why in *error.
    static bool parse(const QString& address, ConnectionSettings* settings, QString* error);
    // The address from the environment variable ZANTO_DATABASE, else the default file.
    static ConnectionSettings fromEnvironment(QString* error);
    static ConnectionSettings defaultFile();
    static QString defaultFilePath();

    QString driverName() const;
    // A name for the database that is safe to show: never carries a password.
    QString describe() const;
};

}  // namespace zanto
