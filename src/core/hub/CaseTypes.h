#pragma once

#include <QString>

namespace zanto {

// Case types and the text rules of the hub's searches. Stateless routines; no widgets.

// 1 when the case type is criminal, 0 when civil. The type is taken as a fixed two-character
// value (shorter ones padded on the right with blanks, longer ones cut to two): criminal are
// "OV", "CV", "CM", "CF", "CC", "T ", "TR", "DT", "CL" and every type beginning with "J"; the
// comparison is exact, so "t" is civil.
qint16 TypeOfCase(const QString& CaseType);

// The case master table of a case type: "MASCRM" for a criminal type, "MASCIV" for a civil one.
QString CaseTableName(const QString& CaseType);

// The text with every single quote doubled (a quoted SQL literal); empty text unchanged.
QString FixQuotes(const QString& Text);

}  // namespace zanto
