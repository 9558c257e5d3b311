#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace zanto {

// One attorney of a bar's roll, as the reader took it: every value checked, the name in the
// registry's "LAST, FIRST M" form, upper case. Text is empty and numbers 0 where the roll gives
// nothing.
struct RollEntry {
    int line = 0;  // the line of the file the row begins on
    qint32 regis = 0;
    QString name;
    QString status;  // the roll's own word, as written
    bool active = false;
    QString firm;
    QString street1;
    QString street2;
    QString city;
    QString state;
    qint32 zip = 0;
    qint64 phone = 0;  // ten digits
    QString email;
    qint32 admitted = 0;  // yyyyMMdd

    // The roll gives an address the editor would save: street 1, city, state and zip (the
    // values themselves have passed the editor's rules).
    bool hasAddress() const;
    // The address on one line, as the report shows it ("" without an address).
    QString addressLine() const;
    // The phone as the registry shows it ("(608)555-0199"), "" for none.
    QString phoneText() const;
};

// A row of the roll taken no further, and why.
struct RollRefusal {
    int line = 0;
    QString regis;  // the row's registration number as written (may be empty)
    QString name;   // the row's name as written
    QString reason;
};

// What a long run tells as it goes: how far the stage is (done of total, in the stage's own
// units: bytes of the file, attorneys). Returning false asks the run to stop; it then ends
// cancelled, having changed nothing more.
enum class RollStage { Reading, Comparing, Registering };
using RollProgress = std::function<bool(RollStage stage, qint64 done, qint64 total)>;

}  // namespace zanto
