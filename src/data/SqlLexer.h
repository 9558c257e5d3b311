#pragma once

#include <QString>
#include <vector>

#include "Dialect.h"

namespace zanto {

enum class SqlTokenKind {
    Blank,         // blanks and line breaks, as the engine counts them
    Word,          // an identifier or keyword
    Number,        // 12, 1.5, .5, 6E4 (on SQLite also 0x1F, and digits run into letters)
    String,        // a string literal of any form (see SqlForm)
    QuotedName,    // a quoted identifier of any form
    Marker,        // a parameter marker: ?, and the engine's own forms ($1, ?3, :name, @name, ...)
    Punct,         // punctuation or an operator, multi-character ones as one token (<>, ||, ::)
    Comment,       // -- to the end of the line, /* ... */
    Unterminated,  // a literal, quoted name or block comment that the text does not close
};

// The form a literal, quoted name or comment is written in; None for the other tokens.
enum class SqlForm {
    None,
    Plain,         // '...' and "..." with the quote doubled inside
    Escape,        // E'...' with backslash escapes (PostgreSQL)
    Unicode,       // U&'...' and U&"..." (PostgreSQL)
    Bits,          // B'...' (PostgreSQL)
    Hex,           // X'...' (every engine); BX'', GX'', UX'' (DB2 for i)
    National,      // N'...' (PostgreSQL, DB2 for i)
    Graphic,       // G'...' (DB2 for i)
    Dollar,        // $$...$$ and $tag$...$tag$ (PostgreSQL)
    Bracket,       // [...] (SQLite)
    Backtick,      // `...` (SQLite)
    LineComment,   // -- ...
    BlockComment,  // /* ... */, nested on PostgreSQL
};

struct SqlToken {
    SqlTokenKind kind;
    SqlForm form;
    int position;  // index of the first character in the text
    QString text;  // exactly as written: the texts of all tokens joined give the text back

    bool isPunct(const char* punct) const;
    bool isWord(const char* word) const;  // any case
    // A ";" outside literals and comments: it ends a statement on every engine.
    bool isSeparator() const { return isPunct(";"); }
    // Neither blank nor comment (a block comment left open included).
    bool isSolid() const {
        return kind != SqlTokenKind::Blank && kind != SqlTokenKind::Comment &&
               !(kind == SqlTokenKind::Unterminated && form == SqlForm::BlockComment);
    }
};

// Splits a statement text into tokens as the engine of the dialect reads it: its literal forms,
// quoted names, comments, blanks and operators. The text is split, not checked; a literal, name
// or comment that is not closed runs to the end of the text as one Unterminated token.
//
//   every engine   '...' (quote doubled inside), "..." names, -- and /* */ comments, X'...'
//   PostgreSQL     E'...' (backslash escapes), U&'...', U&"...", B'...', N'...', $$...$$ and
//                  $tag$...$tag$, nested /* */, literals continued over a line break
//                  ('a'<newline>'b' is one literal), operators read as the server does
//                  ("<>-1" is "<>" then "-", "!=-1" is the operator "!=-"), $1 markers
//   SQLite         x'...' blobs, [...] and `...` names, :name @name $name #name ?3 markers
//   DB2 for i      G'...', N'...', GX'...', UX'...', BX'...'; #, @ and $ are letters of names
// "?" is a marker on every engine (the service numbers it for PostgreSQL).
class SqlLexer {
public:
    static std::vector<SqlToken> tokenize(const QString& text, Dialect dialect);
    // The statements the text holds: the stretches between separators that hold anything but
    // blanks and comments.
    static int statementCount(const QString& text, Dialect dialect);
};

}  // namespace zanto
