#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace zanto {

class AdminSession;

// Stamps the court's PostgreSQL server vouches for (db init --stamp-by-role): once turned on,
// the server refuses any user-id stamp written that is not the session's own login role in upper
// case, whoever writes it (this program, psql, any other client), and the programs refuse a user
// id other than that role before anything runs.
//
// The role is session_user, the role that logged in: current_user would be the owner inside a
// SECURITY DEFINER function and whatever role SET ROLE chose, and a clerk may SET ROLE to any
// role granted to it; only a superuser can change session_user. The tables' owner (and a member
// of its role), who owns the triggers and can drop them anyway, is not held to it on the
// server, so its own tools (db demo, a restore, repairs of old rows) still write other clerks'
// ids. An update that leaves a stamp as it was (a name cascade over other clerks' case rows)
// writes no stamp and passes.
//
// The setting lives on the server as the trigger function LEXLIB.STAMP_BY_ROLE and two triggers
// per stamp column (new rows, changed stamps), so every program of the court sees it; db init
// keeps it, and makes the triggers of tables added since.
class StampGuard {
public:
    // PostgreSQL's SQLSTATE for a privilege refused: the server's refusal of a stamp, and the
    // programs' refusal of a user id, carry it.
    static constexpr qint32 kErrorNumber = 42501;

    struct StampColumn {
        QString table;
        QString column;
    };
    // The columns that stamp who wrote a row: every user-id column of the court tables outside
    // its table's key (ARYSEC's SECUSR names whose rights a row holds; it is not a stamp).
    static QList<StampColumn> stampColumns();

    enum class Request {
        Keep,  // as it is on the server (made again where it is on)
        On,
        Off
    };
    // Carries out the request on the court's PostgreSQL server, in one transaction of the
    // session, after the tables are in place; *on says whether the server checks the stamps
    // afterwards. False with the engine's message in *error.
    static bool apply(AdminSession& session, Request request, bool* on, QString* error);

    // For db check: whether the server checks the stamps (*on), and where the check is open
    // although it is on (a trigger dropped or disabled), one line each in *findings. False with
    // the engine's message in *error when the catalog cannot be read.
    static bool check(AdminSession& session, bool* on, QStringList* findings, QString* error);

    // For the public classes and the host program: true when userId may be stamped through the
    // service's connection: on a server that checks stamps, only the session's role in upper
    // case; everywhere else any id. Asks the server once per connection. When the connection
    // cannot be made the id passes: nothing is written without the server, and the first
    // statement tells the failure as it does today. Otherwise false with the error number and
    // a text that names both ids.
    static bool accepts(const QString& userId, qint32* number, QString* text);
};

}  // namespace zanto
