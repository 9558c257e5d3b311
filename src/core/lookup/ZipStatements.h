#pragma once

#include <QString>

namespace zanto {

// The statements on the zip table (ZIPDTA). Stateless; no widgets.
namespace ZipStatements {

// The city and state of a zip (one "?": the five-digit zip as a number). Columns ZIPCTY,
// ZIPSTA, ZIPKEY.
QString ByZip();

// The record source of the city picker: every city, state and zip whose city begins with the
// text typed ("&TEXT", bound by the lookup), by city, state and zip.
QString CityLookupSource();

}  // namespace ZipStatements

}  // namespace zanto
