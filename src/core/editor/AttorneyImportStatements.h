#pragma once

#include <QString>
#include <QVariantList>

namespace zanto {

// The statements of registering an attorney without a window (clsAttorney::Import). Stateless;
// no widgets.
namespace AttorneyImportStatements {

// Any address of a registration number (one "?"). Column LAWRGS.
QString AttorneyExists();

// A new attorney's address: 21 "?", the columns LAWST1 ... LAWUSR in the order listed, then
// LAWRGS and LAWNUM.
QString InsertAttorney();

// InsertAttorney's values for a new attorney with only a name (taken as given): empty text and
// 0 everywhere, an empty LAWACT, today's change date and the user; address number 1.
QVariantList InsertAttorneyValues(const QString& userId, qint32 regis, const QString& name);

}  // namespace AttorneyImportStatements

}  // namespace zanto
