/*
 * Picks the session for the configured database and holds the refusal that sessions without COPY
 * inherit. forDatabase opens the shared Database first, because its settings are read there, then
 * either opens a separate libpq connection or wraps the existing Qt SQL one.
 */
#include "AdminSession.h"

#include "ConnectionSettings.h"
#include "Database.h"
#include "PgConnection.h"

namespace zanto {

bool AdminSession::copyRows(const QString&, const QStringList&, const QList<QVariantList>&,
                            QString* error) {
    if (error)
        *error = QStringLiteral("This database takes rows as INSERT statements only.");
    return false;
}

std::unique_ptr<AdminSession> AdminSession::forDatabase(QString* error) {
    QString ignored;
    // Without an error pointer the reasons go to a local string, so the later steps need no test.
    QString* why = error ? error : &ignored;
    // Database::open() reads the settings and, on SQLite, makes the file as the command asked.
    if (!Database::open()) {
        *why = Database::openError();
        return nullptr;
    }
    const ConnectionSettings& settings = Database::settings();
    if (settings.backend == ConnectionSettings::Backend::PostgreSql) {
        auto connection = std::make_unique<PgConnection>();
        QString failure;
        if (!connection->open(settings, &failure)) {
            *why = QStringLiteral("Cannot open the %1: %2")
                       .arg(settings.describe(), failure.trimmed());
            return nullptr;
        }
        return onPostgres(std::move(connection));
    }
    // QSqlDatabase is a handle, so the session shares this connection instead of opening another.
    QSqlDatabase db = Database::connection();
    if (!db.isValid() || !db.isOpen()) {
        *why = Database::openError();
        return nullptr;
    }
    return onQt(db, Database::dialect());
}

}  // namespace zanto
