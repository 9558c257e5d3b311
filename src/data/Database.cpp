#include "Database.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include "PreparedStatement.h"
#include "Schema.h"
#include "SqliteEngine.h"

namespace zanto {

namespace {

const char kConnectionName[] = "zanto";

struct State {
    bool configured = false;
    ConnectionSettings settings;
    Database::Creation creation = Database::Creation::ExistingOnly;
    QString openError;
    QString settingsError;
    QSqlError lastError;
    quint64 generation = 1;
    int depth = 0;
    int failCountdown = 0;
    QString failText;
};

State& state() {
    static State s;
    return s;
}

bool openSqlite(QSqlDatabase& db, const ConnectionSettings& s, Database::Creation creation,
                QString* error) {
    const QFileInfo file(s.sqlitePath);
    const bool existed = file.exists();
    if (!existed) {
        if (!s.isDefault && creation == Database::Creation::ExistingOnly) {
            *error = QStringLiteral("the file does not exist (db init creates it)");
            return false;
        }
        if (!QDir().mkpath(file.absolutePath())) {
            *error = QStringLiteral("its folder cannot be created");
            return false;
        }
    }
    db.setDatabaseName(s.sqlitePath);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    if (!SqliteEngine::configure(db, error))
        return false;
    if (!existed && !Schema::create(db, Dialect::Sqlite, error))
        return false;
    return true;
}

bool openPostgres(QSqlDatabase& db, const ConnectionSettings& s, QString* error) {
    db.setDatabaseName(s.pgDatabase);
    if (!s.pgUser.isEmpty())
        db.setUserName(s.pgUser);
    if (!s.pgHost.isEmpty())
        db.setHostName(s.pgHost);
    if (s.pgPort > 0)
        db.setPort(s.pgPort);
    db.setConnectOptions(QStringLiteral("application_name=zanto-attorney;connect_timeout=10"));
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    // "Already exists, skipping" and the like are no news to a clerk or a log.
    QSqlQuery(db).exec(QStringLiteral("SET client_min_messages TO warning"));
    return true;
}

bool openOdbc(QSqlDatabase& db, const ConnectionSettings& s, QString* error) {
    db.setDatabaseName(s.odbcConnection);
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    return true;
}

}  // namespace

void Database::configure(const ConnectionSettings& settings, Creation creation) {
    close();
    State& s = state();
    s.settings = settings;
    s.creation = creation;
    s.configured = true;
    s.openError.clear();
    s.settingsError.clear();
}

const ConnectionSettings& Database::settings() {
    State& s = state();
    if (!s.configured) {
        QString error;
        s.settings = ConnectionSettings::fromEnvironment(&error);
        s.configured = true;
        if (!error.isEmpty())
            s.settingsError =
                QStringLiteral("Cannot use the database named by ZANTO_DATABASE: %1").arg(error);
    }
    return s.settings;
}

bool Database::isOpen() {
    return QSqlDatabase::contains(QLatin1String(kConnectionName)) &&
           QSqlDatabase::database(QLatin1String(kConnectionName), false).isOpen();
}

bool Database::open() {
    if (isOpen())
        return true;
    const ConnectionSettings& settings = Database::settings();
    State& s = state();
    if (!s.settingsError.isEmpty()) {
        s.openError = s.settingsError;
        return false;
    }
    if (!QSqlDatabase::isDriverAvailable(settings.driverName())) {
        s.openError = QStringLiteral("Cannot open the %1: the Qt driver %2 is not installed.")
                          .arg(settings.describe(), settings.driverName());
        return false;
    }
    QSqlDatabase db =
        QSqlDatabase::addDatabase(settings.driverName(), QLatin1String(kConnectionName));
    QString error;
    bool ok = false;
    switch (settings.backend) {
        case ConnectionSettings::Backend::Sqlite:
            ok = openSqlite(db, settings, s.creation, &error);
            break;
        case ConnectionSettings::Backend::PostgreSql:
            ok = openPostgres(db, settings, &error);
            break;
        case ConnectionSettings::Backend::Odbc:
            ok = openOdbc(db, settings, &error);
            break;
    }
    if (!ok) {
        s.openError =
            QStringLiteral("Cannot open the %1: %2").arg(settings.describe(), error.trimmed());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QLatin1String(kConnectionName));
        return false;
    }
    s.openError.clear();
    s.depth = 0;
    return true;
}

QString Database::openError() {
    return state().openError;
}

void Database::close() {
    State& s = state();
    finalizeSqliteStatements();
    if (QSqlDatabase::contains(QLatin1String(kConnectionName))) {
        {
            QSqlDatabase db = QSqlDatabase::database(QLatin1String(kConnectionName), false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(QLatin1String(kConnectionName));
    }
    s.depth = 0;
    ++s.generation;
}

QSqlDatabase Database::connection() {
    if (!open())
        return QSqlDatabase();
    return QSqlDatabase::database(QLatin1String(kConnectionName), false);
}

Dialect Database::dialect() {
    return settings().dialect;
}

quint64 Database::generation() {
    return state().generation;
}

bool Database::begin() {
    State& s = state();
    QSqlDatabase db = connection();
    if (!db.isValid())
        return false;
    bool ok;
    QSqlQuery q(db);
    if (s.depth > 0) {
        ok = q.exec(QStringLiteral("SAVEPOINT zanto_%1").arg(s.depth));
    } else if (settings().backend == ConnectionSettings::Backend::Sqlite) {
        // Take the write lock at once, so two clerks' saves queue instead of deadlocking.
        ok = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        ok = db.transaction();
        if (!ok)
            s.lastError = db.lastError();
    }
    if (!ok && q.lastError().isValid())
        s.lastError = q.lastError();
    if (ok)
        ++s.depth;
    return ok;
}

bool Database::commit() {
    State& s = state();
    if (s.depth <= 0)
        return false;
    QSqlDatabase db = connection();
    QSqlQuery q(db);
    bool ok;
    if (s.depth > 1) {
        ok = q.exec(QStringLiteral("RELEASE SAVEPOINT zanto_%1").arg(s.depth - 1));
        if (!ok)
            s.lastError = q.lastError();
    } else if (settings().backend == ConnectionSettings::Backend::Sqlite) {
        ok = q.exec(QStringLiteral("COMMIT"));
        if (!ok)
            s.lastError = q.lastError();
    } else {
        // PostgreSQL refuses the commit of a transaction in which a statement failed.
        ok = db.commit();
        if (!ok)
            s.lastError = db.lastError();
    }
    if (!ok) {
        rollback();
        return false;
    }
    --s.depth;
    return true;
}

void Database::rollback() {
    State& s = state();
    if (s.depth <= 0)
        return;
    QSqlDatabase db = connection();
    QSqlQuery q(db);
    if (s.depth > 1) {
        q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT zanto_%1").arg(s.depth - 1));
        q.exec(QStringLiteral("RELEASE SAVEPOINT zanto_%1").arg(s.depth - 1));
    } else if (settings().backend == ConnectionSettings::Backend::Sqlite) {
        q.exec(QStringLiteral("ROLLBACK"));
    } else {
        db.rollback();
    }
    --s.depth;
}

int Database::transactionDepth() {
    return state().depth;
}

QSqlError Database::lastError() {
    return state().lastError;
}

void Database::failStatement(int nth, const QString& text) {
    State& s = state();
    s.failCountdown = nth;
    s.failText = text;
}

bool Database::takeInjectedFailure(qint32* number, QString* text) {
    State& s = state();
    if (s.failCountdown <= 0)
        return false;
    if (--s.failCountdown > 0)
        return false;
    // The number DB2 for i gives when the system cannot run a statement.
    *number = -901;
    *text = s.failText;
    return true;
}

}  // namespace zanto
