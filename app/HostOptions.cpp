/*
 * Splits the command line into host options and the command, and holds the number parsers and
 * usage messages the commands share. parseHostOptions reads options up to the first command word
 * and passes everything after it on untouched; it then fills in a missing user id from the
 * operating system. Parsing failures come back as an empty optional, and the caller words the
 * message or prints the one left in error.
 */
#include "HostOptions.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>

namespace zanto::host {

// Writes error only when it returns nullopt. An empty command is no failure here, so the caller
// has to look at it.
std::optional<HostOptions> parseHostOptions(const QStringList& arguments, QString* error) {
    HostOptions options;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        // Once the command has begun, later words are not examined, which is how a subcommand gets
        // its own options. --user SMITH db check --quick gives the user id SMITH and the command
        // db, check, --quick.
        if (!options.command.isEmpty()) {
            options.command << a;
            continue;
        }
        // Takes the next word as the value of the current option and moves i onto it, so that the
        // loop does not read it again. It works on the loop's own i by reference; a missing or
        // empty word leaves i and the target as they were.
        auto value = [&](QString* target) {
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
                *error = QStringLiteral("%1 needs a value.").arg(a);
                return false;
            }
            *target = arguments.at(++i);
            return true;
        };
        if (a == QLatin1String("--database")) {
            if (!value(&options.database))
                return std::nullopt;
        } else if (a.startsWith(QLatin1String("--database="))) {
            // 11 is the length of "--database=", so --database=sqlite:court.db leaves
            // sqlite:court.db. The 7 further down is the length of "--user=" in the same way.
            options.database = a.mid(11);
            if (options.database.isEmpty()) {
                *error = QStringLiteral("--database needs a value.");
                return std::nullopt;
            }
        } else if (a == QLatin1String("--user")) {
            if (!value(&options.userId))
                return std::nullopt;
        } else if (a.startsWith(QLatin1String("--user="))) {
            options.userId = a.mid(7);
        } else if (a.startsWith(QLatin1String("--")) && a != QLatin1String("--help")) {
            *error = QStringLiteral("Unknown option %1.").arg(a);
            return std::nullopt;
        } else {
            // Also reached by --help, which the branch above lets through: it becomes a command
            // word for the caller to recognise.
            options.command << a;
        }
    }
    // Only the name from the operating system is put in upper case; an id given with --user is
    // kept as typed.
    if (options.userId.isEmpty())
        options.userId = operatingSystemUser();
    return options;
}

// Asks for the effective user, which under a changed user id is the account the program acts as.
// USER serves when the system has no entry for that account, and the result is empty when that is
// not set either. The entry belongs to the C library and may be overwritten by a later call, so
// the name is copied at once.
QString operatingSystemUser() {
    if (const passwd* pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name).toUpper();
    return qEnvironmentVariable("USER").toUpper();
}

// Accepts a decimal number with blanks around it: " 12 " gives 12. An empty text, 12.5 and
// 2147483648, which is one too large, give nullopt. Negative numbers pass, so a caller that cannot
// use them has to test for them.
std::optional<qint32> parseInt32(const QString& text) {
    bool ok = false;
    const qint32 v = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// The same rules with the range -32768 to 32767. toShort refuses a larger number instead of
// cutting it down, so no other address is addressed by mistake.
std::optional<qint16> parseInt16(const QString& text) {
    bool ok = false;
    const qint16 v = text.trimmed().toShort(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// Plain text that is not tied to the parsers: a changed option or exit status has to be changed
// here as well as in the function that handles it.
QString usageText() {
    return QStringLiteral(
        "Usage: zanto-attorney [--database URL] [--user ID] COMMAND\n"
        "       zanto-attorney --help | --version\n"
        "\n"
        "Commands:\n"
        "  db init [--fix [--report FILE]] [--stamp-by-role[=on|off]]\n"
        "                                   create the court tables that are missing and bring\n"
        "                                   older ones up to today's; stored values today's\n"
        "                                   tables refuse are listed and nothing changes, unless\n"
        "                                   --fix shortens them and renumbers repeated receipts,\n"
        "                                   each change written to FILE (default: beside an\n"
        "                                   SQLite file, else in the current folder); on a\n"
        "                                   PostgreSQL server --stamp-by-role has the server\n"
        "                                   take a user-id stamp only as the writing session's\n"
        "                                   role in upper case (=off: any id again; without\n"
        "                                   the option the setting stays as it is)\n"
        "  db demo [--attorneys N] [--cases N] [--appointments N] [--payments N]\n"
        "          [--zips N] [--replace]   fill the database with a demo court\n"
        "  db check [--quick]               check that every table, column and index is there\n"
        "                                   (SQLite: and that the file is intact)\n"
        "  db backup FILE [--replace]       copy the SQLite file while clerks go on working\n"
        "  db restore FILE [--replace]      put a copy back in the SQLite file's place (a copy\n"
        "                                   with fewer rows in a table only with --replace)\n"
        "  default-prosecutor get TYPE [AGENCY]\n"
        "  default-prosecutor exists REGIS [NUMBER]\n"
        "  default-prosecutor delete REGIS [NUMBER]\n"
        "  default-prosecutor renumber OLDREGIS OLDNUMBER NEWREGIS NEWNUMBER\n"
        "  default-prosecutor edit          open the default prosecutor editor\n"
        "  import REGIS NAME                register an attorney without a window (true/false)\n"
        "  add [REGIS [NAME]]               add an attorney in the editor; prints REGIS NAME\n"
        "  update REGIS ADDRESS             change an attorney address in the editor\n"
        "  view REGIS ADDRESS               look at an attorney address\n"
        "  update-regis REGIS               move the case records of a registration number\n"
        "                                   to other attorneys, after a preview\n"
        "  search [--type-name NAME]        open the attorney search hub (with a name search\n"
        "                                   typed in, for demonstrations)\n"
        "  roll compare FILE [--map MAPFILE] [--report OUT.csv|OUT.pdf]\n"
        "                                   compare the registry with the bar's roll (CSV);\n"
        "                                   prints the counts, writes the report\n"
        "  roll import FILE [--map MAPFILE] [--dry-run]\n"
        "                                   register the roll's new active attorneys (the\n"
        "                                   right to add attorneys); changes nobody on file\n"
        "\n"
        "The database is, first found: --database URL, the environment variable\n"
        "ZANTO_DATABASE, the line \"database = URL\" of /etc/zanto-attorney.conf (or of the\n"
        "file ZANTO_CONFIG names), the embedded SQLite file in the user's data folder. The SQL\n"
        "tab's own address: ZANTO_SQL_TAB_DATABASE, else \"sql_tab_database = URL\" there\n"
        "(taken with the file's own database only).\n"
        "Every command says on standard error which database it uses and where that came\n"
        "from. Addresses:\n"
        "  sqlite:PATH\n"
        "  postgresql://[USER@]HOST[:PORT][,HOST[:PORT]...]/DBNAME[?KEY=VALUE&...]\n"
        "  host=HOST dbname=DBNAME [KEY=VALUE ...]     (libpq's parameters, and\n"
        "                                              zanto_pool_mode=transaction)\n"
        "  odbc:DSN=NAME[;ZantoDialect=db2|postgresql]\n"
        "Passwords are never part of an address: PostgreSQL reads ~/.pgpass or PGPASSWORD,\n"
        "ODBC its data source.\n"
        "\n"
        "The user id is --user ID, else the operating-system account name in upper case; on\n"
        "a court whose server checks stamps it must be the login role in upper case.\n"
        "Exit status: 0 done; 1 not done (a window command without a display, db demo on a\n"
        "database that holds data, db backup onto a file that is there, db restore of a copy\n"
        "with fewer rows, roll import without the right to add attorneys, db init on stored\n"
        "values today's tables refuse); 2 bad arguments, a bad database address, or a user id\n"
        "the database does not take (too long, or not the login role where the server checks\n"
        "stamps); 3 database error; 4 roll compare found differences.\n");
}

// Returns the status so that callers can report and leave in one statement. Nothing goes to
// standard output, where a script would take it for an answer.
int usageError(const QString& message) {
    std::fprintf(stderr, "zanto-attorney: %s\nRun zanto-attorney --help for the commands.\n",
                 qPrintable(message));
    return ExitUsage;
}

}  // namespace zanto::host
