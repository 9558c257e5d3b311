#include "ConnectionSettings.h"

#include "DatabaseAddress.h"
#include "UnicodeText.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>

#include <libpq-fe.h>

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

// Our own parameter of a PostgreSQL address, taken out before libpq reads the rest: in the URL
// form a query item, in the key=value form a pair.
bool takePoolMode(QString* address, bool url, bool* unnamed, QString* error) {
    static const QRegularExpression inUrl(QStringLiteral("([?&])zanto_pool_mode=([^&]*)(&?)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression inPairs(
        QStringLiteral("(^|\\s)zanto_pool_mode\\s*=\\s*'?([A-Za-z]*)'?(?=\\s|$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = (url ? inUrl : inPairs).match(*address);
    if (!m.hasMatch())
        return true;
    const QString mode = m.captured(2).toLower();
    if (mode == QLatin1String("transaction"))
        *unnamed = true;
    else if (mode != QLatin1String("session")) {
        *error = QStringLiteral("Unknown zanto_pool_mode \"%1\" (session or transaction).")
                     .arg(m.captured(2));
        return false;
    }
    // "?a=1&zanto_pool_mode=x&b=2" keeps "?a=1&b=2"; "?zanto_pool_mode=x" leaves nothing.
    QString keep;
    if (url && m.captured(1) == QLatin1String("?") && !m.captured(3).isEmpty())
        keep = QStringLiteral("?");
    else if (url && m.captured(1) == QLatin1String("&") && !m.captured(3).isEmpty())
        keep = QStringLiteral("&");
    address->replace(m.capturedStart(), m.capturedLength(), keep);
    return true;
}

bool isSecretKey(const QString& key) {
    return key == QLatin1String("password") || key == QLatin1String("sslpassword");
}

// An address whose parts a message may not repeat: a URL with a user part (it may hold a
// password, also percent-encoded), or any mention of a password.
bool mayHoldSecret(const QString& address) {
    static const QRegularExpression userPart(QStringLiteral("://[^/?#]*@"));
    return userPart.match(address).hasMatch() ||
           address.contains(QLatin1String("pass"), Qt::CaseInsensitive) ||
           address.contains(QLatin1String("pwd"), Qt::CaseInsensitive);
}

QString passwordRefusal() {
    return QStringLiteral(
        "The database address must not contain a password; PostgreSQL takes it from "
        "~/.pgpass or the PGPASSWORD environment variable.");
}

// A libpq address, read by libpq itself (PQconninfoParse), so that every form libpq takes is
// taken here: a URL with several hosts and ports, the key=value form, every parameter.
bool parsePostgres(const QString& address, bool url, ConnectionSettings* s, QString* error) {
    QString text = address;
    bool unnamed = false;
    if (!takePoolMode(&text, url, &unnamed, error))
        return false;
    char* message = nullptr;
    PQconninfoOption* options = PQconninfoParse(text.toUtf8().constData(), &message);
    if (!options) {
        const QString why = message ? QString::fromUtf8(message).trimmed() : QString();
        PQfreemem(message);
        // libpq repeats the part it could not read, which may hold a secret.
        *error = url ? QStringLiteral("The PostgreSQL address is not a valid URL")
                     : QStringLiteral("The PostgreSQL address is not a valid connection string");
        *error += mayHoldSecret(text) || why.isEmpty() ? QStringLiteral(".")
                                                       : QStringLiteral(": %1").arg(why);
        return false;
    }
    s->backend = ConnectionSettings::Backend::PostgreSql;
    s->dialect = Dialect::PostgreSql;
    s->pgUnnamedStatements = unnamed;
    bool hasSecret = false;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val)
            continue;
        const QString key = QString::fromUtf8(o->keyword);
        const QString value = QString::fromUtf8(o->val);
        if (isSecretKey(key)) {
            hasSecret = hasSecret || !value.isEmpty();
        } else if (key == QLatin1String("host")) {
            s->pgHost = value;
        } else if (key == QLatin1String("dbname")) {
            s->pgDatabase = value;
        } else if (key == QLatin1String("user")) {
            s->pgUser = value;
        } else if (key == QLatin1String("port")) {
            bool single = false;
            const int port = value.toInt(&single);
            if (single)
                s->pgPort = port;
            else if (!value.isEmpty())
                s->pgParameters.append({key, value});
        } else {
            s->pgParameters.append({key, value});
        }
    }
    PQconninfoFree(options);
    // "user:password" in a URL's user part with its colon percent-encoded (%3A) reaches libpq as
    // a user name with a colon: a password all the same, which messages would repeat.
    if (hasSecret || s->pgUser.contains(QLatin1Char(':'))) {
        *error = passwordRefusal();
        return false;
    }
    // A database name that is itself an address (libpq and its tools may read it as one) could
    // carry a password past the checks above.
    if (s->pgDatabase.contains(QLatin1Char('=')) || s->pgDatabase.contains(QLatin1String("://"))) {
        *error = mayHoldSecret(s->pgDatabase)
                     ? passwordRefusal()
                     : QStringLiteral(
                           "The PostgreSQL address's database name is another "
                           "address; name the database alone.");
        return false;
    }
    if (s->pgDatabase.isEmpty()) {
        *error = QStringLiteral("The PostgreSQL address names no database.");
        return false;
    }
    return true;
}

// libpq's key=value form: "host=... dbname=...", as psql takes it.
bool looksLikeConnectionString(const QString& address) {
    static const QRegularExpression pair(QStringLiteral("^[A-Za-z_]+\\s*="));
    return pair.match(address).hasMatch();
}

bool parseOdbc(const QString& rest, ConnectionSettings* s, QString* error) {
    // A password in any form the drivers take one: the PWD and PASSWORD keys, the libpq options
    // PostgreSQL's driver passes on (pqopt={password=...}, sslpassword=...), braces around a
    // value, and a URL's user part (user:password@).
    static const QRegularExpression passwordKey(QStringLiteral("(pwd|password)\\s*="),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression userPart(QStringLiteral("://[^/?#;{}]*:[^/?#;{}]*@"));
    static const QRegularExpression dialectKey(
        QStringLiteral("(^|;)\\s*ZantoDialect\\s*=\\s*([A-Za-z0-9]*)\\s*(;|$)"),
        QRegularExpression::CaseInsensitiveOption);
    if (rest.trimmed().isEmpty()) {
        *error = QStringLiteral("The ODBC address names no data source.");
        return false;
    }
    if (passwordKey.match(rest).hasMatch() || userPart.match(rest).hasMatch()) {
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
    // A driver may read text that is not valid Unicode otherwise than this program does (a lone
    // surrogate joined with the character after it).
    if (const qsizetype bad = UnicodeText::firstInvalid(address); bad >= 0) {
        *error = QStringLiteral("The database address holds %1, which is not a character.")
                     .arg(UnicodeText::codeAt(address, bad));
        return false;
    }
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
        ok = parsePostgres(trimmed, true, &s, error);
    } else if (trimmed.startsWith(QLatin1String("odbc:"), Qt::CaseInsensitive)) {
        ok = parseOdbc(trimmed.mid(5), &s, error);
    } else if (looksLikeConnectionString(trimmed)) {
        ok = parsePostgres(trimmed, false, &s, error);
    } else {
        *error = QStringLiteral(
            "Unknown database address; use sqlite:PATH, postgresql://HOST/DBNAME, "
            "host=HOST dbname=DBNAME or odbc:DSN.");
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
    return fromAddress(DatabaseAddress::choose(), error);
}

ConnectionSettings ConnectionSettings::fromAddress(const DatabaseAddress& address, QString* error) {
    if (!address.fileError.isEmpty() && address.origin == DatabaseAddress::Origin::Default) {
        *error = QStringLiteral("Cannot read the configuration file: %1").arg(address.fileError);
        return {};
    }
    if (address.text.trimmed().isEmpty())
        return defaultFile();
    ConnectionSettings s;
    QString why;
    if (!parse(address.text, &s, &why)) {
        *error = QStringLiteral("Cannot use the database %1: %2").arg(address.originText(), why);
        return {};
    }
    return s;
}

QString ConnectionSettings::driverName() const {
    switch (backend) {
        case Backend::Sqlite:
            return QStringLiteral("QSQLITE");
        case Backend::PostgreSql:
            return {};
        case Backend::Odbc:
            return QStringLiteral("QODBC");
    }
    return {};
}

QString ConnectionSettings::pgParameter(const QString& key) const {
    for (const auto& [k, v] : pgParameters)
        if (k == key)
            return v;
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
            else if (const QString ports = pgParameter(QStringLiteral("port")); !ports.isEmpty())
                where += QStringLiteral(" (ports %1)").arg(ports);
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
