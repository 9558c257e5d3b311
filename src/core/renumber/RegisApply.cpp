/*
 * Decides whether a previewed group of records needs rewriting and supplies the SQL and values for
 * it, running nothing itself. A row's type list splits into codes, and each known code yields one
 * UPDATE with its values in marker order. The last two statements count what still refers to a
 * number and delete its addresses.
 */
#include "RegisApply.h"

namespace zanto {

// With number 5 kept and only the name differing, "ATYDTA" gives false and "MASCRMATY,ATYDTA"
// gives true.
bool IsRowChanged(const RenumberRow& Row) {
    if (Row.NewRegis <= 0)
        return false;
    // Appointments store only the number: a row of appointments alone keeping its number has
    // nothing to change.
    return Row.NewRegis != Row.OldRegis ||
           (Row.RecordTypes != QLatin1String("ATYDTA") && Row.NewName != Row.OldName);
}

// Empty text gives one empty code, not an empty list; UpdateFor answers that with nullopt.
QStringList RecordTypeCodes(const QString& RecordTypes) {
    if (RecordTypes.contains(QLatin1Char(',')))
        return RecordTypes.split(QLatin1Char(','));
    return {RecordTypes};
}

std::optional<RecordTypeUpdate> UpdateFor(const QString& RecordType, const RenumberRow& Row,
                                          const QString& UserID, const QString& Today) {
    // Values bind by position: four fill the Set markers, the last two the Where. Matching the old
    // name too leaves records of the same number under another name alone.
    const QVariantList stamped{Row.NewRegis, Row.NewName, UserID, Today, Row.OldRegis, Row.OldName};
    if (RecordType == QLatin1String("MASCRMATY"))
        return RecordTypeUpdate{QStringLiteral("Updating criminal cases..."),
                                QStringLiteral("Update LEXLIB.MASCRM Set MASATR=?,MASATY=?,"
                                               "MASUSR=?,MASUDT=? Where MASATR=? And MASATY=?"),
                                stamped};
    if (RecordType == QLatin1String("MASCRMSA"))
        return RecordTypeUpdate{QStringLiteral("Updating  prosecuting attorneys..."),
                                QStringLiteral("Update LEXLIB.MASCRM Set MASSAR=?,MASSA=?,"
                                               "MASUSR=?,MASUDT=? Where MASSAR=? And MASSA=?"),
                                stamped};
    if (RecordType == QLatin1String("MASCIVATY"))
        return RecordTypeUpdate{QStringLiteral("Updating civil cases..."),
                                QStringLiteral("Update LEXLIB.MASCIV Set MASATR=?,MASATY=?,"
                                               "MASUSR=?,MASUDT=? Where MASATR=? And MASATY=?"),
                                stamped};
    // Only the number is written here, without name, user or date, so two values suffice.
    if (RecordType == QLatin1String("ATYDTA"))
        return RecordTypeUpdate{QStringLiteral("Updating attorney data..."),
                                QStringLiteral("Update LEXLIB.ATYDTA Set ATYRGS=? Where ATYRGS=?"),
                                {Row.NewRegis, Row.OldRegis}};
    return std::nullopt;
}

QString ReferenceCountStatement() {
    return QStringLiteral(
        "Select Count(*) As RCDCNT From LEXLIB.MASCRM Where MASATR=? Or MASSAR=? Union Select "
        "Count(*) As RCDCNT From LEXLIB.MASCIV Where MASATR=? Union Select Count(*) As RCDCNT "
        "From LEXLIB.ATYDTA Where ATYRGS=? ");
}

QString DeleteAttorneyStatement() {
    return QStringLiteral("Delete From LEXLIB.LAWADR Where LAWRGS=?");
}

}  // namespace zanto
