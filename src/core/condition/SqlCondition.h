#pragma once

#include <QString>

namespace zanto {

// A free selection condition typed by a user, as the search hub's SQL tab takes it: a condition
// on the table's columns, optionally followed by an ordering part ("LAWCTY = 'SPRINGFIELD' Order
// By LAWNAM"). The hub runs "Select * From <library>.<table> Where " + the condition, followed
// by the ordering part or its own default order.
//
// Splitting: the ordering part starts at the words Order By (any case, any blanks between them)
// where they stand outside string literals, quoted names and parentheses; everything before it
// is the condition. Both parts are returned without surrounding blanks.
//
// The text is read by the lexer of every engine (SqlLexer: DB2 for i, SQLite, PostgreSQL) and is
// refused (with the message error() gives, naming what was refused by at most its first 40
// characters) when
// - it is longer than kLongestCondition characters (refused before anything else is read);
// - it is empty, or there is no condition in front of Order By, or Order By names no column;
// - it holds a code unit that is not valid Unicode anywhere, literals included (a lone
//   surrogate, a non-character: UnicodeText);
// - a string literal ('...') or a quoted name ("...") is not closed;
// - a semicolon stands outside literals (it would start a second statement);
// - it holds a comment (-- or /*), which would swallow what the hub puts behind the condition;
// - it holds a literal of another form than '...' (E'...', $$...$$, $tag$...$tag$, U&'...',
//   X'...', B'...', N'...', G'...'), a backslash inside a literal, a quoted name ("...", [...],
//   `...`), a parameter marker, an operator other than those below (such as the cast "::"), a
//   character that is not plain ASCII outside a literal (look-alike quotes and semicolons such
//   as U+2019, U+FF07, U+037E, U+FF1B), or a control character anywhere;
// - any two engines split the text into different tokens;
// - the parentheses do not pair up;
// - it is not a sentence of this grammar (any case, blanks anywhere between tokens):
//     condition  := or-term {Or or-term};  or-term := not-term {And not-term}
//     not-term   := Not not-term | predicate
//     predicate  := value [compare value | [Not] Like value [Escape value]
//                   | [Not] In "(" (subquery | value {"," value}) ")"
//                   | [Not] Between value And value | Is [Not] Null]
//     compare    := = | <> | != | < | > | <= | >=
//     value      := term {(+ | - | "||" | Concat) term};  term := factor {(* | /) factor}
//     factor     := (+ | -) factor | number | '...' | Null | Current_Date | column
//                   | function "(" [condition {"," condition}] ")" | "(" condition ")"
//                   | "(" subquery ")"
//     column     := [table-or-alias "."] a column of a LEXLIB table
//     subquery   := Select [Distinct] ("*" | item {"," item}) From LEXLIB(.|/)table [[As] alias]
//                   [Where condition] [Order By order-item {"," order-item}]
//     item       := table-or-alias ".*" | condition, aggregates (Count(*), Sum, Min, Max, Avg)
//                   allowed here only
//     ordering   := Order By order-item {"," order-item};  order-item := value [Asc | Desc]
//   with the functions of one table in SqlCondition.cpp (the ones the dialect translator knows,
//   trimming, parts of texts, dates). Every other word (another library or schema, a system
//   catalogue, another function, With, Select outside brackets, a statement word) is refused;
// - it names ARYSEC or one of its columns: the clerks' rights are not for searching attorneys;
// - Decimal's precision and scale are not whole numbers written as such, precision 1 to 63 and
//   scale 0 to the precision (DB2 for i's own range);
// - any value it builds or compares may take more than kLongestValue characters: every rule
//   bounds its value (a literal its length, a column its declared width, a number its digits
//   and exponent, Concat the sum, Char(Decimal(x,p,s)) p + 2, a product the digits of both, ...),
//   so that no single comparison, Like or function call of the condition takes the engine long
//   or much memory: the engines' time limits are looked at between such steps, not inside one.
// That the statement only reads is also enforced by the engine when the hub runs it.
//
// The check takes time and memory in proportion to the text: it holds one reading of it (the
// one every engine shares), not a copy of each token's text.
//
// A text that is refused gives its whole trimmed text as the condition, or as far as the split
// came (nothing when it is too long to be read); only a valid text's parts are meant to be run.
class SqlCondition {
public:
    // The longest condition, in characters, and the longest text or number it may build or
    // compare: far beyond what a clerk types (the widest column holds 100 characters), far below
    // what would keep an engine busy (the hardest Likes of the longest condition take SQLite and
    // PostgreSQL about 20 ms a row at this bound, 70 ms at four times it).
    static constexpr int kLongestCondition = 65536;
    static constexpr int kLongestValue = 1024;

    explicit SqlCondition(const QString& text);

    QString whereClause() const { return where_; }
    QString orderByClause() const { return orderBy_; }
    bool isValid() const { return error_.isEmpty(); }
    // What is wrong, as a message for the user; empty when valid.
    QString error() const { return error_; }

private:
    void check(const QString& text);

    QString where_;
    QString orderBy_;
    QString error_;
};

}  // namespace zanto
