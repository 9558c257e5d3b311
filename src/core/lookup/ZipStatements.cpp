/*
 * Supplies two fixed SELECTs that return the same three zip columns, one by exact zip, one by city
 * prefix.
 */
#include "ZipStatements.h"

namespace zanto::ZipStatements {

QString ByZip() {
    return QStringLiteral("Select ZIPCTY,ZIPSTA,ZIPKEY From LEXLIB.ZIPDTA Where ZIPKEY=?");
}

QString CityLookupSource() {
    return QStringLiteral(
        "Select ZIPCTY,ZIPSTA,ZIPKEY From LEXLIB.ZIPDTA Where ZIPCTY Like '&TEXT%' Order By "
        "ZIPCTY,ZIPSTA,ZIPKEY");
}

}  // namespace zanto::ZipStatements
