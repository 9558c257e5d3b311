/*
 * Carries out init, demo, check, backup and restore on the configured database; runDatabaseCommand
 * picks the function by the first word. Each checks its words before it opens the database, then
 * goes through openDatabaseOrReport and works on an administration session or on the SQLite
 * handle. Results go to standard output, failures to standard error, and the exit status travels
 * back as the return value. The settings and the connection are shared state in Database, so a
 * change of the creation mode has to come before the open. openBeforeCommand leaves its outcome in
 * a flag that openDatabaseOrReport reads.
 */
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <memory>

#include <unistd.h>

#include "Commands.h"
#include "data/AdminSession.h"
#include "data/Database.h"
#include "data/DatabaseAddress.h"
#include "data/DemoData.h"
#include "data/Schema.h"
#include "data/SchemaCheck.h"
#include "data/SqliteBackup.h"
#include "data/SqliteEngine.h"
#include "data/StampGuard.h"
#include "data/UpgradeCheck.h"
#include "ui/forms/MessageBox.h"

namespace zanto::host {

namespace {

// Hands back the status along with printing the message, so that a failing step can end in one
// return statement. openSession drops the status and gives nullptr instead.
int databaseError(const QString& text) {
    std::fprintf(stderr, "zanto-attorney: %s\n", qPrintable(text));
    return ExitDatabase;
}

// Opens the database for a command that may create it: a missing SQLite file is created.
bool openCreating() {
    // The settings and their origin are passed back as they are; only the creation mode changes.
    // It has to be set before the open below, because it decides what opening a missing file does.
    Database::configure(Database::settings(), Database::Creation::CreateIfMissing,
                        Database::addressOrigin());
    return openDatabaseOrReport();
}

// The administration session on the database just opened; nullptr once its failure is told.
std::unique_ptr<AdminSession> openSession() {
    QString error;
    // Needs the database to be open already. The failure is printed here, so a caller that gets
    // nullptr returns ExitDatabase and adds no message of its own.
    std::unique_ptr<AdminSession> session = AdminSession::forDatabase(&error);
    if (!session)
        databaseError(error);
    return session;
}

// The server's check of the user-id stamps: turned on or off, or kept as it is (made again for
// tables added since), on the session that put the tables in place.
int initStamps(AdminSession& session, StampGuard::Request request) {
    QString error;
    bool on = false;
    if (!StampGuard::apply(session, request, &on, &error))
        return databaseError(
            QStringLiteral("Cannot set the server's check of the user-id stamps in the %1: %2")
                .arg(Database::settings().describe(), error));
    // The state reported in on chooses the text, not the request alone. With Keep, a server that
    // checks the stamps gets the first text, and one that does not gets no text at all.
    if (on)
        std::printf(
            "The server takes a user-id stamp only when it is the role of the session that "
            "writes it, in upper case (db init --stamp-by-role=off turns this off).\n");
    else if (request == StampGuard::Request::Off)
        std::printf(
            "The server no longer checks the user-id stamps: any client may write any user "
            "id.\n");
    return ExitOk;
}

// Where db init --fix reports its changes without --report: beside an SQLite file, else in the
// current folder; named by the time, so that no earlier report is written over.
QString defaultFixReport() {
    // UTC has no hour that comes twice when clocks are set back, so a later run gets a later name.
    // Two runs within one second would share a name; the exclusive open in writeFixReport then
    // refuses the second.
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // For an SQLite file court.db the result is court.db-fix-STAMP.txt in the same folder, so the
    // report is found next to the data it describes.
    const ConnectionSettings& s = Database::settings();
    if (s.backend == ConnectionSettings::Backend::Sqlite && !s.sqlitePath.isEmpty())
        return s.sqlitePath + QStringLiteral("-fix-%1.txt").arg(stamp);
    return QDir::current().absoluteFilePath(QStringLiteral("zanto-attorney-fix-%1.txt").arg(stamp));
}

// The report of db init --fix: a new file only its owner may read (it holds the values as they
// were), on disk before the changes are committed.
bool writeFixReport(const QString& path, const QList<UpgradeFinding>& changes, QString* error) {
    QFile file(path);
    // NewOnly makes the open fail when the file is there, even if it appeared after init looked
    // for it. This failure removes nothing, because the file at that path is not one this call
    // made.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *error = QStringLiteral("Cannot write the report %1: %2").arg(path, file.errorString());
        return false;
    }
    QByteArray text =
        QStringLiteral(
            "db init --fix on the %1, %2 UTC: %3 change(s), made in one "
            "transaction\n")
            .arg(Database::settings().describe(),
                 QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
            .arg(changes.size())
            .toUtf8();
    for (const UpgradeFinding& f : changes)
        text += f.reportLine().toUtf8() + '\n';
    // The order matters: write may leave bytes in QFile's buffer, flush hands them to the system,
    // and fsync waits until they are on the disk. A short write, as on a full disk, counts as a
    // failure too. The error text is taken before close, which can reset it, and the incomplete
    // file is then removed so that no half report stays behind.
    if (file.write(text) != text.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        *error = QStringLiteral("Cannot write the report %1: %2").arg(path, file.errorString());
        file.close();
        QFile::remove(path);
        return false;
    }
    return true;
}

// db init [--fix [--report FILE]] [--stamp-by-role[=on|off]]: creates what is missing and brings
// an older database up to today's tables. Stored values that today's tables refuse are listed,
// one line each on standard output, and nothing is changed (status 1); --fix mends them in the
// same transaction.
int init(const QStringList& args) {
    // Keep stands for the option left out. When --stamp-by-role is given several times the last
    // one counts, since each overwrites the one before.
    StampGuard::Request stamps = StampGuard::Request::Keep;
    bool fix = false;
    // A null report means that --report was not given, an empty one that it came with an empty
    // name. The two tests after the loop rely on this difference.
    QString report;
    // With --fix --report out.txt, the ++i inside the --report branch takes out.txt and the loop
    // goes on behind it. A second --report, or one with no word after it, does not meet that
    // branch's condition and ends as an unknown argument.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--stamp-by-role") || a == QLatin1String("--stamp-by-role=on"))
            stamps = StampGuard::Request::On;
        else if (a == QLatin1String("--stamp-by-role=off"))
            stamps = StampGuard::Request::Off;
        else if (a == QLatin1String("--fix"))
            fix = true;
        else if (a == QLatin1String("--report") && i + 1 < args.size() && report.isNull())
            report = args.at(++i);
        else
            return usageError(QStringLiteral("Unknown argument \"%1\" for db init.").arg(a));
    }
    if (!report.isNull() && !fix)
        return usageError(QStringLiteral("db init --report goes with --fix."));
    if (!report.isNull() && report.isEmpty())
        return usageError(QStringLiteral("db init --report needs a FILE."));
    // Judged by the backend, not by the SQL dialect: a PostgreSQL database reached through an ODBC
    // data source does not count here, and --stamp-by-role is refused for it.
    const bool postgres = Database::settings().backend == ConnectionSettings::Backend::PostgreSql;
    if (stamps != StampGuard::Request::Keep && !postgres)
        return usageError(
            QStringLiteral("db init --stamp-by-role is for a court on a PostgreSQL server "
                           "named by a PostgreSQL address, whose login roles the server "
                           "checks the stamps against; the %1 is not one.")
                .arg(Database::settings().describe()));
    if (!openCreating())
        return ExitDatabase;
    const std::unique_ptr<AdminSession> session = openSession();
    if (!session)
        return ExitDatabase;
    const QString name = Database::settings().describe();
    // The name is settled once, because it is tested, written, removed and printed further down,
    // and a second call of defaultFixReport could give a later time. A name from the user is made
    // absolute, so the printed path holds in every folder.
    const QString target = !fix               ? QString()
                           : report.isEmpty() ? defaultFixReport()
                                              : QDir::current().absoluteFilePath(report);
    // Tested before Schema::create, so that a name already taken ends the command while the tables
    // are still untouched. The exclusive open in writeFixReport remains the deciding test.
    if (fix && QFileInfo::exists(target)) {
        std::fprintf(stderr, "zanto-attorney: %s exists; name another report with --report.\n",
                     qPrintable(target));
        return ExitFailed;
    }
    // True once this run has written a complete report. It guards the removal after a failed
    // create: if writeFixReport itself failed the flag stays false, and a file that someone else
    // put at that path is left alone.
    bool reported = false;
    // The callback holds target and reported by reference, so both have to be declared before
    // check and live as long as it does. It gives its result back as well as storing it, which
    // lets check learn that the report could not be written.
    UpgradeCheck check(fix ? UpgradeCheck::Mode::Mend : UpgradeCheck::Mode::Refuse,
                       [&](const QList<UpgradeFinding>& changes, QString* error) {
                           reported = writeFixReport(target, changes, error);
                           return reported;
                       });
    QString error;
    if (!Schema::create(*session, Database::dialect(), &error, &check)) {
        if (reported)
            QFile::remove(target);  // nothing of it was committed
        // Parts the two kinds of failure. Refused values give the list and ExitFailed, since the
        // user can act on them with --fix; other failures to create the tables are database
        // errors.
        if (check.refused()) {
            for (const UpgradeFinding& f : check.findings())
                std::printf("%s\n", qPrintable(f.line()));
            // Standard output is buffered when it goes to a file or a pipe, standard error is not.
            // Flushing first keeps the list ahead of the sentence that says "see above".
            std::fflush(stdout);
            std::fprintf(stderr,
                         "zanto-attorney: the %s holds values today's tables refuse "
                         "(see above): %s\n",
                         qPrintable(name), qPrintable(error));
            return ExitFailed;
        }
        return databaseError(
            QStringLiteral("Cannot create the tables in the %1: %2").arg(name, error));
    }
    // If the callback never ran, reported is still false, and with --fix that is told as nothing
    // to mend. The count comes from the findings of check, which in this mode are the changes
    // made.
    if (reported)
        std::printf("%lld stored value(s) mended; each change is in %s.\n",
                    static_cast<long long>(check.findings().size()), qPrintable(target));
    else if (fix)
        std::printf("Nothing to mend: every stored value is within today's limits.\n");
    std::printf("The court tables are in place in the %s.\n", qPrintable(name));
    // The stamps come last because their triggers belong to tables that must exist by then. If
    // this step fails the command returns its status, although the tables are already in place.
    if (postgres)
        return initStamps(*session, stamps);
    return ExitOk;
}

// db demo: creates the tables where they are missing, stops at a database that holds data unless
// --replace is given, and then has DemoData fill it. A size that is not named keeps the value
// DemoSizes starts with.
int demo(const QStringList& args) {
    DemoSizes sizes;
    bool replace = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // This option takes no value, so it is dealt with before the code below that reads a
        // number from the next word.
        if (a == QLatin1String("--replace")) {
            replace = true;
            continue;
        }
        // Points at the size to set, so that one piece of code reads the number for all of these
        // options. With --cases 500, target is sizes.caseRows, n becomes 500, and the ++i at the
        // end steps over the 500.
        int* target = nullptr;
        if (a == QLatin1String("--attorneys"))
            target = &sizes.attorneys;
        else if (a == QLatin1String("--cases"))
            target = &sizes.caseRows;
        else if (a == QLatin1String("--appointments"))
            target = &sizes.appointments;
        else if (a == QLatin1String("--payments"))
            target = &sizes.payments;
        else if (a == QLatin1String("--zips"))
            target = &sizes.zipCodes;
        else
            return usageError(QStringLiteral("Unknown argument \"%1\" for db demo.").arg(a));
        bool ok = false;
        // ok stays false when no word follows, so a missing number, a word that is no number and
        // one too large for an int share one message with a negative number. 0 is accepted.
        const int n = i + 1 < args.size() ? args.at(i + 1).toInt(&ok) : 0;
        if (!ok || n < 0)
            return usageError(QStringLiteral("%1 needs a whole number of 0 or more.").arg(a));
        *target = n;
        ++i;
    }
    if (!openCreating())
        return ExitDatabase;
    const std::unique_ptr<AdminSession> session = openSession();
    if (!session)
        return ExitDatabase;
    const QString name = Database::settings().describe();
    QString error;
    if (!Schema::create(*session, Database::dialect(), &error))
        return databaseError(
            QStringLiteral("Cannot create the tables in the %1: %2").arg(name, error));
    // The answer counts only while error is empty. The text is therefore tested before hasData is
    // used, or a failed read could pass for an empty database and be filled.
    const bool hasData = Schema::hasData(*session, &error);
    if (!error.isEmpty())
        return databaseError(error);
    if (hasData) {
        if (!replace) {
            std::fprintf(stderr,
                         "zanto-attorney: the %s already holds data; db demo --replace empties "
                         "it first.\n",
                         qPrintable(name));
            return ExitFailed;
        }
        if (!Schema::clear(*session, Database::dialect(), &error))
            return databaseError(error);
    }
    // Started after the tables are made and old rows are cleared, so the printed time covers the
    // generation alone. 2500 milliseconds are printed as 2.5 s.
    QElapsedTimer timer;
    timer.start();
    // The progress steps go to standard error, which leaves standard output to the closing line.
    const bool ok = DemoData::generate(
        *session, Database::dialect(), sizes, &error,
        [](const QString& step) { std::fprintf(stderr, "%s\n", qPrintable(step)); });
    if (!ok)
        return databaseError(QStringLiteral("Cannot write the demo court: %1").arg(error));
    std::printf("Demo court written to the %s in %.1f s.\n", qPrintable(name),
                static_cast<double>(timer.elapsed()) / 1000.0);
    return ExitOk;
}

// db check [--quick]: what the program needs and the database lacks, one line each on standard
// output; status 3 when anything is missing or the database cannot be read.
// The SQL tab's own address, when one is named: it must be usable on this court, connect, and
// name a role that may only select (the connection checks the role).
int checkReadingAddress() {
    // The choice takes into account where the main address came from, hence the origin as
    // argument. A blank text means that no separate address is named, which is no failure.
    const DatabaseAddress named = DatabaseAddress::chooseReading(Database::addressOrigin());
    if (named.text.trimmed().isEmpty())
        return ExitOk;
    // Two tests in this order: whether the address may be used with this court, then whether it
    // connects. The reason of the first comes back in refused, that of the second is kept by
    // Database::openError().
    DatabaseFailure refused;
    if (!Database::readingUsable(&refused))
        return databaseError(refused.text);
    if (!Database::postgresForReading())
        return databaseError(Database::openError());
    std::printf("The SQL tab's own address (%s) connects, as a role that may only select.\n",
                qPrintable(named.originText()));
    return ExitOk;
}

// The server's check of the user-id stamps, where db init turned it on: every stamp column's
// triggers there and enabled.
int checkStamps(AdminSession& session, const QString& name) {
    QString error;
    bool on = false;
    QStringList findings;
    if (!StampGuard::check(session, &on, &findings, &error))
        return databaseError(QStringLiteral("Cannot check the %1: %2").arg(name, error));
    // The findings are listed and flushed before the closing message on standard error, which
    // refers to them as "above".
    for (const QString& finding : findings)
        std::printf("%s\n", qPrintable(finding));
    std::fflush(stdout);
    if (!findings.isEmpty())
        return databaseError(QStringLiteral("The server's check of the user-id stamps in the %1 "
                                            "is open in places (see above); db init puts it "
                                            "back.")
                                 .arg(name));
    // With the check turned off and no findings, nothing is printed and the status is ExitOk: a
    // court may do without it.
    if (on)
        std::printf(
            "The server takes a user-id stamp only when it is the role of the session that "
            "writes it (db init --stamp-by-role).\n");
    return ExitOk;
}

// Looks at the tables first, then at the stamp check of a PostgreSQL address, then at the SQL
// tab's own address. The first part that fails ends the command, so a later part may have more to
// tell once the earlier one is mended.
int check(const QStringList& args) {
    SchemaCheck::Depth depth = SchemaCheck::Depth::Full;
    for (const QString& a : args) {
        if (a != QLatin1String("--quick"))
            return usageError(QStringLiteral("Unknown argument \"%1\" for db check.").arg(a));
        depth = SchemaCheck::Depth::Quick;
    }
    // The file is checked as it is: opened to read only, never created.
    if (Database::settings().backend == ConnectionSettings::Backend::Sqlite)
        Database::configure(Database::settings(), Database::Creation::ReadOnly,
                            Database::addressOrigin());
    if (!openDatabaseOrReport())
        return ExitDatabase;
    const QString name = Database::settings().describe();
    const std::unique_ptr<AdminSession> session = openSession();
    if (!session)
        return ExitDatabase;
    // Findings and error are separate results. The findings are printed before error is looked at,
    // so what a broken-off run did find is still shown, and the error then decides the closing
    // message.
    const SchemaCheck::Result result = SchemaCheck::run(*session, Database::dialect(), depth);
    for (const QString& finding : result.findings)
        std::printf("%s\n", qPrintable(finding));
    std::fflush(stdout);
    if (!result.error.isEmpty())
        return databaseError(QStringLiteral("Cannot check the %1: %2").arg(name, result.error));
    if (!result.findings.isEmpty())
        return databaseError(
            QStringLiteral("The %1 is not as the program needs it (see above).").arg(name));
    // Each text claims no more than was checked. The quick SQLite check does not compare indexes
    // with their tables, and where indexesChecked is false the text says that the indexes were
    // left out.
    if (Database::dialect() == Dialect::Sqlite && depth == SchemaCheck::Depth::Quick)
        std::printf(
            "The court tables, columns and indexes are in place in the %s, and SQLite's quick "
            "check found the file sound (the indexes' contents were not compared with their "
            "tables).\n",
            qPrintable(name));
    else if (Database::dialect() == Dialect::Sqlite)
        std::printf(
            "The court tables, columns and indexes are in place in the %s, and the file "
            "is intact.\n",
            qPrintable(name));
    else if (result.indexesChecked)
        std::printf("The court tables, columns and indexes are in place in the %s.\n",
                    qPrintable(name));
    else
        std::printf(
            "The court tables and columns can be read in the %s (the library's indexes "
            "are the court system's own and are not checked).\n",
            qPrintable(name));
    // The same condition as in init, so the stamps are checked just on the kind of database where
    // init can turn that check on.
    if (Database::settings().backend == ConnectionSettings::Backend::PostgreSql) {
        if (const int status = checkStamps(*session, name); status != ExitOk)
            return status;
    }
    return checkReadingAddress();
}

// The arguments of db backup and db restore: one FILE and --replace; a usage error's status
// otherwise.
int fileAndReplace(const QStringList& args, const QString& command, const QString& needs,
                   QString* file, bool* replace) {
    // file has to come in empty and replace false. A second FILE is noticed by file being filled
    // already, so db backup a.db b.db is refused at b.db. A name that begins with two dashes is
    // taken for an option and has to be written as ./--name.
    for (const QString& a : args) {
        if (a == QLatin1String("--replace"))
            *replace = true;
        else if (a.startsWith(QLatin1String("--")) || !file->isEmpty())
            return usageError(QStringLiteral("Unknown argument \"%1\" for %2.").arg(a, command));
        else
            *file = a;
    }
    if (file->isEmpty())
        return usageError(QStringLiteral("%1 needs %2.").arg(command, needs));
    return ExitOk;
}

// db backup FILE [--replace]: an online copy of the embedded SQLite file.
int backup(const QStringList& args) {
    QString file;
    bool replace = false;
    if (const int status =
            fileAndReplace(args, QStringLiteral("db backup"),
                           QStringLiteral("the FILE to write the copy to"), &file, &replace);
        status != ExitOk)
        return status;
    // Decided from the settings before the open: the copy below works on an SQLite handle, which
    // the other backends do not have. The message for each names the tools to use instead.
    switch (Database::settings().backend) {
        case ConnectionSettings::Backend::Sqlite:
            break;
        case ConnectionSettings::Backend::PostgreSql:
            return usageError(QStringLiteral(
                "db backup copies the embedded SQLite file only; back up a PostgreSQL "
                "database with pg_dump."));
        case ConnectionSettings::Backend::Odbc:
            return usageError(QStringLiteral(
                "db backup copies the embedded SQLite file only; back up the database behind "
                "an ODBC data source with its own tools (pg_dump for PostgreSQL, the system's "
                "save commands for DB2 for i)."));
    }
    // A relative name is taken from the current folder and freed of "." and ".." parts, so the
    // messages show the full path of the copy.
    const QString target = QDir::cleanPath(QDir::current().absoluteFilePath(file));
    if (!openDatabaseOrReport())
        return ExitDatabase;
    const QString name = Database::settings().describe();
    QString error;
    // The copy runs through the connection just opened and is given its busy timeout, since others
    // may be writing to the file meanwhile. Failed leaves the switch for the error return below,
    // which prints the text that copy left in error.
    switch (SqliteBackup::copy(SqliteEngine::handle(Database::connection()), target, replace,
                               Database::busyTimeout(), &error)) {
        case SqliteBackup::Outcome::Copied:
            std::printf("The %s is copied to %s.\n", qPrintable(name), qPrintable(target));
            return ExitOk;
        case SqliteBackup::Outcome::Exists:
            std::fprintf(stderr, "zanto-attorney: %s exists; db backup --replace writes over it.\n",
                         qPrintable(target));
            return ExitFailed;
        case SqliteBackup::Outcome::Failed:
            break;
    }
    return databaseError(
        QStringLiteral("Cannot back up the %1 to %2: %3").arg(name, target, error));
}

// db restore FILE [--replace]: puts a copy made by db backup in the place of the embedded SQLite
// file; one with fewer rows in a table than the court is put there only with --replace.
int restore(const QStringList& args) {
    QString file;
    bool replace = false;
    if (const int status =
            fileAndReplace(args, QStringLiteral("db restore"),
                           QStringLiteral("the FILE that holds the copy"), &file, &replace);
        status != ExitOk)
        return status;
    if (Database::settings().backend != ConnectionSettings::Backend::Sqlite)
        return usageError(QStringLiteral(
            "db restore puts a copy in the place of the embedded SQLite file only; restore a "
            "PostgreSQL database with pg_restore."));
    const QString source = QDir::cleanPath(QDir::current().absoluteFilePath(file));
    // The court's own database has to open as well, because the copy is put in through its handle
    // and the row counts are compared with those it holds.
    if (!openDatabaseOrReport())
        return ExitDatabase;
    const QString name = Database::settings().describe();
    std::vector<SqliteBackup::TableRows> rows;
    QString error;
    const SqliteBackup::RestoreOutcome outcome =
        SqliteBackup::restore(SqliteEngine::handle(Database::connection()), source, replace,
                              Database::busyTimeout(), &rows, &error);
    // Summed before the switch, since two outcomes print the totals. Tables with 100 and 20 rows
    // in the court and 90 and 20 in the copy give 120 and 110.
    qint64 court = 0;
    qint64 copy = 0;
    for (const SqliteBackup::TableRows& table : rows) {
        court += table.court;
        copy += table.copy;
    }
    switch (outcome) {
        case SqliteBackup::RestoreOutcome::Restored:
            std::printf("The %s now holds the copy %s (rows: %lld; the court held %lld).\n",
                        qPrintable(name), qPrintable(source), static_cast<long long>(copy),
                        static_cast<long long>(court));
            return ExitOk;
        case SqliteBackup::RestoreOutcome::WouldLoseRows:
            std::fprintf(stderr,
                         "zanto-attorney: the %s holds more rows than %s; nothing was "
                         "changed. Rows in the court database and in the copy:\n",
                         qPrintable(name), qPrintable(source));
            // Lists the tables whose counts differ in either direction, so one with more rows in
            // the copy shows up too. The column widths are those of the total line below, which
            // keeps the numbers aligned.
            for (const SqliteBackup::TableRows& table : rows) {
                if (table.court != table.copy)
                    std::fprintf(stderr, "  %-18s %10lld %10lld\n", qPrintable(table.table),
                                 static_cast<long long>(table.court),
                                 static_cast<long long>(table.copy));
            }
            std::fprintf(stderr,
                         "  %-18s %10lld %10lld\n"
                         "db restore --replace puts the copy in its place all the same.\n",
                         "all tables", static_cast<long long>(court), static_cast<long long>(copy));
            return ExitFailed;
        // Kept apart from Failed so that the message points at the named file and not at the court
        // database.
        case SqliteBackup::RestoreOutcome::NotACourt:
            return databaseError(
                QStringLiteral("%1 holds no court database to restore (%2); the %3 is unchanged.")
                    .arg(source, error, name));
        case SqliteBackup::RestoreOutcome::Failed:
            break;
    }
    return databaseError(QStringLiteral("Cannot restore the %1 from %2 (it is unchanged): %3")
                             .arg(name, source, error));
}

// Set when openBeforeCommand found the database closed to this run; Database::openError() keeps
// why.
bool failedBeforeCommand = false;

}  // namespace

// Sets the flag anew from each attempt and leaves the reason in Database. After a success
// openDatabaseOrReport still calls Database::open(), and so relies on that call succeeding for a
// database that is open.
bool openBeforeCommand() {
    failedBeforeCommand = !Database::open();
    return !failedBeforeCommand;
}

bool openDatabaseOrReport() {
    // Built before the open, because the success line and the error text both end with it.
    const QString origin =
        QStringLiteral(" (%1)").arg(DatabaseAddress::originText(Database::addressOrigin()));
    // The flag is tested first, so that after an earlier failure Database::open() is skipped and
    // the text below is the reason kept from that attempt. The line goes to standard error to
    // leave standard output to the command's answer.
    if (!failedBeforeCommand && Database::open()) {
        std::fprintf(stderr, "zanto-attorney: the %s%s\n",
                     qPrintable(Database::settings().describe()), qPrintable(origin));
        return true;
    }
    const QString text = Database::openError() + origin;
    std::fprintf(stderr, "zanto-attorney: %s\n", qPrintable(text));
    // The application object tells whether a box can be shown: for a plain QCoreApplication, or
    // none at all, the cast gives nullptr and the message stays on standard error.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        MessageBox::showDatabaseError(nullptr, -1, text);
    return false;
}

// The host options go unused, since the subcommands take the address from Database::settings().
// The empty list is turned away first because args.first() needs an element; each function then
// gets the words behind its own name.
int runDatabaseCommand(const HostOptions&, const QStringList& args) {
    if (args.isEmpty())
        return usageError(QStringLiteral("db needs init, demo, check, backup or restore."));
    if (args.first() == QLatin1String("init"))
        return init(args.mid(1));
    if (args.first() == QLatin1String("demo"))
        return demo(args.mid(1));
    if (args.first() == QLatin1String("check"))
        return check(args.mid(1));
    if (args.first() == QLatin1String("backup"))
        return backup(args.mid(1));
    if (args.first() == QLatin1String("restore"))
        return restore(args.mid(1));
    return usageError(QStringLiteral("Unknown db command \"%1\".").arg(args.first()));
}

}  // namespace zanto::host
