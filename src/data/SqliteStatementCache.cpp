/*
 * Keeps compiled SQLite statements for reuse, found by their SQL text, and lets the least recently
 * used one go when the limit is passed. A statement object takes its compiled statement here and
 * releases it when destroyed; a failed run drops the entry, so the next take compiles afresh.
 * Leaving the cache gives up only the cache's reference, so present holders keep what they have.
 * All connections share one state without a lock, so calls must not overlap.
 */
#include "SqliteStatementCache.h"

#include <sqlite3.h>

#include <QChar>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace zanto {

namespace {

struct CacheState {
    // Every compiled statement alive, cached or still held after it left the cache. Declared
    // first so that it outlives the entries of byText.
    QSet<SqliteCompiled*> all;
    // The key is the text alone: the same text taken on another connection replaces the entry.
    QHash<QString, std::shared_ptr<SqliteCompiled>> byText;
    int limit = 128;
    quint64 clock = 0;
    qint64 compiles = 0;
};

CacheState& state() {
    static CacheState s;
    return s;
}

void failWith(sqlite3* db, DatabaseFailure* failure) {
    failure->number = sqlite3_extended_errcode(db);
    failure->text = QString::fromUtf8(sqlite3_errmsg(db));
}

// The flag is cleared first because erasing may destroy the compiled statement.
void evict(QHash<QString, std::shared_ptr<SqliteCompiled>>::iterator it) {
    (*it)->cached = false;
    state().byText.erase(it);
}

// With a limit of 2 and last uses 5, 3 and 9, the entry with 3 goes. A newly inserted entry has
// the highest clock value, so it stays.
void evictBeyond(int limit) {
    CacheState& s = state();
    while (s.byText.size() > limit) {
        auto oldest = s.byText.begin();
        for (auto it = s.byText.begin(); it != s.byText.end(); ++it)
            if ((*it)->lastUse < (*oldest)->lastUse)
                oldest = it;
        evict(oldest);
    }
}

// Compiles text on db; nullptr with *failure when it is not exactly one statement.
std::shared_ptr<SqliteCompiled> compile(sqlite3* db, const QString& text,
                                        DatabaseFailure* failure) {
    auto compiled = std::make_shared<SqliteCompiled>(db, text);
    const QByteArray utf8 = text.toUtf8();
    const char* tail = nullptr;
    ++state().compiles;
    if (sqlite3_prepare_v3(db, utf8.constData(), static_cast<int>(utf8.size()),
                           SQLITE_PREPARE_PERSISTENT, &compiled->stmt, &tail) != SQLITE_OK) {
        failWith(db, failure);
        return nullptr;
    }
    // One statement only: text after the first one is refused, never run.
    for (; tail && *tail; ++tail) {
        if (!QChar::isSpace(static_cast<unsigned char>(*tail))) {
            failure->number = SQLITE_MISUSE;
            failure->text = QStringLiteral("Unable to execute multiple statements at a time");
            return nullptr;
        }
    }
    if (!compiled->stmt) {  // only blanks or a comment
        failure->number = SQLITE_MISUSE;
        failure->text = QStringLiteral("No statement to run.");
        return nullptr;
    }
    const int count = sqlite3_column_count(compiled->stmt);
    for (int i = 0; i < count; ++i)
        compiled->columns << QString::fromUtf8(sqlite3_column_name(compiled->stmt, i));
    compiled->markers = sqlite3_bind_parameter_count(compiled->stmt);
    // Sized once, before any binding: SQLite is given pointers into these strings, so they must
    // not move afterwards.
    compiled->boundText.resize(static_cast<size_t>(compiled->markers));
    return compiled;
}

}  // namespace

SqliteCompiled::SqliteCompiled(sqlite3* connection, const QString& statementText)
    : db(connection), text(statementText) {
    state().all.insert(this);
}

SqliteCompiled::~SqliteCompiled() {
    state().all.remove(this);
    finalize();
}

// The null handle makes a second call harmless and tells a remaining holder that its connection
// was closed.
void SqliteCompiled::finalize() {
    if (stmt)
        sqlite3_finalize(stmt);
    stmt = nullptr;
}

std::shared_ptr<SqliteCompiled> SqliteStatementCache::take(sqlite3* db, const QString& text,
                                                           DatabaseFailure* failure) {
    CacheState& s = state();
    if (auto found = s.byText.find(text); found != s.byText.end()) {
        // An entry of a connection that has closed since is of no use.
        if ((*found)->db == db && (*found)->stmt) {
            (*found)->lastUse = ++s.clock;
            return *found;
        }
        evict(found);
    }
    std::shared_ptr<SqliteCompiled> compiled = compile(db, text, failure);
    if (!compiled)
        return nullptr;
    compiled->lastUse = ++s.clock;
    s.byText.insert(text, compiled);
    evictBeyond(s.limit);
    return compiled;
}

// Holders are counted apart from the shared pointer, whose count includes the cache's own
// reference. The last holder clears the bindings before the texts, since SQLite still points at
// those.
void SqliteStatementCache::release(SqliteCompiled* compiled) {
    if (--compiled->holders > 0)
        return;
    if (compiled->stmt)
        sqlite3_clear_bindings(compiled->stmt);
    // A long text bound last gives its room back; short ones keep theirs for the next run.
    constexpr size_t kKeptBytes = 1024;
    for (std::string& bound : compiled->boundText) {
        if (bound.capacity() > kKeptBytes)
            std::string().swap(bound);
        else
            bound.clear();
    }
}

void SqliteStatementCache::drop(SqliteCompiled* compiled) {
    if (!compiled->cached)
        return;
    CacheState& s = state();
    // After an eviction the same text may belong to a newer compiled statement, which must stay,
    // hence the comparison by identity.
    if (auto found = s.byText.find(compiled->text);
        found != s.byText.end() && found->get() == compiled)
        evict(found);
    compiled->cached = false;
}

// Walks every living statement, not just cached ones, because an evicted one still held would also
// keep its connection from closing.
void SqliteStatementCache::finalizeAll() {
    CacheState& s = state();
    for (SqliteCompiled* compiled : std::as_const(s.all))
        compiled->finalize();
    for (const auto& compiled : std::as_const(s.byText))
        compiled->cached = false;
    s.byText.clear();
}

void SqliteStatementCache::setLimit(int limit) {
    // Zero or less becomes 1, so a statement just taken is not evicted at once.
    state().limit = std::max(1, limit);
    evictBeyond(state().limit);
}

int SqliteStatementCache::limit() {
    return state().limit;
}

int SqliteStatementCache::cachedCount() {
    return static_cast<int>(state().byText.size());
}

qint64 SqliteStatementCache::compiles() {
    return state().compiles;
}

int SqliteStatementCache::unfinalizedCount() {
    const CacheState& s = state();
    return static_cast<int>(std::count_if(
        s.all.begin(), s.all.end(), [](const SqliteCompiled* c) { return c->stmt != nullptr; }));
}

}  // namespace zanto
