// Another program on a court's SQLite file, for the tests of sharing between processes:
//   sqlite_peer FILE hold [SQL] takes the write lock (and runs SQL), prints "locked", keeps the
//                               lock until its standard input closes, then rolls back (commits
//                               SQL)
//   sqlite_peer FILE exec SQL   runs SQL (tables without their library) and commits
//   sqlite_peer FILE value SQL  prints the first column of SQL's first row
// Exit status 0 when done, 1 when the file or the statement was refused.

#include <sqlite3.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: sqlite_peer FILE hold | FILE exec SQL | FILE value SQL\n");
        return 2;
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    sqlite3_busy_timeout(db, 5000);
    auto run = [db](const char* sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
            return true;
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
        return false;
    };
    int status = 0;
    if (std::strcmp(argv[2], "hold") == 0) {
        if (!run("BEGIN IMMEDIATE") || (argc > 3 && !run(argv[3]))) {
            status = 1;
        } else {
            std::printf("locked\n");
            std::fflush(stdout);
            while (std::fgetc(stdin) != EOF) {
            }
            if (!run(argc > 3 ? "COMMIT" : "ROLLBACK"))
                status = 1;
        }
    } else if (std::strcmp(argv[2], "exec") == 0 && argc > 3) {
        status = run(argv[3]) ? 0 : 1;
    } else if (std::strcmp(argv[2], "value") == 0 && argc > 3) {
        sqlite3_stmt* statement = nullptr;
        status = 1;
        if (sqlite3_prepare_v2(db, argv[3], -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            std::printf("%s\n", text ? reinterpret_cast<const char*>(text) : "");
            status = 0;
        } else {
            std::fprintf(stderr, "%s: %s\n", argv[3], sqlite3_errmsg(db));
        }
        sqlite3_finalize(statement);
    } else {
        status = 2;
    }
    sqlite3_close(db);
    return status;
}
