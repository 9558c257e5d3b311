#pragma once

#include <QString>
#include <functional>

namespace zanto {

// A user id is stamped into the change columns of every write; one longer than the database's
// user columns would make every save fail later, so the public methods refuse it before any
// window opens or anything is written. So is, on a court whose server checks stamps (db init
// --stamp-by-role), an id other than the session's role (StampGuard).
struct UserIdLimit {
    // DB2 for i's SQLCODE for a value too long for its column.
    static constexpr qint32 kErrorNumber = -302;

    // True when the user id fits; otherwise false with the error number and a text that names
    // the limit.
    static bool fits(const QString& userId, qint32* number, QString* text);
    // For a public method: true when the user id fits and the server takes it as a stamp
    // (StampGuard::accepts); otherwise raises the class's Error
    // through raise, or, when the host listens to none (heard false), writes one line on
    // standard error, and returns false.
    using Raise = std::function<void(qint32& ErrNumber, QString& ErrDescription)>;
    static bool accepts(const QString& userId, bool heard, const Raise& raise);
};

}  // namespace zanto
