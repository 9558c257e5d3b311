#pragma once

#include <QString>
#include <optional>

#include "core/roll/RollMap.h"
#include "core/roll/RollReader.h"
#include "core/roll/RollReport.h"

namespace zanto {

// Compares a bar's roll with the registry on the thread's database connection. The roll is
// held (memory in proportion to it); the registry's addresses are read once, in registration
// number order, and not held; no case row is read.
//
// An attorney's registry record is its lowest address number (address 1 when it has one). One
// whose row of the roll was refused is neither changed nor missing: the refusal tells of it.
// Changed: the name; address 1 (street lines, city, state, zip) when the roll gives an
// address; the e-mail and phone when the roll gives them; and the status when the registry
// has the attorney practicing and the roll not active, or the other way round.
class RollComparison {
public:
    // Reads and compares. Nothing, with the reason in *error, when the file cannot be read, its
    // header does not fit the map, or the registry cannot be read. A run stopped through
    // progress ends with a report marked cancelled.
    static std::optional<RollReport> run(const QString& path, const RollMap& map,
                                         const RollProgress& progress, QString* error);
    // Compares rows already read.
    static std::optional<RollReport> compare(const RollReader::Result& roll,
                                             const RollProgress& progress, QString* error);
};

}  // namespace zanto
