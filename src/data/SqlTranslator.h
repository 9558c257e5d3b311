#pragma once

#include <QString>

#include "Dialect.h"

namespace zanto {

// Rewrites statements written for DB2 for i into the dialect of the engine behind the
// connection. What is rewritten, for SQLite and PostgreSQL:
//   LEXLIB/TABLE                 system naming        -> LEXLIB.TABLE
//   RRN(LEXLIB.ARYAGN)           relative record no.  -> the table's record number column
//   IfNull(a,b)                                       -> Coalesce(a,b)
//   a Concat b, Concat(a,b)                           -> a || b
//   Digits(x)                    zero-padded digits   -> DIGITS(x,width) / LPAD(...)
//   Char(Decimal(x,p,s))         DB2's decimal text   -> ZANTO_CHAR_DECIMAL(x,p,s) / RPAD(...)
//   Decimal(x,p,s), Dec(...)                          -> ZANTO_DECIMAL(...) / CAST(x AS NUMERIC)
//   Char(x)                                           -> ZANTO_CHAR(x) / CAST(x AS VARCHAR)
//   UCase(x), LCase(x)                                -> Upper(x), Lower(x)
//   Year(d), Month(d), Day(d)    part of a date       -> CAST(strftime(...)) / CAST(EXTRACT(...))
//   Count (*) and other calls written with a blank before "(" lose the blank.
// A Decimal whose precision and scale are not whole numbers in DB2 for i's range (precision 1 to
// 63, scale 0 to the precision) is left as written, for the engine to refuse: no width of
// padding is ever taken from a statement's own numbers.
// Everything else, the "?" markers, string literals and comments included, is passed through
// as written. The text is read by the lexer of the engine it goes to (SqlLexer).
// DB2 for i gets the statement unchanged. Translations are cached per dialect (at most a few
// thousand statements and a few million characters).
class SqlTranslator {
public:
    static QString translate(const QString& statement, Dialect dialect);
    // True when a ";" stands outside the literals, quoted names and comments as the engine of
    // `dialect` reads them (SqlLexer): the text holds, or ends in, a second statement.
    static bool separatesStatements(const QString& statement, Dialect dialect);
};

}  // namespace zanto
