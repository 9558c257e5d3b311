/*
 * Sorts case types into criminal and civil by a fixed list, picks the case master table from that
 * answer, and doubles quotes for SQL literals.
 */
#include "CaseTypes.h"

#include <QStringList>

namespace zanto {

qint16 TypeOfCase(const QString& CaseType) {
    static const QStringList criminal = {
        QStringLiteral("OV"), QStringLiteral("CV"), QStringLiteral("CM"),
        QStringLiteral("CF"), QStringLiteral("CC"), QStringLiteral("T "),
        QStringLiteral("TR"), QStringLiteral("DT"), QStringLiteral("CL")};
    // Padding makes "T" match the "T " entry; cutting makes "CFX" count as "CF".
    const QString type = CaseType.left(2).leftJustified(2, QLatin1Char(' '));
    if (type.startsWith(QLatin1Char('J')) || criminal.contains(type))
        return 1;
    return 0;
}

QString CaseTableName(const QString& CaseType) {
    return TypeOfCase(CaseType) == 1 ? QStringLiteral("MASCRM") : QStringLiteral("MASCIV");
}

QString FixQuotes(const QString& Text) {
    if (Text.isEmpty())
        return Text;
    // QString::replace changes its object in place, so it works on a copy: "O'Neil" becomes
    // "O''Neil".
    QString fixed = Text;
    return fixed.replace(QLatin1Char('\''), QStringLiteral("''"));
}

}  // namespace zanto
