#include "StampGuard.h"

#include <algorithm>

#include "AdminSession.h"
#include "Database.h"
#include "PgConnection.h"
#include "Schema.h"

namespace zanto {

namespace {

// The triggers' conditions pick the rows whose stamp is wrong (a new row's stamp not the
// session's role; a changed stamp not the role), so a write that stamps correctly costs the
// server the comparison alone and never calls the function. The function is the refusal: only
// the tables' owner, or a member of its role (who may drop the triggers anyway), passes. Its
// trigger names the column, in lower case as the row's JSON form names it. The search path is
// fixed, so that no function a session put earlier on its own path stands in for these.
const char kFunction[] = R"(CREATE OR REPLACE FUNCTION LEXLIB.STAMP_BY_ROLE() RETURNS trigger
LANGUAGE plpgsql SET search_path = pg_catalog AS $body$
BEGIN
    IF pg_has_role(session_user,
                   (SELECT relowner FROM pg_class WHERE oid = TG_RELID), 'MEMBER') THEN
        RETURN NEW;
    END IF;
    RAISE EXCEPTION USING ERRCODE = '42501',
        MESSAGE = format('The user id %L written to LEXLIB.%s.%s is not %L, the role this '
                         'session logged in as: on this court''s server each clerk stamps '
                         'rows with the user id of his or her own role.',
                         to_jsonb(NEW) ->> TG_ARGV[0], upper(TG_TABLE_NAME), upper(TG_ARGV[0]),
                         upper(session_user::text));
END
$body$)";

// The function belongs to the owner of LEXLIB also when a superuser turns the check on (the
// owner's name, from the catalog, quoted as a name).
const char kOwnedByTheSchemasOwner[] =
    "DO $do$ BEGIN EXECUTE pg_catalog.format('ALTER FUNCTION LEXLIB.STAMP_BY_ROLE() OWNER TO %I', "
    "(SELECT pg_catalog.pg_get_userbyid(nspowner) FROM pg_catalog.pg_namespace WHERE nspname = "
    "'lexlib')); END $do$";

// Each stamp column's two triggers: its rows written new, and its stamps changed.
const QString kTriggers[] = {QStringLiteral("STAMP_BY_ROLE"),
                             QStringLiteral("STAMP_BY_ROLE_CHANGE")};

QString createTrigger(const QString& name, const StampGuard::StampColumn& c) {
    const bool changed = name != kTriggers[0];
    return QStringLiteral(
               "CREATE TRIGGER %1 BEFORE %2 ON LEXLIB.%3 FOR EACH ROW WHEN (%4NEW.%5 IS DISTINCT "
               "FROM pg_catalog.upper(session_user::text)) EXECUTE FUNCTION "
               "LEXLIB.STAMP_BY_ROLE('%6')")
        .arg(name, changed ? QStringLiteral("UPDATE OF %1").arg(c.column) : "INSERT", c.table,
             changed ? QStringLiteral("NEW.%1 IS DISTINCT FROM OLD.%1 AND ").arg(c.column)
                     : QString(),
             c.column, c.column.toLower());
}

bool dropTriggers(AdminSession& session, QString* error) {
    for (const StampGuard::StampColumn& c : StampGuard::stampColumns())
        for (const QString& name : kTriggers)
            if (!session.exec(
                    QStringLiteral("DROP TRIGGER IF EXISTS %1 ON LEXLIB.%2").arg(name, c.table), {},
                    nullptr, error))
                return false;
    return true;
}

// Whether the function is there: the setting as db init keeps it.
const char kFunctionThere[] =
    "SELECT count(*) FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = "
    "p.pronamespace WHERE n.nspname = 'lexlib' AND p.proname = 'stamp_by_role'";

// The session's role in upper case when one of the function's triggers is enabled (the server
// checks stamps), NULL otherwise.
const char kSessionRoleIfChecked[] =
    "SELECT CASE WHEN EXISTS (SELECT 1 FROM pg_catalog.pg_trigger t JOIN pg_catalog.pg_proc p "
    "ON p.oid = t.tgfoid JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace WHERE "
    "n.nspname = 'lexlib' AND p.proname = 'stamp_by_role' AND t.tgenabled IN ('O', 'A')) "
    "THEN upper(session_user::text) END";

bool turnOn(AdminSession& session, QString* error) {
    if (!session.exec(QString::fromUtf8(kFunction), {}, nullptr, error) ||
        !session.exec(QString::fromLatin1(kOwnedByTheSchemasOwner), {}, nullptr, error) ||
        !session.exec(QStringLiteral("REVOKE ALL ON FUNCTION LEXLIB.STAMP_BY_ROLE() FROM PUBLIC"),
                      {}, nullptr, error) ||
        !dropTriggers(session, error))
        return false;
    for (const StampGuard::StampColumn& c : StampGuard::stampColumns())
        for (const QString& name : kTriggers)
            if (!session.exec(createTrigger(name, c), {}, nullptr, error))
                return false;
    return true;
}

bool turnOff(AdminSession& session, QString* error) {
    return dropTriggers(session, error) &&
           session.exec(QStringLiteral("DROP FUNCTION IF EXISTS LEXLIB.STAMP_BY_ROLE()"), {},
                        nullptr, error);
}

// What the service's connection was last asked: the role that must be stamped (empty: any id
// may be), for the connection of that generation.
struct SessionAnswer {
    quint64 generation = 0;
    QString role;
};

thread_local SessionAnswer answered;

}  // namespace

QList<StampGuard::StampColumn> StampGuard::stampColumns() {
    QList<StampColumn> out;
    for (const TableDef& t : Schema::tables()) {
        const QStringList key =
            t.primaryKey ? QString::fromLatin1(t.primaryKey).split(u',') : QStringList();
        for (const ColumnDef& c : t.columns)
            if (c.kind == ColumnKind::UserId && !key.contains(QLatin1String(c.name)))
                out.append({QLatin1String(t.name), QLatin1String(c.name)});
    }
    return out;
}

bool StampGuard::apply(AdminSession& session, Request request, bool* on, QString* error) {
    if (request == Request::Keep) {
        QList<QVariantList> rows;
        if (!session.exec(QString::fromLatin1(kFunctionThere), {}, &rows, error))
            return false;
        if (rows.value(0).value(0).toLongLong() == 0) {
            *on = false;
            return true;
        }
    }
    if (!session.begin(error))
        return false;
    const bool done = request == Request::Off ? turnOff(session, error) : turnOn(session, error);
    if (!done || !session.commit(error)) {
        session.rollback();
        return false;
    }
    *on = request != Request::Off;
    return true;
}

bool StampGuard::check(AdminSession& session, bool* on, QStringList* findings, QString* error) {
    QList<QVariantList> rows;
    if (!session.exec(QString::fromLatin1(kFunctionThere), {}, &rows, error))
        return false;
    *on = rows.value(0).value(0).toLongLong() > 0;
    if (!*on)
        return true;
    // Each trigger of the function, by table, and whether it fires in an ordinary session ('O',
    // 'A'; 'R' fires only where the session replicates, 'D' never).
    QList<QVariantList> triggers;
    if (!session.exec(
            QStringLiteral("SELECT upper(c.relname), upper(t.tgname), t.tgenabled IN ('O', 'A') "
                           "FROM pg_catalog.pg_trigger t JOIN pg_catalog.pg_class c ON c.oid = "
                           "t.tgrelid JOIN pg_catalog.pg_proc p ON p.oid = t.tgfoid JOIN "
                           "pg_catalog.pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = "
                           "'lexlib' AND p.proname = 'stamp_by_role'"),
            {}, &triggers, error))
        return false;
    for (const StampColumn& c : stampColumns()) {
        for (const QString& name : kTriggers) {
            const auto found =
                std::find_if(triggers.cbegin(), triggers.cend(), [&](const QVariantList& row) {
                    return row.value(0).toString() == c.table && row.value(1).toString() == name;
                });
            if (found == triggers.cend())
                findings->append(
                    QStringLiteral("missing trigger %1 on LEXLIB.%2: the server does not check "
                                   "the user-id stamps of %3")
                        .arg(name, c.table, c.column));
            else if (!found->value(2).toBool())
                findings->append(
                    QStringLiteral("disabled trigger %1 on LEXLIB.%2: the server does not check "
                                   "the user-id stamps of %3")
                        .arg(name, c.table, c.column));
        }
    }
    return true;
}

bool StampGuard::accepts(const QString& userId, qint32* number, QString* text) {
    if (Database::settings().backend != ConnectionSettings::Backend::PostgreSql)
        return true;
    PgConnection* connection = Database::postgres();
    if (!connection)
        return true;
    if (answered.generation != Database::generation()) {
        QByteArray role;
        bool isNull = true;
        DatabaseFailure failure;
        if (!connection->queryValue(kSessionRoleIfChecked, &role, &isNull, &failure))
            return true;
        answered = {Database::generation(), isNull ? QString() : QString::fromUtf8(role)};
    }
    if (answered.role.isEmpty() || userId == answered.role)
        return true;
    *number = kErrorNumber;
    *text = QStringLiteral(
                "The user id \"%1\" is not \"%2\", the role this program logged in to the court's "
                "server as: on this court the server takes only the user id of the clerk's own "
                "role.")
                .arg(userId, answered.role);
    return false;
}

}  // namespace zanto
