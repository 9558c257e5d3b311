#include "ConnectionSettings.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

namespace zanto {

QString dialectName(Dialect dialect) {
    switch (dialect) {
        case Dialect::Db2ForI:
            return QStringLiteral("DB2 for i");
        case Dialect::Sqlite:
            return QStringLiteral("SQLite");
        case Dialect::PostgreSql:
            return QStringLiteral("PostgreSQL");
    }
    return {};
}

namespace {

bool parsePostgres(const QString& address, ConnectionSettings* s, QString* error) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) {
        *error = QStringLiteral("The PostgreSQL address is not a valid URL.");
        return false;
    }
    if (!url.password().isEmpty()) {
        *error = QStringLiteral(
            "The database address must not contain a password; PostgreSQL takes it from "
            "~/.pgpass or the PGPASSWORD environment variable.");
        return false;
    }
    s->backend = ConnectionSettings::Backend::PostgreSql;
    s->dialect = Dialect::PostgreSql;
    s->pgUser = url.userName();
    s->pgHost = url.host();
    s->pgPort = url.port(-1);
    s->pgDatabase = url.path().mid(1);
    const QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("host")))
        s->pgHost = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
    // In any spelling: a key the address does not use must not carry a secret unnoticed.
    for (const auto& [key, value] : query.queryItems()) {
        if (key.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0) {
            *error = QStringLiteral("The database address must not contain a password.");
            return false;
        }
    }
    if (s->pgDatabase.isEmpty()) {
        *error = QStringLiteral("The PostgreSQL address names no database.");
        return false;
    }
    return true;
}

bool parseOdbc(const QString& rest, ConnectionSettings* s, QString* error) {
    static const QRegularExpression passwordKey(QStringLiteral("(^|;)\\s*(PWD|PASSWORD)\\s*="),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression dialectKey(
        QStringLiteral("(^|;)\\s*ZantoDialect\\s*=\\s*([A-Za-z0-9]*)\\s*(;|$)"),
        QRegularExpression::CaseInsensitiveOption);
    if (rest.trimmed().isEmpty()) {
        *error = QStringLiteral("The ODBC address names no data source.");
        return false;
    }
    if (passwordKey.match(rest).hasMatch()) {
        *error = QStringLiteral(
            "The database address must not contain a password; keep it in the ODBC data "
            "source.");
        return false;
    }
    s->backend = ConnectionSettings::Backend::Odbc;
    s->dialect = Dialect::Db2ForI;
    QString connection = rest;
    const QRegularExpressionMatch m = dialectKey.match(connection);
    if (m.hasMatch()) {
        const QString name = m.captured(2).toLower();
        if (name == QLatin1String("postgresql"))
            s->dialect = Dialect::PostgreSql;
        else if (name == QLatin1String("db2"))
            s->dialect = Dialect::Db2ForI;
        else {
            *error = QStringLiteral("Unknown ZantoDialect \"%1\" (db2 or postgresql).").arg(name);
            return false;
        }
        connection.replace(
            m.capturedStart(), m.capturedLength(),
            m.captured(1).isEmpty() || m.captured(3).isEmpty() ? QString() : QStringLiteral(";"));
    }
    s->odbcConnection = connection;
    return true;
}

}  // namespace

bool ConnectionSettings::parse(const QString& address, ConnectionSettings* settings,
                               QString* error) {
    ConnectionSettings s;
    const QString trimmed = address.trimmed();
    bool ok = false;
    if (trimmed.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive)) {
        QString path = trimmed.mid(7);
        if (path.startsWith(QLatin1String("//")))
            path = path.mid(2);
        if (path.isEmpty()) {
            *error = QStringLiteral("The SQLite address names no file.");
            return false;
        }
        s.backend = Backend::Sqlite;
        s.dialect = Dialect::Sqlite;
        s.sqlitePath = QDir::cleanPath(QDir::current().absoluteFilePath(path));
        ok = true;
    } else if (trimmed.startsWith(QLatin1String("postgresql:"), Qt::CaseInsensitive) ||
               trimmed.startsWith(QLatin1String("postgres:"), Qt::CaseInsensitive)) {
        ok = parsePostgres(trimmed, &s, error);
    } else if (trimmed.startsWith(QLatin1String("odbc:"), Qt::CaseInsensitive)) {
        ok = parseOdbc(trimmed.mid(5), &s, error);
    } else {
        *error = QStringLiteral(
            "Unknown database address; use sqlite:PATH, postgresql://HOST/DBNAME or "
            "odbc:DSN.");
    }
    if (ok)
        *settings = s;
    return ok;
}

QString ConnectionSettings::defaultFilePath() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(dir).filePath(QStringLiteral("zantoattorney.db"));
}

ConnectionSettings ConnectionSettings::defaultFile() {
    ConnectionSettings s;
    s.backend = Backend::Sqlite;
    s.dialect = Dialect::Sqlite;
    s.sqlitePath = defaultFilePath();
    s.isDefault = true;
    return s;
}

ConnectionSettings ConnectionSettings::fromEnvironment(QString* error) {
    const QString address = qEnvironmentVariable("ZANTO_DATABASE");
    if (address.trimmed().isEmpty())
        return defaultFile();
    ConnectionSettings s;
    if (!parse(address, &s, error))
        return {};
    return s;
}

QString ConnectionSettings::driverName() const {
    switch (backend) {
        case Backend::Sqlite:
            return QStringLiteral("QSQLITE");
        case Backend::PostgreSql:
            return QStringLiteral("QPSQL");
        case Backend::Odbc:
            return QStringLiteral("QODBC");
    }
    return {};
}

QString ConnectionSettings::describe() const {
    switch (backend) {
        case Backend::Sqlite:
            return QStringLiteral("SQLite database %1").arg(sqlitePath);
        case Backend::PostgreSql: {
            QString where = pgHost.isEmpty() ? QStringLiteral("the local server") : pgHost;
            if (pgPort > 0)
                where += QLatin1Char(':') + QString::number(pgPort);
            QString text = QStringLiteral("PostgreSQL database %1 on %2").arg(pgDatabase, where);
            if (!pgUser.isEmpty())
                text += QStringLiteral(" as %1").arg(pgUser);
            return text;
        }
        case Backend::Odbc:
            return QStringLiteral("ODBC data source %1").arg(odbcConnection);
    }
    return {};
}

}  // namespace zanto
