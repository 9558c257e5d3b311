#pragma once

#include <QString>

namespace zanto {

// What the engine said when it refused a statement: its error number (SQLite's extended result
// code, PostgreSQL's SQLSTATE when it is all digits, DB2 for i's SQLCODE) and its text.
struct DatabaseFailure {
    qint32 number = 0;
    QString text;
};

}  // namespace zanto
