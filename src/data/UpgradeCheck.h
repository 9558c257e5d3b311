#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

#include "Dialect.h"

namespace zanto {

class AdminSession;

// A value that an earlier version stored and today's tables refuse: text longer than its
// column's limit, a number outside its column's range, or a number that a new unique rule allows
// once (a receipt number given to two payments).
struct UpgradeFinding {
    enum class Kind { TooLong, OutOfRange, Repeated };
    Kind kind = Kind::TooLong;
    QString table;  // without the library: "LAWADR"
    QString key;    // the row, as "LAWRGS=1234, LAWNUM=1"
    QString column;
    QString value;      // as stored
    qint64 length = 0;  // TooLong: characters, trailing blanks not counted
    QString limit;      // TooLong: the longest it may be; OutOfRange: "LOW to HIGH";
                        // Repeated: the row that keeps the number
    bool mendable = false;
    QString mended;          // what db init --fix writes in its place
    QVariantList keyValues;  // Repeated: the row's key values, to change it by

    // The line db init lists it with.
    QString line() const;
    // The line db init --fix reports the change with.
    QString reportLine() const;
};

// db init's look at an older database before it brings the tables up to today's (Schema::create
// runs it inside its transaction, before any table is changed). Only what today's tables do not
// hold to their limits is read: on SQLite the tables made before the checks, on PostgreSQL the
// columns whose type differs from today's, and the unique rules whose index is missing, so a
// database that is up to date costs a few catalog queries.
//
// Refusing, any finding stops the upgrade with nothing changed. Mending, over-long text is
// shortened to its limit, and every repeated receipt number but the earliest payment's (by
// payment date, then key) is renumbered as the receipting component numbers receipts (the
// court's highest + 1, under the same lock on PostgreSQL); a number outside its range, or a key
// column's text, is the administrator's to change, and with one of those nothing is mended.
class UpgradeCheck {
public:
    enum class Mode { Refuse, Mend };
    // Told every change once they are made, inside the transaction: false (with *error) undoes
    // them.
    using Report = std::function<bool(const QList<UpgradeFinding>& changes, QString* error)>;

    explicit UpgradeCheck(Mode mode = Mode::Refuse, Report report = {});

    // False with the reason in *error when the tables cannot be brought up as they stand (or
    // the engine failed).
    bool run(AdminSession& session, Dialect dialect, QString* error);

    const QList<UpgradeFinding>& findings() const { return findings_; }
    // True when run() stopped at the findings (rather than at the engine).
    bool refused() const { return refused_; }

private:
    bool mend(AdminSession& session, Dialect dialect, QString* error);

    Mode mode_;
    Report report_;
    QList<UpgradeFinding> findings_;
    bool refused_ = false;
};

}  // namespace zanto
