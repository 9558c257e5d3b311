#pragma once

#include <QString>

class QSqlError;

namespace zanto {

// What the engine said when it refused a statement: its error number (SQLite's extended result
// code, PostgreSQL's SQLSTATE when it is all digits, DB2 for i's SQLCODE) and its text.
struct DatabaseFailure {
    qint32 number = 0;
    QString text;
};

// The number every engine's lost connection is told with (DB2 for i's SQL30081, a communication
// error): the server went away, restarted, failed over or ended the session.
constexpr qint32 kConnectionLostNumber = -30081;

// The number a run is refused with when the rows it would hold pass the bound set for them
// (PreparedStatement::setHeldLimit; DB2 for i's SQL0904, a resource limit reached).
constexpr qint32 kHeldLimitNumber = -904;

// What Qt SQL's driver said: the SQLSTATE as the number when it is all digits (the text carries
// it otherwise), -1 when the engine gave none.
DatabaseFailure failureOf(const QSqlError& error);

}  // namespace zanto
