/*
 * Tells whether a roll entry's address is complete and formats its address and phone for display.
 */
#include "RollEntry.h"

#include <QStringList>

#include "core/format/Formatting.h"

namespace zanto {

bool RollEntry::hasAddress() const {
    // Only street2 may be missing; a zip of 0 means none.
    return !street1.isEmpty() && !city.isEmpty() && !state.isEmpty() && zip > 0;
}

QString RollEntry::addressLine() const {
    if (!hasAddress())
        return {};
    QStringList parts{street1};
    if (!street2.isEmpty())
        parts << street2;
    // Above 99999 the number holds nine digits: 21011234 gives "02101-1234", while 2101 gives
    // "02101". Padding restores the leading zeros a number loses.
    const QString zipText = zip > 99999 ? QStringLiteral("%1-%2")
                                              .arg(zip / 10000, 5, 10, QLatin1Char('0'))
                                              .arg(zip % 10000, 4, 10, QLatin1Char('0'))
                                        : QStringLiteral("%1").arg(zip, 5, 10, QLatin1Char('0'));
    parts << city << state + QLatin1Char(' ') + zipText;
    return parts.join(QStringLiteral(", "));
}

QString RollEntry::phoneText() const {
    return phone > 0 ? FormatPhoneNumber(phone) : QString();
}

}  // namespace zanto
