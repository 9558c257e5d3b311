#pragma once

#include <QString>
#include <QVariantList>

namespace zanto {

// One search of the hub: the statement on LEXLIB.LAWADR and the values bound to its "?" markers
// in order. Every search lists its rows by name, registration number and address number unless
// the user's own condition orders them otherwise.
struct HubStatement {
    QString Statement;
    QVariantList Parameters;
};

// Building the hub's four searches. Stateless; no widgets.
namespace HubStatements {

// The addresses of one registration number (bound as a number).
HubStatement Regis(qint32 regis);

// The addresses whose name begins with the typed text, blanks around it removed. The text is
// bound as a prefix pattern in which "%", "_" and "!" stand for themselves (escaped with "!"),
// so a name with a quote or a wildcard finds exactly the names beginning with it.
HubStatement Name(const QString& typed);

// The attorneys of one case: of record (the case master of the type's kind), the prosecutor
// (criminal cases only) and the appointed attorneys, each joined to address number 1; the union
// lists an attorney found in several roles once. Each branch binds year, case type, sequence,
// litigant type twice and litigant number twice (21 values for a criminal case, 14 for a civil
// one); an empty litigant type and a litigant number 0 match every litigant.
HubStatement Case(qint16 year, const QString& caseType, qint32 sequence,
                  const QString& litigantType, qint16 litigantNumber);

// The user's own condition and ordering (the default order when the ordering is empty).
QString Condition(const QString& whereClause, const QString& orderByClause);

// The attorney's first address number (one row, LAWNUM: the lowest address number, address 1
// when it has one; NULL when the attorney has no address), bound as a number. The hub opens an
// attorney named only by registration number (a comparison with the bar's roll) there.
HubStatement FirstAddress(qint32 regis);

// The addresses with an appointment date (Show Appointed Counsel), by that date. Binds nothing.
QString AppointedCounsel();

}  // namespace HubStatements

}  // namespace zanto
