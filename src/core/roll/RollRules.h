#pragma once

#include <QHash>
#include <QString>
#include <optional>

#include "core/roll/RollEntry.h"
#include "core/roll/RollMap.h"

namespace zanto {

// The checks a roll's row passes before it is taken: the attorney editor's own rules (their
// words, after the field's name) and the registry's limits (the schema's lengths and number
// ranges). The editor's questions have no clerk to answer them here: a name that is not "LAST,
// FIRST" is refused, leading blanks are dropped as the editor drops them.
namespace RollRules {

// The registry's "LAST, FIRST M" form of a roll's name, upper case: a name with a comma is taken
// as last name first, one without as first name first (its last word the last name, a trailing
// JR, SR, II, III, IV or V kept with it); blanks are collapsed and an initial's period dropped.
QString registryName(const QString& rollName);
// The same from separate columns.
QString registryName(const QString& last, const QString& first, const QString& middle,
                     const QString& suffix);

// Ten digits of a phone number written with any punctuation (a leading 1 or +1 dropped); 0 for
// an empty one; nothing when it is not a phone number.
std::optional<qint64> phoneNumber(const QString& text);
// A zip code of five or nine digits ("12345", "123456789", "12345-6789"); 0 for an empty one.
std::optional<qint32> zipCode(const QString& text);
// An admission date as yyyyMMdd (yyyy-MM-dd, MM/dd/yyyy, M/d/yyyy or yyyyMMdd); 0 for none.
std::optional<qint32> admissionDate(const QString& text);

// The entry of one row's values (by field), or nothing with the reason in *reason.
std::optional<RollEntry> take(const QHash<RollField, QString>& values, const RollMap& map, int line,
                              QString* reason);

}  // namespace RollRules

}  // namespace zanto
