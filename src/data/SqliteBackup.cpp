#include "SqliteBackup.h"

#include <sqlite3.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "Schema.h"

namespace zanto {

namespace {

// 1 MiB of the program's 4 KiB pages a step, then a pause for the writers.
constexpr int kPagesPerStep = 256;
constexpr int kPauseMilliseconds = 10;

// After this many fresh starts of the copy the steps grow fourfold, and after twice as many the
// rest is copied in one step, which in WAL mode still holds up no writer.
constexpr int kStartsBeforeLargerSteps = 3;

QString errorOf(sqlite3* db, int rc) {
    if (db && sqlite3_errcode(db) == rc)
        return QString::fromUtf8(sqlite3_errmsg(db));
    return QString::fromUtf8(sqlite3_errstr(rc));
}

// The pages of the open backup, step by step; false with *error when it cannot go on.
bool copyPages(sqlite3_backup* backup, sqlite3* destination, int busyTimeout, QString* error) {
    int step = kPagesPerStep;
    int starts = 0;
    int left = -1;
    QElapsedTimer busy;
    for (;;) {
        const int rc = sqlite3_backup_step(backup, step);
        if (rc == SQLITE_DONE)
            return true;
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (!busy.isValid())
                busy.start();
            else if (busy.elapsed() > busyTimeout) {
                *error = QStringLiteral(
                             "the court database stayed locked by another program for longer "
                             "than %1 ms (%2)")
                             .arg(busyTimeout)
                             .arg(errorOf(destination, rc));
                return false;
            }
            sqlite3_sleep(kPauseMilliseconds);
            continue;
        }
        if (rc != SQLITE_OK) {
            *error = errorOf(destination, rc);
            return false;
        }
        busy.invalidate();
        // No fewer pages left than before: another program wrote, and the copy began again.
        const int now = sqlite3_backup_remaining(backup);
        if (left >= 0 && now >= left && step > 0) {
            ++starts;
            if (starts >= 2 * kStartsBeforeLargerSteps)
                step = -1;
            else if (starts % kStartsBeforeLargerSteps == 0)
                step *= 4;
        }
        left = now;
        sqlite3_sleep(kPauseMilliseconds);
    }
}

// SQLite's quick check of the finished copy: empty when it is sound.
QString checkCopy(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &statement, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(db));
    QString answer;
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW)
        answer =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    else
        answer = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    return answer == QLatin1String("ok") ? QString() : answer;
}

// Removes the temporary copy (and a journal SQLite may have left beside it) unless dismissed.
class TemporaryCopy {
public:
    explicit TemporaryCopy(QString path) : path_(std::move(path)) {}
    ~TemporaryCopy() {
        if (path_.isEmpty())
            return;
        QFile::remove(path_);
        QFile::remove(path_ + QStringLiteral("-journal"));
    }
    TemporaryCopy(const TemporaryCopy&) = delete;
    TemporaryCopy& operator=(const TemporaryCopy&) = delete;
    const QString& path() const { return path_; }
    void dismiss() { path_.clear(); }

private:
    QString path_;
};

// The rows of every court table in the main database of `db`, in Schema's order, as the copy's
// or the court's. A table the copy lacks makes it no court file (false, *error naming it); one
// the court lacks holds no rows that a copy could replace.
bool countRows(sqlite3* db, std::vector<SqliteBackup::TableRows>* rows, bool ofTheCopy,
               QString* error) {
    for (std::size_t i = 0; i < Schema::tables().size(); ++i) {
        const QString name = QString::fromLatin1(Schema::tables()[i].name);
        if (rows->size() <= i)
            rows->push_back({QStringLiteral("LEXLIB.") + name, 0, 0});
        // The name is the schema's own, never outside input.
        const QByteArray statement = "SELECT count(*) FROM main.\"" + name.toLatin1() + '"';
        sqlite3_stmt* count = nullptr;
        if (sqlite3_prepare_v2(db, statement.constData(), -1, &count, nullptr) != SQLITE_OK) {
            const QString why = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(count);
            if (!why.startsWith(QLatin1String("no such table"))) {
                *error = why;
                return false;
            }
            if (!ofTheCopy)
                continue;
            *error = QStringLiteral("it lacks the court table LEXLIB.%1").arg(name);
            return false;
        }
        const int rc = sqlite3_step(count);
        const qint64 n = rc == SQLITE_ROW ? sqlite3_column_int64(count, 0) : -1;
        if (rc != SQLITE_ROW)
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(count);
        if (n < 0)
            return false;
        (ofTheCopy ? (*rows)[i].copy : (*rows)[i].court) = n;
    }
    return true;
}

// A connection of its own that only reads `path`; nullptr with *error when it cannot be opened.
sqlite3* openToRead(const QString& path, QString* error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// Closes the connection when it goes out of scope.
struct ReadingConnection {
    sqlite3* db = nullptr;
    ~ReadingConnection() { sqlite3_close(db); }
};

}  // namespace

SqliteBackup::Outcome SqliteBackup::copy(sqlite3* source, const QString& file, bool replace,
                                         int busyTimeout, QString* error) {
    const QFileInfo target(file);
    if (target.exists() && !replace)
        return Outcome::Exists;
    const char* sourceName = source ? sqlite3_db_filename(source, "main") : nullptr;
    if (!sourceName || !*sourceName) {
        *error = QStringLiteral("the court database is not an SQLite file");
        return Outcome::Failed;
    }
    if (target.exists() && target.canonicalFilePath() ==
                               QFileInfo(QString::fromUtf8(sourceName)).canonicalFilePath()) {
        *error = QStringLiteral("it is the court database itself");
        return Outcome::Failed;
    }

    // The copy is made beside its final name, so that the rename does not cross file systems.
    QTemporaryFile temporary(
        target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.part").arg(target.fileName())));
    temporary.setAutoRemove(false);
    if (!temporary.open()) {
        *error = temporary.errorString();
        return Outcome::Failed;
    }
    temporary.close();
    TemporaryCopy copy(temporary.fileName());

    sqlite3* destination = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(copy.path()).constData(), &destination,
                        SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(destination));
        sqlite3_close(destination);
        return Outcome::Failed;
    }
    sqlite3_backup* backup = sqlite3_backup_init(destination, "main", source, "main");
    if (!backup) {
        *error = QString::fromUtf8(sqlite3_errmsg(destination));
        sqlite3_close(destination);
        return Outcome::Failed;
    }
    bool ok = copyPages(backup, destination, busyTimeout, error);
    if (const int rc = sqlite3_backup_finish(backup); ok && rc != SQLITE_OK) {
        *error = errorOf(destination, rc);
        ok = false;
    }
    if (ok) {
        const QString damage = checkCopy(destination);
        if (!damage.isEmpty()) {
            *error = QStringLiteral("the copy does not pass SQLite's check: %1").arg(damage);
            ok = false;
        }
    }
    if (const int rc = sqlite3_close(destination); rc != SQLITE_OK && ok) {
        *error = QString::fromUtf8(sqlite3_errstr(rc));
        ok = false;
    }
    if (!ok)
        return Outcome::Failed;

    if (replace) {
        if (std::rename(QFile::encodeName(copy.path()).constData(),
                        QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
            *error = QString::fromLocal8Bit(std::strerror(errno));
            return Outcome::Failed;
        }
    } else {
        // QFile::rename never overwrites: a FILE made meanwhile is kept.
        QFile renamed(copy.path());
        if (!renamed.rename(target.absoluteFilePath())) {
            if (QFileInfo::exists(target.absoluteFilePath()))
                return Outcome::Exists;
            *error = renamed.errorString();
            return Outcome::Failed;
        }
    }
    copy.dismiss();
    return Outcome::Copied;
}

SqliteBackup::RestoreOutcome SqliteBackup::restore(sqlite3* court, const QString& file,
                                                   bool replace, int busyTimeout,
                                                   std::vector<TableRows>* rows, QString* error) {
    rows->clear();
    const char* courtName = court ? sqlite3_db_filename(court, "main") : nullptr;
    if (!courtName || !*courtName) {
        *error = QStringLiteral("the court database is not an SQLite file");
        return RestoreOutcome::Failed;
    }
    const QString courtPath = QString::fromUtf8(courtName);
    const QFileInfo copyFile(file);
    if (!copyFile.exists()) {
        *error = QStringLiteral("the file does not exist");
        return RestoreOutcome::NotACourt;
    }
    if (copyFile.canonicalFilePath() == QFileInfo(courtPath).canonicalFilePath()) {
        *error = QStringLiteral("it is the court database itself");
        return RestoreOutcome::Failed;
    }
    if (copyFile.size() == 0) {
        *error = QStringLiteral("the file is empty");
        return RestoreOutcome::NotACourt;
    }

    ReadingConnection copy{openToRead(copyFile.absoluteFilePath(), error)};
    if (!copy.db)
        return RestoreOutcome::NotACourt;
    if (const QString damage = checkCopy(copy.db); !damage.isEmpty()) {
        *error = QStringLiteral("it does not pass SQLite's check: %1").arg(damage);
        return RestoreOutcome::NotACourt;
    }
    if (!countRows(copy.db, rows, true, error))
        return RestoreOutcome::NotACourt;

    sqlite3_backup* backup = sqlite3_backup_init(court, "main", copy.db, "main");
    if (!backup) {
        *error = QString::fromUtf8(sqlite3_errmsg(court));
        return RestoreOutcome::Failed;
    }
    // A step of no pages takes the court file's write lock and keeps it until the end: from
    // here on no other program's save can land between the count below and the copy.
    QElapsedTimer busy;
    busy.start();
    int rc = SQLITE_OK;
    while ((rc = sqlite3_backup_step(backup, 0)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (busy.elapsed() > busyTimeout)
            break;
        sqlite3_sleep(kPauseMilliseconds);
    }
    RestoreOutcome outcome = RestoreOutcome::Restored;
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        *error = QStringLiteral(
                     "another program kept writing to the court database for longer than %1 ms "
                     "(%2)")
                     .arg(busyTimeout)
                     .arg(errorOf(court, rc));
        outcome = RestoreOutcome::Failed;
    } else if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        *error = errorOf(court, rc);
        outcome = RestoreOutcome::Failed;
    } else {
        ReadingConnection reader{openToRead(courtPath, error)};
        if (!reader.db || !countRows(reader.db, rows, false, error))
            outcome = RestoreOutcome::Failed;
        if (outcome == RestoreOutcome::Restored && !replace) {
            for (const TableRows& table : *rows) {
                if (table.court > table.copy)
                    outcome = RestoreOutcome::WouldLoseRows;
            }
        }
    }
    // Every page at once: the lock is held already, and the copy is one write transaction.
    while (outcome == RestoreOutcome::Restored &&
           (rc = sqlite3_backup_step(backup, -1)) != SQLITE_DONE) {
        if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || busy.elapsed() > busyTimeout) {
            *error = errorOf(court, rc);
            outcome = RestoreOutcome::Failed;
        }
    }
    // Ended before its last page, the backup rolls the court file's transaction back.
    if (const int finished = sqlite3_backup_finish(backup);
        outcome == RestoreOutcome::Restored && finished != SQLITE_OK) {
        *error = errorOf(court, finished);
        outcome = RestoreOutcome::Failed;
    }
    return outcome;
}

}  // namespace zanto
