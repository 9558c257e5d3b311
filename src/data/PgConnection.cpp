/*
 * Holds one libpq session: connects with a bounded wait, prepares and caches statements, runs
 * plain commands, commits transactions and turns failures into numbers and texts. A statement's ?
 * markers become $1, $2 and so on, and its entry is cached under the original text; an entry that
 * leaves the cache has live cleared, and its server name waits in toDeallocate_ until no
 * transaction is open. A failing result goes to checkLost first, which closes a dead session and
 * calls the handler, and otherwise to failureOf. After a loss, calls report that same failure
 * until open succeeds again.
 */
#include "PgConnection.h"

#include <QCryptographicHash>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "PgStatement.h"

namespace zanto {

namespace {

// Swallows the server's notices, which libpq would otherwise print to standard error.
void dropNotice(void*, const char*) {}

// A null result, or one without an SQLSTATE, matches nothing.
bool sqlStateIs(const PGresult* result, const char* state) {
    const char* given = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    return given && std::strcmp(given, state) == 0;
}

// Characters from 0x80 up count as letters, as they do in PostgreSQL's own names.
bool isIdentifierStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_') || c.unicode() >= 0x80;
}
// A dollar sign may continue a name but not start one, so a$1 is read as one word and its $ opens
// no literal.
bool isIdentifierChar(QChar c) {
    return isIdentifierStart(c) || c.isDigit() || c == QLatin1Char('$');
}

// The end (one past the closing quote) of the literal or quoted name opening at i. In E'...'
// a backslash escapes the next character; a doubled quote stands for one everywhere.
qsizetype endOfQuoted(const QString& s, qsizetype i, QChar quote, bool backslashEscapes) {
    const qsizetype n = s.size();
    qsizetype j = i + 1;
    while (j < n) {
        // A backslash at the very end moves j past n; the loop then stops and n is returned.
        if (backslashEscapes && s[j] == QLatin1Char('\\')) {
            j += 2;
            continue;
        }
        if (s[j] == quote) {
            // For 'it''s' opening at 0, the pair at 3 and 4 is skipped and the quote at 6 closes
            // the literal, giving 7.
            if (j + 1 < n && s[j + 1] == quote) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    // A literal without a closing quote reaches to the end of the text, so no marker in it is
    // numbered and the server reports the error.
    return n;
}

// The end of the dollar-quoted literal ($$...$$ or $tag$...$tag$) opening at i, or -1 when the
// "$" opens none (a "$1" marker, a stray sign).
qsizetype endOfDollarQuoted(const QString& s, qsizetype i) {
    const qsizetype n = s.size();
    qsizetype j = i + 1;
    if (j < n && isIdentifierStart(s[j])) {
        // isIdentifierChar accepts $, which here has to end the tag, hence the extra test.
        while (j < n && isIdentifierChar(s[j]) && s[j] != QLatin1Char('$'))
            ++j;
    }
    if (j >= n || s[j] != QLatin1Char('$'))
        return -1;
    // The tag keeps both dollar signs: in $q$a?b$q$ it is $q$, found again at 6, so the end is 9.
    // For $$ the name between them is empty.
    const QString tag = s.mid(i, j - i + 1);
    const qsizetype close = s.indexOf(tag, j + 1);
    return close < 0 ? n : close + tag.size();
}

qsizetype endOfBlockComment(const QString& s, qsizetype i) {
    const qsizetype n = s.size();
    int depth = 0;
    qsizetype j = i;
    while (j < n) {
        if (s[j] == QLatin1Char('/') && j + 1 < n && s[j + 1] == QLatin1Char('*')) {
            ++depth;
            j += 2;
        } else if (s[j] == QLatin1Char('*') && j + 1 < n && s[j + 1] == QLatin1Char('/')) {
            j += 2;
            if (--depth == 0)
                return j;
        } else {
            ++j;
        }
    }
    return n;
}

struct NumberedText {
    QByteArray utf8;
    // How many markers were replaced, which is also the highest number given out.
    int markers = 0;
    // False when the text holds only blanks and comments.
    bool hasStatement = false;
};

// The text with its "?" markers numbered $1, $2, ... as PostgreSQL takes them. A "?" inside a
// literal ('...', E'...', $$...$$, $tag$...$tag$), a quoted name or a comment stays as written.
NumberedText numberMarkers(const QString& s) {
    // A = ? AND B = '?' AND C = ? becomes A = $1 AND B = '?' AND C = $2, with markers 2. Each turn
    // of the loop consumes one whole token, so the start of a literal or comment is not looked for
    // inside another.
    NumberedText out;
    QString text;
    text.reserve(s.size() + 16);
    int markers = 0;
    const qsizetype n = s.size();
    qsizetype i = 0;
    // Copies the text from i up to end unchanged and moves i there; the branches below rely on it
    // to advance.
    auto copyTo = [&](qsizetype end) {
        text += QStringView(s).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = s[i];
        // A null character past the end makes the two-character tests fail on the last character.
        const QChar next = i + 1 < n ? s[i + 1] : QChar();
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            const qsizetype end = s.indexOf(QLatin1Char('\n'), i);
            copyTo(end < 0 ? n : end);
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            copyTo(endOfBlockComment(s, i));
            continue;
        }
        if (c.isSpace()) {
            copyTo(i + 1);
            continue;
        }
        // Reached by anything that is neither blank nor comment, so a lone semicolon counts as a
        // statement too.
        out.hasStatement = true;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            copyTo(endOfQuoted(s, i, c, false));
        } else if (isIdentifierStart(c)) {
            // The word is taken whole, so an E ending a longer name is not mistaken for the prefix
            // of E'...'. Only the single letter directly before the quote turns backslash escapes
            // on.
            qsizetype end = i;
            while (end < n && isIdentifierChar(s[end]))
                ++end;
            const bool extended = end - i == 1 && (c == QLatin1Char('E') || c == QLatin1Char('e'));
            copyTo(end);
            if (extended && i < n && s[i] == QLatin1Char('\''))
                copyTo(endOfQuoted(s, i, QLatin1Char('\''), true));
        } else if (c == QLatin1Char('$')) {
            const qsizetype end = endOfDollarQuoted(s, i);
            // When no literal opens, only the sign is copied, and the 1 of a written $1 follows as
            // an ordinary character.
            copyTo(end < 0 ? i + 1 : end);
        } else if (c == QLatin1Char('?')) {
            // Every ? reaching this point is taken as a value marker, PostgreSQL's jsonb operator
            // ? included.
            text += QLatin1Char('$') + QString::number(++markers);
            ++i;
        } else {
            copyTo(i + 1);
        }
    }
    out.utf8 = text.toUtf8();
    out.markers = markers;
    return out;
}

bool allDigits(const QString& s) {
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c.isDigit(); });
}

// The server's name of a statement: derived from the text it was prepared with, so that one
// name stands for one text on every server session.
QByteArray statementName(const QByteArray& numbered) {
    // The name has 3 + 48 = 51 characters, under PostgreSQL's usual limit of 63 bytes for a name.
    // Being lower case with no special signs, it can stand unquoted in DEALLOCATE and still match.
    return "zs_" + QCryptographicHash::hash(numbered, QCryptographicHash::Sha256).toHex().left(48);
}

// A failure that means the session is gone: a broken connection (class 08), the administrator,
// a crash, a server starting or stopping, a database dropped, an idle session ended (57P01 to
// 57P05).
bool isLostState(const char* state) {
    // Comparing four characters takes in 57P01 and its neighbours but leaves out 57014, a
    // cancelled query, after which the session goes on.
    return state && (std::strncmp(state, "08", 2) == 0 || std::strncmp(state, "57P0", 4) == 0);
}

// libpq's own words when the server went away without an answer (no SQLSTATE).
bool soundsLost(const QString& message) {
    // Matched as parts of the message and without regard to case, since libpq adds host names and
    // system errors around them.
    static const char* const phrases[] = {"server closed the connection",
                                          "no connection to the server",
                                          "could not send data",
                                          "could not receive data",
                                          "connection not open",
                                          "terminating connection",
                                          "connection to server",
                                          "SSL SYSCALL error",
                                          "lost synchronization with server"};
    for (const char* phrase : phrases)
        if (message.contains(QLatin1String(phrase), Qt::CaseInsensitive))
            return true;
    return false;
}

// Limit and Transient both make open try again; Limit also gets a text of its own for the user.
enum class RefusedConnection { No, Limit, Transient };

// A connection the server refused for now: at its limit of connections (53300, or a pooler's
// max_client_conn), or starting up, stopping or not there yet (a restart, a failover).
RefusedConnection refusal(const QString& message) {
    static const char* const limits[] = {"too many clients", "remaining connection slots",
                                         "too many connections", "no more connections allowed"};
    static const char* const transients[] = {"the database system is starting up",
                                             "the database system is shutting down",
                                             "the database system is in recovery mode",
                                             "not yet accepting connections",
                                             "Connection refused",
                                             "No such file or directory",
                                             "server does not allow connections",
                                             "session is read-only",
                                             "could not make a writable connection",
                                             "could not make a read-write connection",
                                             "server is in hot standby mode"};
    // The limits are looked for first, so a message holding phrases of both kinds counts as Limit.
    for (const char* phrase : limits)
        if (message.contains(QLatin1String(phrase), Qt::CaseInsensitive))
            return RefusedConnection::Limit;
    for (const char* phrase : transients)
        if (message.contains(QLatin1String(phrase), Qt::CaseInsensitive))
            return RefusedConnection::Transient;
    return RefusedConnection::No;
}

}  // namespace

PgConnection::~PgConnection() {
    close();
}

// Makes a single attempt. On failure error is filled, conn_ is left as it was, and retry tells
// open whether waiting can help.
bool PgConnection::connectOnce(const ConnectionSettings& s, QString* error, bool* retry) {
    *retry = false;
    // keys and values hold bare pointers, so these byte arrays must live until PQconnectdbParams
    // has returned.
    const QByteArray host = s.pgHost.toUtf8();
    const QByteArray port = QByteArray::number(s.pgPort);
    const QByteArray database = s.pgDatabase.toUtf8();
    const QByteArray user = s.pgUser.toUtf8();
    std::vector<QByteArray> storage;
    // Two entries for each parameter: its key and its value.
    storage.reserve(2 * static_cast<size_t>(s.pgParameters.size()));
    std::vector<const char*> keys;
    std::vector<const char*> values;
    auto add = [&](const char* key, const char* value) {
        keys.push_back(key);
        values.push_back(value);
    };
    // An empty host, a port that is not positive and an empty user are left out, so libpq applies
    // its own defaults to them. The database name is passed in any case.
    if (!host.isEmpty())
        add("host", host.constData());
    if (s.pgPort > 0)
        add("port", port.constData());
    add("dbname", database.constData());
    if (!user.isEmpty())
        add("user", user.constData());
    // Defaults the address may change; text goes both ways as UTF-8 whatever it says.
    if (s.pgParameter(QStringLiteral("application_name")).isEmpty())
        add("application_name", "zanto-attorney");
    if (s.pgParameter(QStringLiteral("connect_timeout")).isEmpty())
        add("connect_timeout", "10");
    for (const auto& [key, value] : s.pgParameters) {
        // Left out here because the encoding is fixed below; the QString conversions in this class
        // count on UTF-8.
        if (key == QLatin1String("client_encoding"))
            continue;
        storage.push_back(key.toUtf8());
        const char* k = storage.back().constData();
        storage.push_back(value.toUtf8());
        add(k, storage.back().constData());
    }
    add("client_encoding", "UTF8");
    // libpq finds the end of both arrays by the null key.
    keys.push_back(nullptr);
    values.push_back(nullptr);

    // expand_dbname 0: the database name is only a name, never read as connection options.
    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!conn) {
        *error = QStringLiteral("Out of memory while connecting to %1.").arg(s.describe());
        return false;
    }
    if (PQstatus(conn) != CONNECTION_OK) {
        // Read before PQfinish, which frees the connection together with its message.
        const QString message = QString::fromUtf8(PQerrorMessage(conn)).simplified();
        PQfinish(conn);
        const RefusedConnection refused = refusal(message);
        *retry = refused != RefusedConnection::No;
        if (refused == RefusedConnection::Limit)
            *error = QStringLiteral(
                         "The court's database server has no free connection for another "
                         "program: it is at its limit of connections. Please try again in a "
                         "moment; if it goes on, tell the court's administrator. (%1)")
                         .arg(message);
        else
            *error = message.isEmpty()
                         ? QStringLiteral("Could not connect to %1.").arg(s.describe())
                         : message;
        return false;
    }
    PQsetNoticeProcessor(conn, dropNotice, nullptr);
    // Set only once the connection stands, so a failed attempt leaves nothing for close to free.
    conn_ = conn;
    return true;
}

bool PgConnection::open(const ConnectionSettings& s, QString* error) {
    close();
    unnamed_ = s.pgUnnamedStatements;
    // A restart, a failover or a full server is waited out for about two seconds.
    static const int waits[] = {100, 200, 300, 600, 800};
    // Five waits of 2000 ms in sum allow six attempts; the time each attempt takes comes on top.
    // The calling thread is blocked throughout, and a refusal that waiting cannot cure ends the
    // loop at once.
    for (int attempt = 0;; ++attempt) {
        bool retry = false;
        if (connectOnce(s, error, &retry))
            break;
        if (!retry || attempt >= static_cast<int>(std::size(waits)))
            return false;
        QThread::msleep(static_cast<unsigned long>(waits[attempt]));
    }
    // A fresh token and a higher session_ tell this server session from the one before, whose
    // prepared statements went with it.
    token_ = std::make_shared<int>(0);
    ++session_;
    // Forgets an earlier loss, which closedFailure would otherwise go on reporting.
    lostFailure_ = {};
    // Literals are read as the statements are written: a backslash is an ordinary character
    // in '...' (the marker numbering relies on it too).
    Failure failure;
    if (!command("SET client_min_messages TO warning", &failure) ||
        !command("SET standard_conforming_strings TO on", &failure)) {
        *error = failure.text;
        // A session without both settings is not kept, since the marker numbering would not match
        // how the server reads literals.
        close();
        return false;
    }
    return true;
}

// Entries may still be shared with statements that callers hold, so live is cleared before the
// cache lets them go. The queued names need no DEALLOCATE, as they end with the session.
// lostFailure_ is kept so that later calls can tell why the connection is gone.
void PgConnection::close() {
    for (const auto& entry : std::as_const(cache_))
        entry->live = false;
    cache_.clear();
    toDeallocate_.clear();
    token_.reset();
    if (conn_)
        PQfinish(conn_);
    conn_ = nullptr;
}

// Asks only what libpq already knows, without a round trip: a server that has just died still
// looks open until the next statement fails.
bool PgConnection::isOpen() const {
    return conn_ && PQstatus(conn_) == CONNECTION_OK;
}

PGTransactionStatusType PgConnection::transactionStatus() const {
    return conn_ ? PQtransactionStatus(conn_) : PQTRANS_UNKNOWN;
}

// Returns true when the session is gone, after closing it and filling failure. Without a
// connection it returns true and leaves failure untouched, so callers test isOpen first.
bool PgConnection::checkLost(const PGresult* result, Failure* failure) {
    if (!conn_)
        return true;
    // libpq gives a null result when it could not send the statement or get an answer, so that
    // counts as lost.
    bool lost = PQstatus(conn_) == CONNECTION_BAD || !result;
    if (!lost) {
        const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        // An SQLSTATE decides by itself; the wording is consulted only for a fatal error without
        // one. An ordinary failure such as 23505 therefore keeps the connection.
        if (state && *state)
            lost = isLostState(state);
        else
            lost = PQresultStatus(result) == PGRES_FATAL_ERROR &&
                   soundsLost(QString::fromUtf8(PQresultErrorMessage(result)) +
                              QString::fromUtf8(PQerrorMessage(conn_)));
    }
    if (!lost)
        return false;
    // The connection's message is copied before close frees it. The result does not depend on the
    // connection and stays the caller's to clear.
    QString detail =
        result ? QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)).simplified()
               : QString();
    if (detail.isEmpty())
        detail = QString::fromUtf8(PQerrorMessage(conn_)).simplified();
    lastSqlState_ =
        result ? QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)) : QString();
    lostFailure_ = {kConnectionLostNumber,
                    QStringLiteral("The connection to the court database was lost (%1).")
                        .arg(detail.isEmpty() ? QStringLiteral("the server closed it") : detail)};
    close();
    *failure = lostFailure_;
    // Called last, so the handler finds the connection closed and the failure complete.
    if (lostHandler_)
        lostHandler_(lostFailure_);
    return true;
}

// Sends the text as it stands, without values or markers, by the simple protocol. Several
// statements in one text would run too, with the last result deciding.
bool PgConnection::command(const char* text, Failure* failure) {
    if (!isOpen()) {
        *failure = closedFailure();
        return false;
    }
    PGresult* result = PQexec(conn_, text);
    const ExecStatusType status = PQresultStatus(result);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (ok)
        succeeded();
    else if (!checkLost(result, failure))
        *failure = failureOf(result);
    PQclear(result);
    // A COMMIT or ROLLBACK sent this way has just ended the transaction, so names that waited for
    // it can go now.
    if (ok)
        deallocatePending();
    return ok;
}

// Gives the first column of the first row as text; no row at all counts as NULL. On failure value
// and isNull are left untouched.
bool PgConnection::queryValue(const char* text, QByteArray* value, bool* isNull, Failure* failure) {
    if (!isOpen()) {
        *failure = closedFailure();
        return false;
    }
    PGresult* result = PQexecParams(conn_, text, 0, nullptr, nullptr, nullptr, nullptr, 0);
    const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK;
    if (ok) {
        succeeded();
        *isNull = PQntuples(result) < 1 || PQnfields(result) < 1 || PQgetisnull(result, 0, 0);
        *value = *isNull ? QByteArray() : QByteArray(PQgetvalue(result, 0, 0));
    } else if (!checkLost(result, failure)) {
        *failure = failureOf(result);
    }
    PQclear(result);
    return ok;
}

// Refused means the server answered without committing; Lost means the session went before a clear
// answer, and transactionId, if filled, names the transaction in doubt. In a transaction already
// aborted the SELECT fails and the server skips the COMMIT after it, so the answer is Refused and
// a ROLLBACK is still needed.
PgConnection::CommitOutcome PgConnection::commitTransaction(QByteArray* transactionId,
                                                            Failure* failure) {
    transactionId->clear();
    if (!isOpen()) {
        *failure = closedFailure();
        return CommitOutcome::Lost;
    }
    // One round trip: the id (none when the transaction wrote nothing) arrives before the
    // COMMIT's answer, so that a connection lost in between still leaves the id to ask after.
    if (!PQsendQuery(conn_, "SELECT txid_current_if_assigned(); COMMIT")) {
        // The null result makes checkLost treat the failed send as a loss.
        checkLost(nullptr, failure);
        return CommitOutcome::Lost;
    }
    bool committed = false;
    bool refused = false;
    bool lost = false;
    // A normal answer has two results, the id's row and then the COMMIT's status, and both must be
    // read before the connection takes another command.
    while (PGresult* result = PQgetResult(conn_)) {
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_TUPLES_OK) {
            if (PQntuples(result) > 0 && !PQgetisnull(result, 0, 0))
                *transactionId = QByteArray(PQgetvalue(result, 0, 0));
        } else if (status == PGRES_COMMAND_OK) {
            committed = true;
        } else if (!refused && !lost) {
            // checkLost closes the connection: the rest of the answer is not read then.
            if (checkLost(result, failure)) {
                PQclear(result);
                lost = true;
                break;
            }
            *failure = failureOf(result);
            refused = true;
        }
        PQclear(result);
    }
    if (lost)
        return CommitOutcome::Lost;
    // The results ran out with neither a commit nor a refusal, so nobody can say here whether the
    // COMMIT took effect.
    if (!committed && !refused && checkLost(nullptr, failure))
        return CommitOutcome::Lost;
    if (refused || !committed) {
        if (!refused)
            *failure = failureOf(nullptr);
        return CommitOutcome::Refused;
    }
    succeeded();
    deallocatePending();
    return CommitOutcome::Committed;
}

std::unique_ptr<PreparedStatement> PgConnection::prepare(const QString& text, Failure* failure) {
    std::shared_ptr<PgPrepared> entry = prepared(text, failure);
    if (!entry)
        return nullptr;
    // The statement shares the entry with the cache, so it survives eviction and can see from live
    // that it was dropped.
    return std::make_unique<PgStatement>(this, std::move(entry));
}

bool PgConnection::prepareOnServer(const PgPrepared& entry, Failure* failure) {
    // No types given: the server gives each marker the type of its place in the statement.
    ++preparesSent_;
    PGresult* result =
        PQprepare(conn_, entry.name.constData(), entry.numbered.constData(), 0, nullptr);
    // The name is a hash of the numbered text, so a name the server already knows stands for this
    // very statement and can be used as it is.
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK ||
                    sqlStateIs(result, "42P05");  // duplicate_prepared_statement: the same text
    if (!ok && !checkLost(result, failure))
        *failure = failureOf(result);
    PQclear(result);
    return ok;
}

std::shared_ptr<PgPrepared> PgConnection::prepared(const QString& text, Failure* failure) {
    if (!isOpen()) {
        *failure = closedFailure();
        return nullptr;
    }
    // The key is the exact text: one blank more makes another entry. A hit sends nothing to the
    // server.
    if (const auto found = cache_.constFind(text); found != cache_.constEnd()) {
        touch(found->get());
        succeeded();
        return *found;
    }
    const NumberedText numbered = numberMarkers(text);
    if (!numbered.hasStatement) {
        // No server was asked, so no SQLSTATE of an earlier failure may remain.
        lastSqlState_.clear();
        failure->number = -1;
        failure->text = QStringLiteral("No statement to run.");
        return nullptr;
    }
    // Done before preparing: a queued name could belong to this same text, and dropping it
    // afterwards would remove the statement just prepared.
    deallocatePending();

    auto entry = std::make_shared<PgPrepared>();
    entry->text = text;
    entry->numbered = numbered.utf8;
    entry->markers = numbered.markers;
    // Unnamed entries keep an empty name and nothing is sent here, so a mistake in the statement
    // shows only when it is run.
    if (!unnamed_) {
        entry->name = statementName(entry->numbered);
        if (!prepareOnServer(*entry, failure))
            return nullptr;
    }
    cache_.insert(text, entry);
    // Touched before evictBeyond, which removes the entries with the lowest lastUse.
    touch(entry.get());
    evictBeyond(cacheLimit_);
    succeeded();
    return entry;
}

// Named entries cannot serve the new mode, so the whole cache is dropped. Inside a transaction
// their names stay queued until it has ended.
void PgConnection::sendStatementsUnnamed() {
    unnamed_ = true;
    for (const auto& entry : std::as_const(cache_)) {
        entry->live = false;
        if (!entry->name.isEmpty())
            toDeallocate_ << entry->name;
    }
    cache_.clear();
    deallocatePending();
}

void PgConnection::setStatementCacheLimit(int limit) {
    // At least one, since with a limit of zero prepared would evict the entry it had just added.
    cacheLimit_ = std::max(1, limit);
    evictBeyond(cacheLimit_);
}

void PgConnection::forget(const std::shared_ptr<PgPrepared>& entry) {
    // An entry that is no longer live has already left the cache; going on would queue its name a
    // second time.
    if (!entry->live)
        return;
    entry->live = false;
    const auto found = cache_.constFind(entry->text);
    // Another entry may be cached under the same text by now, and that one must stay.
    if (found != cache_.constEnd() && *found == entry)
        cache_.erase(found);
    if (!entry->name.isEmpty())
        toDeallocate_ << entry->name;
    deallocatePending();
}

void PgConnection::evictBeyond(int limit) {
    while (cache_.size() > limit) {
        // A plain scan for the least recently used entry: with limit 3 and lastUse 5, 2, 9 and 7,
        // the entry with 2 goes.
        auto oldest = cache_.begin();
        for (auto it = cache_.begin(); it != cache_.end(); ++it)
            if ((*it)->lastUse < (*oldest)->lastUse)
                oldest = it;
        (*oldest)->live = false;
        if (!(*oldest)->name.isEmpty())
            toDeallocate_ << (*oldest)->name;
        cache_.erase(oldest);
    }
    deallocatePending();
}

// Only outside a transaction: a DEALLOCATE that failed inside one would abort the caller's
// work. Inside one the names wait until it has ended.
void PgConnection::deallocatePending() {
    if (toDeallocate_.isEmpty() || !isOpen() || PQtransactionStatus(conn_) != PQTRANS_IDLE)
        return;
    // The results are not looked at: a DEALLOCATE that fails merely leaves a statement on the
    // server until the session ends.
    for (const QByteArray& name : std::as_const(toDeallocate_))
        PQclear(PQexec(conn_, ("DEALLOCATE " + name).constData()));
    toDeallocate_.clear();
}

// Tries the result's message, then the connection's, then a fixed sentence, so the text is not
// empty. Accepts a null result.
PgConnection::Failure PgConnection::failureOf(const PGresult* result) {
    Failure f;
    f.number = -1;
    QString state;
    if (result) {
        state = QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
        f.text = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)).trimmed();
    }
    if (f.text.isEmpty() && conn_)
        f.text = QString::fromUtf8(PQerrorMessage(conn_)).simplified();
    if (f.text.isEmpty())
        f.text = QStringLiteral("The statement failed.");
    lastSqlState_ = state;
    // An SQLSTATE of digits becomes the number, so 23505 gives 23505. One with letters, such as
    // 42P01, cannot, so the number stays -1 and the state is added to the text.
    if (allDigits(state))
        f.number = state.toInt();
    else if (!state.isEmpty())
        f.text += QStringLiteral(" (SQLSTATE %1)").arg(state);
    return f;
}

// After a loss its reason is repeated for each later call; a connection never opened, or closed on
// purpose, gets the plain sentence.
PgConnection::Failure PgConnection::closedFailure() {
    lastSqlState_.clear();
    if (!lostFailure_.text.isEmpty())
        return lostFailure_;
    return {kConnectionLostNumber, QStringLiteral("The database connection is not open.")};
}

}  // namespace zanto
