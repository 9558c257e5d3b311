#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace zanto {

// How the list settings of the lookup controls are written, the way a form designer gives them:
// one string per setting, its items separated by TAB characters, or by "|" when the string has
// no TAB ("Regis.|Attorney|Active", or captions joined with TAB as a window sets them at run
// time). Lists of names and numbers (keyitems, hiddenitems, widthitems, alignmentitems,
// formatitems) may also be separated by "," when they have neither TAB nor "|". Captions keep
// their blanks; other items are trimmed.
class LookupSettings {
public:
    static QStringList captions(const QString& setting);
    static QStringList items(const QString& setting);
    // Numbers of a list; an item that is not a number counts as 0.
    static QList<int> numbers(const QString& setting);
    // A Boolean setting given as text: "True", "Yes", "Y", "1" (any case) are true.
    static bool boolean(const QString& setting);
};

}  // namespace zanto
