#include "PgConnection.h"

#include <algorithm>
#include <vector>

#include "PgStatement.h"

namespace zanto {

namespace {

void dropNotice(void*, const char*) {}

bool isIdentifierStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_') || c.unicode() >= 0x80;
}
bool isIdentifierChar(QChar c) {
    return isIdentifierStart(c) || c.isDigit() || c == QLatin1Char('$');
}

// The end (one past the closing quote) of the literal or quoted name opening at i. In E'...'
// a backslash escapes the next character; a doubled quote stands for one everywhere.
qsizetype endOfQuoted(const QString& s, qsizetype i, QChar quote, bool backslashEscapes) {
    const qsizetype n = s.size();
    qsizetype j = i + 1;
    while (j < n) {
        if (backslashEscapes && s[j] == QLatin1Char('\\')) {
            j += 2;
            continue;
        }
        if (s[j] == quote) {
            if (j + 1 < n && s[j + 1] == quote) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return n;
}

// The end of the dollar-quoted literal ($$...$$ or $tag$...$tag$) opening at i, or -1 when the
// "$" opens none (a "$1" marker, a stray sign).
qsizetype endOfDollarQuoted(const QString& s, qsizetype i) {
    const qsizetype n = s.size();
    qsizetype j = i + 1;
    if (j < n && isIdentifierStart(s[j])) {
        while (j < n && isIdentifierChar(s[j]) && s[j] != QLatin1Char('$'))
            ++j;
    }
    if (j >= n || s[j] != QLatin1Char('$'))
        return -1;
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
    // False when the text holds only blanks and comments.
    bool hasStatement = false;
};

// The text with its "?" markers numbered $1, $2, ... as PostgreSQL takes them. A "?" inside a
// literal ('...', E'...', $$...$$, $tag$...$tag$), a quoted name or a comment stays as written.
NumberedText numberMarkers(const QString& s) {
    NumberedText out;
    QString text;
    text.reserve(s.size() + 16);
    int markers = 0;
    const qsizetype n = s.size();
    qsizetype i = 0;
    auto copyTo = [&](qsizetype end) {
        text += QStringView(s).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = s[i];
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
        out.hasStatement = true;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            copyTo(endOfQuoted(s, i, c, false));
        } else if (isIdentifierStart(c)) {
            qsizetype end = i;
            while (end < n && isIdentifierChar(s[end]))
                ++end;
            const bool extended = end - i == 1 && (c == QLatin1Char('E') || c == QLatin1Char('e'));
            copyTo(end);
            if (extended && i < n && s[i] == QLatin1Char('\''))
                copyTo(endOfQuoted(s, i, QLatin1Char('\''), true));
        } else if (c == QLatin1Char('$')) {
            const qsizetype end = endOfDollarQuoted(s, i);
            copyTo(end < 0 ? i + 1 : end);
        } else if (c == QLatin1Char('?')) {
            text += QLatin1Char('$') + QString::number(++markers);
            ++i;
        } else {
            copyTo(i + 1);
        }
    }
    out.utf8 = text.toUtf8();
    return out;
}

bool allDigits(const QString& s) {
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c.isDigit(); });
}

}  // namespace

PgConnection::~PgConnection() {
    close();
}

bool PgConnection::open(const ConnectionSettings& s, QString* error) {
    close();
    const QByteArray host = s.pgHost.toUtf8();
    const QByteArray port = QByteArray::number(s.pgPort);
    const QByteArray database = s.pgDatabase.toUtf8();
    const QByteArray user = s.pgUser.toUtf8();
    std::vector<const char*> keys;
    std::vector<const char*> values;
    auto add = [&](const char* key, const char* value) {
        keys.push_back(key);
        values.push_back(value);
    };
    if (!host.isEmpty())
        add("host", host.constData());
    if (s.pgPort > 0)
        add("port", port.constData());
    add("dbname", database.constData());
    if (!user.isEmpty())
        add("user", user.constData());
    add("application_name", "zanto-attorney");
    add("connect_timeout", "10");
    // Text goes both ways as UTF-8, whatever the server's or the machine's defaults.
    add("client_encoding", "UTF8");
    keys.push_back(nullptr);
    values.push_back(nullptr);

    // expand_dbname 0: the database name is only a name, never read as connection options.
    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!conn) {
        *error = QStringLiteral("Out of memory while connecting to %1.").arg(s.describe());
        return false;
    }
    if (PQstatus(conn) != CONNECTION_OK) {
        *error = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        if (error->isEmpty())
            *error = QStringLiteral("Could not connect to %1.").arg(s.describe());
        PQfinish(conn);
        return false;
    }
    PQsetNoticeProcessor(conn, dropNotice, nullptr);
    conn_ = conn;
    token_ = std::make_shared<int>(0);
    // Literals are read as the statements are written: a backslash is an ordinary character
    // in '...' (the marker numbering relies on it too).
    Failure failure;
    if (!command("SET client_min_messages TO warning", &failure) ||
        !command("SET standard_conforming_strings TO on", &failure)) {
        *error = failure.text;
        close();
        return false;
    }
    return true;
}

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

bool PgConnection::isOpen() const {
    return conn_ && PQstatus(conn_) == CONNECTION_OK;
}

PGTransactionStatusType PgConnection::transactionStatus() const {
    return conn_ ? PQtransactionStatus(conn_) : PQTRANS_UNKNOWN;
}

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
    else
        *failure = failureOf(result);
    PQclear(result);
    if (ok)
        deallocatePending();
    return ok;
}

std::unique_ptr<PreparedStatement> PgConnection::prepare(const QString& text, Failure* failure) {
    std::shared_ptr<PgPrepared> entry = prepared(text, failure);
    if (!entry)
        return nullptr;
    return std::make_unique<PgStatement>(this, std::move(entry));
}

std::shared_ptr<PgPrepared> PgConnection::prepared(const QString& text, Failure* failure) {
    if (!isOpen()) {
        *failure = closedFailure();
        return nullptr;
    }
    if (const auto found = cache_.constFind(text); found != cache_.constEnd()) {
        touch(found->get());
        succeeded();
        return *found;
    }
    const NumberedText numbered = numberMarkers(text);
    if (!numbered.hasStatement) {
        lastSqlState_.clear();
        failure->number = -1;
        failure->text = QStringLiteral("No statement to run.");
        return nullptr;
    }
    deallocatePending();

    auto entry = std::make_shared<PgPrepared>();
    entry->text = text;
    entry->name = "zs" + QByteArray::number(++nameCounter_);
    // No types given: the server gives each marker the type of its place in the statement.
    ++preparesSent_;
    PGresult* result =
        PQprepare(conn_, entry->name.constData(), numbered.utf8.constData(), 0, nullptr);
    if (PQresultStatus(result) != PGRES_COMMAND_OK) {
        *failure = failureOf(result);
        PQclear(result);
        return nullptr;
    }
    PQclear(result);
    PGresult* description = PQdescribePrepared(conn_, entry->name.constData());
    if (PQresultStatus(description) != PGRES_COMMAND_OK) {
        *failure = failureOf(description);
        PQclear(description);
        toDeallocate_ << entry->name;
        return nullptr;
    }
    const int parameters = PQnparams(description);
    for (int i = 0; i < parameters; ++i)
        entry->parameterTypes << PQparamtype(description, i);
    const int columns = PQnfields(description);
    for (int i = 0; i < columns; ++i)
        entry->columns << QString::fromUtf8(PQfname(description, i));
    PQclear(description);

    cache_.insert(text, entry);
    touch(entry.get());
    evictBeyond(cacheLimit_);
    succeeded();
    return entry;
}

void PgConnection::setStatementCacheLimit(int limit) {
    cacheLimit_ = std::max(1, limit);
    evictBeyond(cacheLimit_);
}

void PgConnection::forget(const std::shared_ptr<PgPrepared>& entry) {
    if (!entry->live)
        return;
    entry->live = false;
    const auto found = cache_.constFind(entry->text);
    if (found != cache_.constEnd() && *found == entry)
        cache_.erase(found);
    toDeallocate_ << entry->name;
    deallocatePending();
}

void PgConnection::evictBeyond(int limit) {
    while (cache_.size() > limit) {
        auto oldest = cache_.begin();
        for (auto it = cache_.begin(); it != cache_.end(); ++it)
            if ((*it)->lastUse < (*oldest)->lastUse)
                oldest = it;
        (*oldest)->live = false;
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
    for (const QByteArray& name : std::as_const(toDeallocate_))
        PQclear(PQexec(conn_, ("DEALLOCATE " + name).constData()));
    toDeallocate_.clear();
}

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
    if (conn_ && PQstatus(conn_) == CONNECTION_BAD)
        f.text = QStringLiteral("The connection to the database server was lost: %1").arg(f.text);
    lastSqlState_ = state;
    if (allDigits(state))
        f.number = state.toInt();
    else if (!state.isEmpty())
        f.text += QStringLiteral(" (SQLSTATE %1)").arg(state);
    return f;
}

PgConnection::Failure PgConnection::closedFailure() {
    if (conn_)
        return failureOf(nullptr);
    lastSqlState_.clear();
    Failure f;
    f.number = -1;
    f.text = QStringLiteral("The database connection is not open.");
    return f;
}

}  // namespace zanto
