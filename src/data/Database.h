#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include "ConnectionSettings.h"
#include "Dialect.h"

namespace zanto {

// The one connection that every database service object of this thread shares. It opens on
// first use with the configured settings (the host program's --database, else ZANTO_DATABASE,
// else the embedded default file), so a new service object is ready for use.
class Database {
public:
    enum class Creation {
        // An SQLite file that is not there is an error (only the default file is created).
        ExistingOnly,
        // db init and db demo: create a missing SQLite file with the schema.
        CreateIfMissing
    };

    // Chooses the database for the next open; closes the current connection.
    static void configure(const ConnectionSettings& settings,
                          Creation creation = Creation::ExistingOnly);
    static const ConnectionSettings& settings();

    // Opens the connection unless it is open; on failure returns false and keeps a message
    // that names the database (never a password) for openError().
    static bool open();
    static bool isOpen();
    static QString openError();
    static void close();

    // The shared connection, opened if need be (invalid when it cannot be opened).
    static QSqlDatabase connection();
    static Dialect dialect();
    // Increases whenever the connection is closed, so that statements prepared on an earlier
    // connection are dropped instead of used.
    static quint64 generation();

    // Transactions on the shared connection. They nest: an inner one is a savepoint.
    static bool begin();
    static bool commit();
    static void rollback();
    static int transactionDepth();
    static QSqlError lastError();

    // Fault injection for tests: the nth statement run from now (1 = the next) fails with the
    // given text as if the engine had refused it. 0 turns injection off.
    static void failStatement(int nth, const QString& text = QStringLiteral("Injected failure"));
    // Called once per statement by the service; true (with the error) when this one must fail.
    static bool takeInjectedFailure(qint32* number, QString* text);
};

}  // namespace zanto
