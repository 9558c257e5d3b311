#include "SqliteEngine.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "DatabaseFailure.h"

namespace zanto {

namespace {

// The name must outlive every connection that uses it.
const char kLibraryName[] = "LEXLIB";

// Cuts a value to `scale` decimals as DB2's DECIMAL does (truncation, not rounding). The nudge
// keeps amounts such as 0.29, which a double holds as 0.28999..., at their written value.
double truncateTo(double value, int scale) {
    const double factor = std::pow(10.0, scale);
    const double nudge = value >= 0 ? 1e-7 : -1e-7;
    return std::trunc(value * factor + nudge) / factor;
}

// DB2 for i's most digits of a decimal number: no width or precision beyond it is taken from a
// statement, so what these functions build stays small.
constexpr int kMostDigits = 63;

// DIGITS(x, width): the absolute value's digits, zero-padded on the left to width.
void digitsFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const int width = sqlite3_value_int(argv[1]);
    if (width < 0 || width > kMostDigits) {
        sqlite3_result_error(ctx, "DIGITS takes a width of 0 to 63", -1);
        return;
    }
    const long long v = sqlite3_value_int64(argv[0]);
    // The magnitude as unsigned, so that the most negative number has one too.
    const unsigned long long magnitude =
        v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    std::string digits = std::to_string(magnitude);
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    else if (static_cast<int>(digits.size()) > width && width > 0)
        digits = digits.substr(digits.size() - static_cast<size_t>(width));
    sqlite3_result_text(ctx, digits.c_str(), static_cast<int>(digits.size()), SQLITE_TRANSIENT);
}

// ZANTO_DECIMAL(x, precision, scale)
void decimalFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 3 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const int precision = sqlite3_value_int(argv[1]);
    const int scale = sqlite3_value_int(argv[2]);
    if (precision < 1 || precision > kMostDigits || scale < 0 || scale > precision) {
        sqlite3_result_error(ctx, "DECIMAL takes a precision of 1 to 63 and a scale of 0 to it",
                             -1);
        return;
    }
    const double v = truncateTo(sqlite3_value_double(argv[0]), scale);
    if (scale == 0)
        sqlite3_result_int64(ctx, static_cast<long long>(v));
    else
        sqlite3_result_double(ctx, v);
}

// ZANTO_CHAR_DECIMAL(x, precision, scale): DB2 for i's character form of a decimal: no leading
// zeros, every decimal place, padded on the right with blanks to precision + 2 characters.
void charDecimalFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 3 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const int precision = sqlite3_value_int(argv[1]);
    const int scale = sqlite3_value_int(argv[2]);
    if (precision < 1 || precision > kMostDigits || scale < 0 || scale > precision) {
        sqlite3_result_error(ctx, "DECIMAL takes a precision of 1 to 63 and a scale of 0 to it",
                             -1);
        return;
    }
    const double v = truncateTo(sqlite3_value_double(argv[0]), scale);
    // Room for the largest double with every decimal place: 309 digits, a point and 63 more.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", scale, std::fabs(v));
    std::string text = buffer;
    if (text.size() > 1 && text[0] == '0' && text[1] == '.')
        text.erase(0, 1);
    if (v < 0)
        text.insert(0, 1, '-');
    if (static_cast<int>(text.size()) < precision + 2)
        text.append(static_cast<size_t>(precision + 2) - text.size(), ' ');
    sqlite3_result_text(ctx, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// ZANTO_CHAR(x): the text of a value; numbers as their digits (SQLite's own one-argument char()
// would turn a number into a character).
void charFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const unsigned char* text = sqlite3_value_text(argv[0]);
    sqlite3_result_text(ctx, reinterpret_cast<const char*>(text), sqlite3_value_bytes(argv[0]),
                        SQLITE_TRANSIENT);
}

}  // namespace

SqliteLimitedRun::SqliteLimitedRun(sqlite3* handle, int milliseconds) : handle_(handle) {
    deadline_ = QDateTime::currentMSecsSinceEpoch() + milliseconds;
    sqlite3_exec(handle_, "PRAGMA query_only=ON", nullptr, nullptr, nullptr);
    // The handler is asked every thousand virtual machine steps.
    sqlite3_progress_handler(handle_, 1000, &SqliteLimitedRun::progress, this);
    valueLimit_ = sqlite3_limit(handle_, SQLITE_LIMIT_LENGTH, kValueLimit);
    memoryLimit_ = sqlite3_hard_heap_limit64(-1);
    const qint64 inUse = sqlite3_memory_used();
    // Never below what the connection already holds (its page cache).
    sqlite3_hard_heap_limit64(std::max(kMemoryLimit, inUse + kMemoryLimit / 4));
}

SqliteLimitedRun::~SqliteLimitedRun() {
    sqlite3_hard_heap_limit64(memoryLimit_);
    sqlite3_limit(handle_, SQLITE_LIMIT_LENGTH, valueLimit_);
    sqlite3_progress_handler(handle_, 0, nullptr, nullptr);
    sqlite3_exec(handle_, "PRAGMA query_only=OFF", nullptr, nullptr, nullptr);
}

int SqliteLimitedRun::progress(void* run) {
    auto* self = static_cast<SqliteLimitedRun*>(run);
    if (QDateTime::currentMSecsSinceEpoch() < self->deadline_)
        return 0;
    self->stopped_ = true;
    return 1;  // interrupts the statement (SQLITE_INTERRUPT)
}

sqlite3* SqliteEngine::handle(const QSqlDatabase& db) {
    if (!db.isValid() || db.driverName() != QLatin1String("QSQLITE") || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

bool SqliteEngine::configure(QSqlDatabase db, QString* error) {
    sqlite3* h = handle(db);
    if (!h) {
        *error = QStringLiteral("The SQLite connection is not open.");
        return false;
    }
    if (sqlite3_db_config(h, SQLITE_DBCONFIG_MAINDBNAME, kLibraryName) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(h));
        return false;
    }
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    struct Fn {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    const Fn functions[] = {{"DIGITS", 2, digitsFunction},
                            {"ZANTO_DECIMAL", 3, decimalFunction},
                            {"ZANTO_CHAR_DECIMAL", 3, charDecimalFunction},
                            {"ZANTO_CHAR", 1, charFunction}};
    for (const Fn& f : functions) {
        if (sqlite3_create_function_v2(h, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr,
                                       nullptr) != SQLITE_OK) {
            *error = QString::fromUtf8(sqlite3_errmsg(h));
            return false;
        }
    }
    // A file opened to read only keeps its journal mode: switching it would write.
    const bool readOnly = sqlite3_db_readonly(h, kLibraryName) == 1;
    // The page cache: SQLite's default of 2 MiB holds a few thousand pages, so on a court of
    // millions of case rows nearly every page that a registration number change visits is read
    // in again; 32 MiB keeps the indexes that the court's statements walk.
    for (const char* pragma :
         {"PRAGMA case_sensitive_like=ON", "PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
          "PRAGMA foreign_keys=OFF", "PRAGMA cache_size=-32768"}) {
        if (readOnly && std::strncmp(pragma, "PRAGMA journal_mode", 19) == 0)
            continue;
        QSqlQuery q(db);
        if (!q.exec(QString::fromLatin1(pragma))) {
            *error = failureOf(q.lastError()).text;
            return false;
        }
    }
    return true;
}

}  // namespace zanto
