#pragma once

#include <QString>
#include <memory>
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

// A token's kind, form and place in the text, without a copy of its text (SqlScanner).
struct SqlSpan {
    SqlTokenKind kind = SqlTokenKind::Blank;
    SqlForm form = SqlForm::None;
    int position = 0;
    int length = 0;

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
// Splitting takes time in proportion to the text's length, whatever it holds (a run of operator
// characters splits into many tokens, each read once).
class SqlLexer {
public:
    static std::vector<SqlToken> tokenize(const QString& text, Dialect dialect);
    // The statements the text holds: the stretches between separators that hold anything but
    // blanks and comments.
    static int statementCount(const QString& text, Dialect dialect);
};

// The tokens of a text one after another, as SqlLexer::tokenize() splits it, without copies of
// their texts: a reader that keeps only some of them holds no more than those. The text must
// outlive the scanner.
class SqlScanner {
public:
    SqlScanner(const QString& text, Dialect dialect);
    ~SqlScanner();
    SqlScanner(const SqlScanner&) = delete;
    SqlScanner& operator=(const SqlScanner&) = delete;

    // The next token; false at the end of the text.
    bool next(SqlSpan* span);

private:
    class Reader;
    std::unique_ptr<Reader> reader_;
};

}  // namespace zanto
