#pragma once

#include <QList>
#include <QString>

#include "core/roll/RollEntry.h"

namespace zanto {

// One field that differs between the registry (address 1) and the roll.
struct RollDifference {
    QString field;  // "Name", "Address 1", "E-mail", "Phone", "Status"
    QString registry;
    QString roll;
};

// An attorney in both, with the fields that differ side by side.
struct RollChange {
    qint32 regis = 0;
    int line = 0;
    QString registryName;
    QString rollName;
    QList<RollDifference> differences;

    bool differs(const QString& field) const;
};

// An attorney of the registry the roll does not list.
struct RollMissing {
    qint32 regis = 0;
    QString name;
    bool active = false;  // practicing in the registry
};

// What comparing a roll with the registry found: new attorneys (active on the roll, not
// registered), changed ones, registered ones the roll does not list, and rows refused.
struct RollReport {
    QList<RollEntry> added;
    QList<RollChange> changed;
    QList<RollMissing> missing;
    QList<RollRefusal> refused;
    qint64 rows = 0;  // data rows of the roll
    bool cancelled = false;

    bool hasDifferences() const;
    // "12 new, 3 changed, 40 missing, 1 refused"
    QString counts() const;
};

}  // namespace zanto
