/*
 * Assembles the hub's SQL from shared fragments and pairs it with the values for its markers.
 * Marker order in the text and value order in Parameters must agree, so a fragment and its
 * bindings have to be changed together.
 */
#include "HubStatements.h"

#include "CaseTypes.h"
#include "core/lookup/LookupStatement.h"

namespace zanto::HubStatements {

namespace {

const QString kSelect = QStringLiteral("Select * From LEXLIB.LAWADR Where ");
const QString kOrder = QStringLiteral(" Order By LAWNAM,LAWRGS,LAWNUM");

// The three case branches keep their seven markers in the same order, which lets one value list
// serve them all. The type and number tests use two markers each: one to detect "no filter", one
// to compare.
const QString kOfRecord = QStringLiteral(
    "Select LAW.* From LEXLIB.MASCRM Join LEXLIB.LAWADR As LAW On LAWRGS=MASATR And LAWNUM=1 "
    "Where MASYER=? And MASTYP=? And MASSEQ=? And (?='' Or MASLTP=?) And (?=0 Or MASLIT=?) And "
    "MASATR > 0");
const QString kProsecutor = QStringLiteral(
    "Select LAW.* From LEXLIB.MASCRM Join LEXLIB.LAWADR As LAW On LAWRGS=MASSAR And LAWNUM=1 "
    "Where MASYER=? And MASTYP=? And MASSEQ=? And (?='' Or MASLTP=?) And (?=0 Or MASLIT=?) And "
    "MASSAR > 0");
const QString kAppointed = QStringLiteral(
    "Select LAW.* From LEXLIB.ATYDTA Join LEXLIB.LAWADR As LAW On LAWRGS=ATYRGS And LAWNUM=1 "
    "Where ATYYER=? And ATYTYP=? And ATYSEQ=? And (?='' Or ATYLTP=?) And (?=0 Or ATYLIT=?)");

}  // namespace

HubStatement Regis(qint32 regis) {
    return {kSelect + QStringLiteral("LAWRGS = ?") + kOrder, {regis}};
}

HubStatement FirstAddress(qint32 regis) {
    return {QStringLiteral("Select Min(LAWNUM) As LAWNUM From LEXLIB.LAWADR Where LAWRGS = ?"),
            {regis}};
}

// The Escape '!' clause must name the same character that prefixPattern puts before wildcards.
HubStatement Name(const QString& typed) {
    return {kSelect + QStringLiteral("LAWNAM Like  ? Escape '!'") + kOrder,
            {LookupStatement::prefixPattern(typed.trimmed())}};
}

HubStatement Case(qint16 year, const QString& caseType, qint32 sequence,
                  const QString& litigantType, qint16 litigantNumber) {
    HubStatement s;
    // replace() edits in place, so the shared constant is copied first. "MASCRM" occurs in it
    // once, as the table name; a civil type turns that into MASCIV.
    QString ofRecord = kOfRecord;
    s.Statement = ofRecord.replace(QStringLiteral("MASCRM"), CaseTableName(caseType));
    int branches = 2;
    if (TypeOfCase(caseType) == 1) {
        s.Statement += QStringLiteral(" Union ") + kProsecutor;
        branches = 3;
    }
    // The ordering comes after the last branch and so sorts the whole union; a branch added later
    // must go before it.
    s.Statement += QStringLiteral(" Union ") + kAppointed + kOrder;
    const QVariantList one{int(year),          caseType,     sequence,
                           litigantType,       litigantType, int(litigantNumber),
                           int(litigantNumber)};
    // Repeats the seven values once per branch: 3 x 7 = 21 for criminal, 2 x 7 = 14 for civil.
    for (int i = 0; i < branches; ++i)
        s.Parameters += one;
    return s;
}

QString Condition(const QString& whereClause, const QString& orderByClause) {
    // Both clauses go into the text as given, with nothing bound. A non-empty ordering must bring
    // its own "Order By" words, since only a blank is put before it.
    if (!orderByClause.isEmpty())
        return kSelect + whereClause + QLatin1Char(' ') + orderByClause;
    return kSelect + whereClause + kOrder;
}

QString AppointedCounsel() {
    return QStringLiteral("Select * From LEXLIB.LAWADR Where LAWADT>0 Order By LAWADT");
}

}  // namespace zanto::HubStatements
