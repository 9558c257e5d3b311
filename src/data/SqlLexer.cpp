#include "SqlLexer.h"

#include <algorithm>

namespace zanto {

bool SqlToken::isPunct(const char* punct) const {
    return kind == SqlTokenKind::Punct && text == QLatin1String(punct);
}

bool SqlToken::isWord(const char* word) const {
    return kind == SqlTokenKind::Word &&
           text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

namespace {

using K = SqlTokenKind;
using F = SqlForm;

bool isAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}
bool isDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}
bool isHexDigit(QChar c) {
    const char16_t u = c.unicode();
    return isDigit(c) || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}
bool isOneOf(QChar c, const char* set) {
    if (c.unicode() == 0 || c.unicode() >= 0x80)
        return false;
    for (const char* p = set; *p; ++p)
        if (c.unicode() == static_cast<char16_t>(*p))
            return true;
    return false;
}

class Scanner {
public:
    Scanner(const QString& text, Dialect dialect) : s_(text), n_(text.size()), d_(dialect) {}

    bool next(SqlSpan* span) {
        if (i_ >= n_)
            return false;
        K kind = K::Punct;
        F form = F::None;
        int end = i_ + 1;
        switch (d_) {
            case Dialect::PostgreSql:
                end = postgres(i_, &kind, &form);
                break;
            case Dialect::Sqlite:
                end = sqlite(i_, &kind, &form);
                break;
            case Dialect::Db2ForI:
                end = db2(i_, &kind, &form);
                break;
        }
        if (end <= i_)  // never stand still
            end = i_ + 1;
        *span = {kind, form, i_, end - i_};
        i_ = end;
        return true;
    }

private:
    const QString& s_;
    const int n_;
    const Dialect d_;
    int i_ = 0;  // where the next token starts

    // The run of operator characters the last operator came from (PostgreSQL), and what was
    // found in it: a long run splits into many tokens, and each part of it is looked at once.
    struct OperatorRun {
        int start = -1;
        int end = -1;
        int commentFrom = -1;  // the first comment start at or after commentFrom is commentAt
        int commentAt = -1;
        int specialFrom = -1;  // the first character SQL's own operators lack, likewise
        int specialAt = -1;
        int strippedFor = -1;  // the last character before strippedFor that is not + or -
        int lastKept = -1;
    } run_;

    QChar at(int i) const { return i < n_ ? s_.at(i) : QChar(); }
    bool pg() const { return d_ == Dialect::PostgreSql; }

    bool isBlank(QChar c) const {
        // PostgreSQL 15 does not count the vertical tab as a blank; SQLite does.
        return isOneOf(c, pg() ? " \t\n\r\f" : " \t\n\r\f\v");
    }

    bool isWordStart(QChar c) const {
        if (isAsciiLetter(c) || c == u'_')
            return true;
        if (d_ == Dialect::Db2ForI)
            return c == u'#' || c == u'@' || c == u'$' || (c.unicode() >= 0x80 && c.isLetter());
        return c.unicode() >= 0x80;  // every character beyond ASCII, as the engines read bytes
    }
    bool isWordChar(QChar c) const {
        return isWordStart(c) || isDigit(c) || (d_ != Dialect::Db2ForI && c == u'$');
    }

    int blanks(int i) const {
        while (i < n_ && isBlank(s_.at(i)))
            ++i;
        return i;
    }

    // "--" to the end of the line (the line break is not part of it). SQLite ends it at a line
    // feed only, the others at a carriage return too.
    int lineComment(int i) const {
        i += 2;
        while (i < n_ && s_.at(i) != u'\n' && (d_ == Dialect::Sqlite || s_.at(i) != u'\r'))
            ++i;
        return i;
    }

    // "/*" ... "*/"; nested on PostgreSQL.
    int blockComment(int i, K* kind) const {
        int depth = 0;
        while (i < n_) {
            if (s_.at(i) == u'/' && at(i + 1) == u'*' && (depth == 0 || pg())) {
                ++depth;
                i += 2;
            } else if (s_.at(i) == u'*' && at(i + 1) == u'/') {
                i += 2;
                if (--depth == 0) {
                    *kind = K::Comment;
                    return i;
                }
            } else {
                ++i;
            }
        }
        *kind = K::Unterminated;
        return n_;
    }

    // A literal or name from its opening quote at `open` to its closing one: `doubled` when a
    // doubled quote stands for one, `backslash` when a backslash escapes the next character.
    // On PostgreSQL a string literal goes on after a line break and another quote.
    int quoted(int open, bool doubled, bool backslash, K closedKind, K* kind) const {
        const QChar quote = s_.at(open);
        int i = open + 1;
        while (i < n_) {
            const QChar c = s_.at(i);
            if (backslash && c == u'\\') {
                i += 2;
                continue;
            }
            if (c != quote) {
                ++i;
                continue;
            }
            if (doubled && at(i + 1) == quote) {
                i += 2;
                continue;
            }
            ++i;
            if (pg() && quote == u'\'') {
                const int next = continuation(i);
                if (next >= 0) {
                    i = next + 1;
                    continue;
                }
            }
            *kind = closedKind;
            return i;
        }
        *kind = K::Unterminated;
        return n_;
    }

    // PostgreSQL: where a string literal closed just before `i` goes on, the index of the quote
    // that continues it; -1 when it does not. It goes on after blanks holding a line break (and
    // line comments, each ended by a line break).
    int continuation(int i) const {
        while (isOneOf(at(i), " \t\f"))
            ++i;
        if (!isOneOf(at(i), "\n\r"))
            return -1;
        ++i;
        for (;;) {
            if (isBlank(at(i))) {
                ++i;
            } else if (at(i) == u'-' && at(i + 1) == u'-') {
                const int end = lineComment(i);
                if (end >= n_)
                    return -1;
                i = end + 1;
            } else {
                break;
            }
        }
        return at(i) == u'\'' ? i : -1;
    }

    int number(int i) const {
        int j = i;
        while (isDigit(at(j)))
            ++j;
        // PostgreSQL reads "1..5" as 1 and "..".
        const bool range = pg() && j > i && at(j) == u'.' && at(j + 1) == u'.';
        if (!range && at(j) == u'.') {
            ++j;
            while (isDigit(at(j)))
                ++j;
        }
        if (at(j) == u'e' || at(j) == u'E') {
            int k = j + 1;
            if (at(k) == u'+' || at(k) == u'-')
                ++k;
            if (isDigit(at(k))) {
                while (isDigit(at(k)))
                    ++k;
                j = k;
            }
        }
        return j;
    }

    int word(int i) const {
        while (i < n_ && isWordChar(s_.at(i)))
            ++i;
        return i;
    }

    // ---- PostgreSQL ----

    // What PostgreSQL and DB2 for i read alike: blanks, both kinds of comment, texts in single
    // quotes and names in double quotes. The token's end, or -1 when it is none of these.
    int sharedToken(int i, K* kind, F* form) const {
        const QChar c = s_.at(i);
        const QChar c1 = at(i + 1);
        if (isBlank(c)) {
            *kind = K::Blank;
            return blanks(i);
        }
        if (c == u'-' && c1 == u'-') {
            *kind = K::Comment;
            *form = F::LineComment;
            return lineComment(i);
        }
        if (c == u'/' && c1 == u'*') {
            *form = F::BlockComment;
            return blockComment(i, kind);
        }
        if (c == u'\'') {
            *form = F::Plain;
            return quoted(i, true, false, K::String, kind);
        }
        if (c == u'"') {
            *form = F::Plain;
            return quoted(i, true, false, K::QuotedName, kind);
        }
        return -1;
    }

    int postgres(int i, K* kind, F* form) {
        if (const int end = sharedToken(i, kind, form); end >= 0)
            return end;
        const QChar c = s_.at(i);
        const QChar c1 = at(i + 1);
        if (c1 == u'\'') {
            switch (c.toLatin1()) {
                case 'E':
                case 'e':
                    *form = F::Escape;
                    return quoted(i + 1, true, true, K::String, kind);
                case 'B':
                case 'b':
                    *form = F::Bits;
                    return quoted(i + 1, false, false, K::String, kind);
                case 'X':
                case 'x':
                    *form = F::Hex;
                    return quoted(i + 1, false, false, K::String, kind);
                case 'N':
                case 'n':
                    *form = F::National;
                    return quoted(i + 1, true, false, K::String, kind);
                default:
                    break;
            }
        }
        if ((c == u'U' || c == u'u') && c1 == u'&' && (at(i + 2) == u'\'' || at(i + 2) == u'"')) {
            *form = F::Unicode;
            return quoted(i + 2, true, false, at(i + 2) == u'\'' ? K::String : K::QuotedName, kind);
        }
        if (c == u'$')
            return dollar(i, kind, form);
        if (isDigit(c) || (c == u'.' && isDigit(c1))) {
            *kind = K::Number;
            return number(i);
        }
        if (isWordStart(c)) {
            *kind = K::Word;
            return word(i);
        }
        if (c == u'?') {
            *kind = K::Marker;
            return i + 1;
        }
        *kind = K::Punct;
        if (c == u':' && (c1 == u':' || c1 == u'='))
            return i + 2;
        if (c == u'.' && c1 == u'.')
            return i + 2;
        if (isOneOf(c, kOperatorChars))
            return postgresOperator(i);
        return i + 1;
    }

    static constexpr const char* kOperatorChars = "~!@#^&|`+-*/%<>=";

    // The server takes the longest run of operator characters, cut before a comment, and drops
    // a trailing + or - unless the run holds a character SQL's own operators lack.
    int postgresOperator(int i) {
        OperatorRun& r = run_;
        if (i < r.start || i >= r.end) {
            r = {};
            r.start = i;
            r.end = i;
            while (isOneOf(at(r.end), kOperatorChars))
                ++r.end;
        }
        int end = r.end;
        if (const int comment = commentInRun(i + 1); comment + 1 < r.end)
            end = comment;
        auto plusMinus = [this](int k) { return s_.at(k) == u'+' || s_.at(k) == u'-'; };
        if (end - i > 1 && plusMinus(end - 1) && specialInRun(i) >= end - 1) {
            if (r.strippedFor != end) {
                r.strippedFor = end;
                r.lastKept = end - 1;
                while (r.lastKept >= r.start && plusMinus(r.lastKept))
                    --r.lastKept;
            }
            end = std::max(i + 1, r.lastKept + 1);
        }
        return end;
    }

    // The first "--" or "/*" of the current run that starts at or after `from` (the run's end
    // when none does).
    int commentInRun(int from) {
        OperatorRun& r = run_;
        if (r.commentFrom < 0 || from < r.commentFrom || from > r.commentAt) {
            int k = from;
            while (k + 1 < r.end && !((s_.at(k) == u'-' && s_.at(k + 1) == u'-') ||
                                      (s_.at(k) == u'/' && s_.at(k + 1) == u'*')))
                ++k;
            r.commentFrom = from;
            r.commentAt = k + 1 < r.end ? k : r.end;
        }
        return r.commentAt;
    }

    // The first character of the current run at or after `from` that SQL's own operators lack
    // (the run's end when none is).
    int specialInRun(int from) {
        OperatorRun& r = run_;
        if (r.specialFrom < 0 || from < r.specialFrom || from > r.specialAt) {
            int k = from;
            while (k < r.end && !isOneOf(s_.at(k), "~!@#^&|`%"))
                ++k;
            r.specialFrom = from;
            r.specialAt = k;
        }
        return r.specialAt;
    }

    static bool isTagStart(QChar c) { return isAsciiLetter(c) || c == u'_' || c.unicode() >= 0x80; }

    // "$tag$...$tag$" and "$$...$$", a "$1" marker, or a lone "$".
    int dollar(int i, K* kind, F* form) const {
        int k = i + 1;
        if (isTagStart(at(k))) {
            while (isTagStart(at(k)) || isDigit(at(k)))
                ++k;
        }
        if (at(k) == u'$') {
            const QString delimiter = s_.mid(i, k - i + 1);
            *form = F::Dollar;
            const int close = s_.indexOf(delimiter, k + 1);
            if (close < 0) {
                *kind = K::Unterminated;
                return n_;
            }
            *kind = K::String;
            return close + delimiter.size();
        }
        if (isDigit(at(i + 1))) {
            *kind = K::Marker;
            k = i + 1;
            while (isDigit(at(k)))
                ++k;
            return k;
        }
        *kind = K::Punct;
        return i + 1;
    }

    // ---- SQLite ----

    int sqlite(int i, K* kind, F* form) const {
        const QChar c = s_.at(i);
        const QChar c1 = at(i + 1);
        *kind = K::Punct;
        if (isBlank(c)) {
            *kind = K::Blank;
            return blanks(i);
        }
        switch (c.unicode()) {
            case u'-':
                if (c1 == u'-') {
                    *kind = K::Comment;
                    *form = F::LineComment;
                    return lineComment(i);
                }
                if (c1 == u'>')
                    return at(i + 2) == u'>' ? i + 3 : i + 2;
                return i + 1;
            case u'/':
                // SQLite reads "/*" as the last two characters of a text as "/" and "*".
                if (c1 == u'*' && i + 2 < n_) {
                    *form = F::BlockComment;
                    return blockComment(i, kind);
                }
                return i + 1;
            case u'=':
                return c1 == u'=' ? i + 2 : i + 1;
            case u'<':
                return isOneOf(c1, "=><") ? i + 2 : i + 1;
            case u'>':
                return isOneOf(c1, "=>") ? i + 2 : i + 1;
            case u'!':
                return c1 == u'=' ? i + 2 : i + 1;
            case u'|':
                return c1 == u'|' ? i + 2 : i + 1;
            case u'\'':
                *form = F::Plain;
                return quoted(i, true, false, K::String, kind);
            case u'"':
                *form = F::Plain;
                return quoted(i, true, false, K::QuotedName, kind);
            case u'`':
                *form = F::Backtick;
                return quoted(i, true, false, K::QuotedName, kind);
            case u'[': {
                *form = F::Bracket;
                const int close = s_.indexOf(u']', i + 1);
                *kind = close < 0 ? K::Unterminated : K::QuotedName;
                return close < 0 ? n_ : close + 1;
            }
            case u'?': {
                *kind = K::Marker;
                int k = i + 1;
                while (isDigit(at(k)))
                    ++k;
                return k;
            }
            case u'$':
            case u'@':
            case u'#':
            case u':':
                return sqliteVariable(i, kind);
            default:
                break;
        }
        if ((c == u'x' || c == u'X') && c1 == u'\'') {
            *form = F::Hex;
            const int close = s_.indexOf(u'\'', i + 2);
            *kind = close < 0 ? K::Unterminated : K::String;
            return close < 0 ? n_ : close + 1;
        }
        if (isDigit(c) || (c == u'.' && isDigit(c1))) {
            *kind = K::Number;
            int end = i + 2;
            if (c == u'0' && (c1 == u'x' || c1 == u'X') && isHexDigit(at(end))) {
                while (isHexDigit(at(end)))
                    ++end;
            } else {
                end = number(i);
            }
            // SQLite reads letters run into a number as part of it (and refuses the token).
            while (isWordChar(at(end)))
                ++end;
            return end;
        }
        if (isWordStart(c)) {
            *kind = K::Word;
            return word(i);
        }
        return i + 1;
    }

    // ":name", "@name", "#name", "$name", also "$name::part" and "$name(text)".
    int sqliteVariable(int i, K* kind) const {
        int names = 0;
        int k = i + 1;
        while (k < n_) {
            const QChar c = s_.at(k);
            if (isWordChar(c)) {
                ++names;
                ++k;
            } else if (c == u'(' && names > 0) {
                do
                    ++k;
                while (k < n_ && !isBlank(s_.at(k)) && s_.at(k) != u')');
                if (k < n_ && s_.at(k) == u')')
                    ++k;
                break;
            } else if (c == u':' && at(k + 1) == u':') {
                k += 2;
            } else {
                break;
            }
        }
        *kind = names > 0 ? K::Marker : K::Punct;
        return k;
    }

    // ---- DB2 for i ----

    int db2(int i, K* kind, F* form) const {
        *kind = K::Punct;
        if (const int end = sharedToken(i, kind, form); end >= 0)
            return end;
        const QChar c = s_.at(i);
        const QChar c1 = at(i + 1);
        if (c1 == u'\'' && isOneOf(c, "XxGgNn")) {
            *form = isOneOf(c, "Xx") ? F::Hex : isOneOf(c, "Gg") ? F::Graphic : F::National;
            return quoted(i + 1, true, false, K::String, kind);
        }
        if (at(i + 2) == u'\'' && isOneOf(c, "BbGgUu") && isOneOf(c1, "Xx")) {
            *form = F::Hex;
            return quoted(i + 2, true, false, K::String, kind);
        }
        if (c == u'?') {
            *kind = K::Marker;
            return i + 1;
        }
        if (isDigit(c) || (c == u'.' && isDigit(c1))) {
            *kind = K::Number;
            return number(i);
        }
        if (isWordStart(c)) {
            *kind = K::Word;
            return word(i);
        }
        static const char* const pairs[] = {"<>", "<=", ">=", "!=", "||", "^=", "!<", "!>"};
        for (const char* p : pairs)
            if (c == QLatin1Char(p[0]) && c1 == QLatin1Char(p[1]))
                return i + 2;
        return i + 1;
    }
};

}  // namespace

class SqlScanner::Reader {
public:
    Reader(const QString& text, Dialect dialect) : scanner(text, dialect) {}
    Scanner scanner;
};

SqlScanner::SqlScanner(const QString& text, Dialect dialect)
    : reader_(std::make_unique<Reader>(text, dialect)) {}

SqlScanner::~SqlScanner() = default;

bool SqlScanner::next(SqlSpan* span) {
    return reader_->scanner.next(span);
}

std::vector<SqlToken> SqlLexer::tokenize(const QString& text, Dialect dialect) {
    std::vector<SqlToken> out;
    Scanner scanner(text, dialect);
    SqlSpan span;
    while (scanner.next(&span))
        out.push_back({span.kind, span.form, span.position, text.mid(span.position, span.length)});
    return out;
}

int SqlLexer::statementCount(const QString& text, Dialect dialect) {
    int count = 0;
    bool open = false;  // the current statement holds something
    for (const SqlToken& t : tokenize(text, dialect)) {
        if (t.isSeparator()) {
            open = false;
        } else if (t.isSolid() && !open) {
            open = true;
            ++count;
        }
    }
    return count;
}

}  // namespace zanto
