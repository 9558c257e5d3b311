/*
 * Splits setting strings into lists by choosing one separator for the whole string. Empty items
 * are kept, so each entry stays at the position of the column it describes.
 */
#include "LookupSettings.h"

namespace zanto {

QStringList LookupSettings::captions(const QString& setting) {
    if (setting.isEmpty())
        return {};
    if (setting.contains(QLatin1Char('\t')))
        return setting.split(QLatin1Char('\t'));
    return setting.split(QLatin1Char('|'));
}

QStringList LookupSettings::items(const QString& setting) {
    if (setting.trimmed().isEmpty())
        return {};
    // TAB outranks "|", which outranks ",": "a,b|c" gives "a,b" and "c".
    QChar separator = QLatin1Char(',');
    if (setting.contains(QLatin1Char('\t')))
        separator = QLatin1Char('\t');
    else if (setting.contains(QLatin1Char('|')))
        separator = QLatin1Char('|');
    QStringList out = setting.split(separator);
    for (QString& item : out)
        item = item.trimmed();
    return out;
}

QList<int> LookupSettings::numbers(const QString& setting) {
    QList<int> out;
    // toInt gives 0 for text it cannot read, so "10,,x" becomes 10, 0, 0 and later widths keep
    // their places.
    for (const QString& item : items(setting))
        out << item.toInt();
    return out;
}

bool LookupSettings::boolean(const QString& setting) {
    const QString s = setting.trimmed();
    // "-1" counts as true as well; anything else, including empty text, is false.
    for (const char* yes : {"true", "yes", "y", "1", "-1"})
        if (s.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace zanto
