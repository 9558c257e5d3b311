/*
 * Turns a statement written for DB2 for i into SQLite or PostgreSQL text in a walk over the
 * lexer's tokens. translate() first looks in a cache kept per dialect; on a miss it tokenizes the
 * statement and runs a Translator over it. There range() copies tokens to the output and offers
 * calls to call(), which renders arguments through argText() and so comes back into range():
 * nested calls are translated from the inside out. A call that call() declines is walked token by
 * token, so calls within it still get their turn. Positions are indexes into one shared token
 * vector, and ranges exclude their end.
 */
#include "SqlTranslator.h"

#include <QHash>
#include <algorithm>
#include <vector>

#include "Schema.h"
#include "SqlLexer.h"

namespace zanto {

namespace {

using Tok = SqlTokenKind;
using Token = SqlToken;

// The size is tested before text[0], so an empty text is never indexed and a longer token starting
// with c does not match.
bool isPunct(const Token& t, char c) {
    return t.kind == Tok::Punct && t.text.size() == 1 && t.text[0] == QLatin1Char(c);
}

bool isWord(const Token& t, const char* word) {
    return t.isWord(word);
}

class Translator {
public:
    Translator(const std::vector<Token>& tokens, Dialect dialect) : t_(tokens), dialect_(dialect) {}

    QString run() { return range(0, static_cast<int>(t_.size())); }

private:
    // A reference, not a copy: the vector must outlive the translator.
    const std::vector<Token>& t_;
    Dialect dialect_;

    bool pg() const { return dialect_ == Dialect::PostgreSql; }

    // Returns end when no solid token is left, so callers must compare with end before they index.
    int nextSolid(int i, int end) const {
        while (i < end && !t_[i].isSolid())
            ++i;
        return i;
    }

    // Index of the ")" matching the "(" at open, or end when unbalanced.
    int matching(int open, int end) const {
        // Expects a "(" at open, which raises the depth to 1. In F(G(x)) the depth runs 1, 2, 1,
        // 0, and the ")" that brings it to 0 is the match.
        int depth = 0;
        for (int i = open; i < end; ++i) {
            if (isPunct(t_[i], '('))
                ++depth;
            else if (isPunct(t_[i], ')') && --depth == 0)
                return i;
        }
        return end;
    }

    // Token range of one argument, end excluded; blanks around the argument are still in it.
    struct Arg {
        int begin;
        int end;
    };

    // Splits only at commas of depth 0: (a,F(b,c)) gives a and F(b,c), because the inner comma is
    // met at depth 1.
    std::vector<Arg> splitArgs(int open, int close) const {
        std::vector<Arg> args;
        int depth = 0;
        int start = open + 1;
        for (int i = open + 1; i < close; ++i) {
            if (isPunct(t_[i], '('))
                ++depth;
            else if (isPunct(t_[i], ')'))
                --depth;
            else if (depth == 0 && isPunct(t_[i], ',')) {
                args.push_back({start, i});
                start = i + 1;
            }
        }
        // Adjacent parentheses, as in F(), give no argument. After a comma the last piece is added
        // even when empty, so (a,) counts as two.
        if (start < close || !args.empty())
            args.push_back({start, close});
        return args;
    }

    // The argument's bounds go to range(), so no look-ahead in it can run into the next argument
    // or the closing parenthesis.
    QString argText(const Arg& a) const { return range(a.begin, a.end).trimmed(); }

    // The bare column an argument names ("PAYPDT", "P1.PAYPDT"), or empty.
    QString columnOf(const Arg& a) const {
        QStringList words;
        for (int i = a.begin; i < a.end; ++i) {
            if (!t_[i].isSolid() || isPunct(t_[i], '.'))
                continue;
            // An operator, number, literal or parenthesis means the argument is more than a name,
            // and the result is empty.
            if (t_[i].kind != Tok::Word)
                return {};
            words << t_[i].text;
        }
        return words.isEmpty() ? QString() : words.last();
    }

    // The DECIMAL call an argument consists of, as (open, close) of its parentheses.
    bool soleDecimalCall(const Arg& a, int* open, int* close) const {
        const int w = nextSolid(a.begin, a.end);
        if (w >= a.end || !(isWord(t_[w], "DECIMAL") || isWord(t_[w], "DEC")))
            return false;
        const int o = nextSolid(w + 1, a.end);
        if (o >= a.end || !isPunct(t_[o], '('))
            return false;
        const int c = matching(o, a.end);
        // Something solid after the closing parenthesis, as in DECIMAL(x,5,2)+1, means the call is
        // only part of the argument. The out parameters are set only on success.
        if (c >= a.end || nextSolid(c + 1, a.end) != a.end)
            return false;
        *open = o;
        *close = c;
        return true;
    }

    // The defaults stand for what the call leaves out: DECIMAL(x) is taken as precision 15, scale
    // 0. The value is text that has already been translated.
    struct DecimalArgs {
        QString value;
        int precision = 15;
        int scale = 0;
    };

    // DB2 for i's range: precision 1 to 63, scale 0 to the precision, written as whole numbers.
    // A call outside it is left as written, for the engine to refuse: the width of its padding
    // is never computed from what a statement says.
    bool decimalArgs(int open, int close, DecimalArgs* d) const {
        const std::vector<Arg> args = splitArgs(open, close);
        if (args.empty() || args.size() > 3)
            return false;
        d->value = argText(args[0]);
        const auto whole = [this](const Arg& a, int least, int most, int* out) {
            bool ok = false;
            const QString text = argText(a);
            const int n = text.toInt(&ok);
            // toInt() alone would accept a sign such as "+5"; the digit test refuses it.
            if (!ok || n < least || n > most ||
                !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
                return false;
            *out = n;
            return true;
        };
        if (args.size() > 1 && !whole(args[1], 1, 63, &d->precision))
            return false;
        // Must follow the precision check, since the precision just read is the upper bound here:
        // DECIMAL(x,5,6) is declined.
        if (args.size() > 2 && !whole(args[2], 0, d->precision, &d->scale))
            return false;
        return true;
    }

    // The values are put in with one arg() call each: a "%2" inside a literal of the value stays
    // as written.
    QString charOfDecimal(const DecimalArgs& d) const {
        // For -0.5 with precision 5 and scale 2, the casts give "-0.50", the pattern drops the
        // zero to "-.50", and RPAD fills it to 7 characters. The pattern needs the decimal point,
        // so a plain "0" at scale 0 keeps its digit.
        if (pg())
            // DB2 for i writes no leading zero and pads on the right to precision + 2.
            return QStringLiteral(
                       "RPAD(REGEXP_REPLACE(CAST(CAST(TRUNC(CAST(%1 AS NUMERIC),%3) AS "
                       "NUMERIC(%2,%3)) AS TEXT), '^(-?)0\\.', '\\1.'), %4)")
                .arg(d.value, QString::number(d.precision), QString::number(d.scale),
                     QString::number(d.precision + 2));
        // Not an SQLite built-in: the connection must have a function of this name registered, as
        // with ZANTO_DECIMAL, ZANTO_CHAR and the two-argument DIGITS below.
        return QStringLiteral("ZANTO_CHAR_DECIMAL(%1,%2,%3)")
            .arg(d.value, QString::number(d.precision), QString::number(d.scale));
    }

    QString decimal(const DecimalArgs& d) const {
        // TRUNC comes first because a cast to NUMERIC rounds: at scale 2, 1.239 has to become
        // 1.23, not 1.24.
        if (pg())
            return QStringLiteral("CAST(TRUNC(CAST(%1 AS NUMERIC),%3) AS NUMERIC(%2,%3))")
                .arg(d.value, QString::number(d.precision), QString::number(d.scale));
        return QStringLiteral("ZANTO_DECIMAL(%1,%2,%3)")
            .arg(d.value, QString::number(d.precision), QString::number(d.scale));
    }

    // Rewrites the call of function `name` with parentheses at open..close; returns false when
    // the function is not one that needs rewriting.
    bool call(const QString& name, int open, int close, QString* out) const {
        // Names match in any case. *out is written only on the paths that return true.
        const QString upper = name.toUpper();
        const std::vector<Arg> args = splitArgs(open, close);
        auto joined = [&]() {
            QStringList parts;
            for (const Arg& a : args)
                parts << argText(a);
            return parts.join(QLatin1Char(','));
        };
        if (upper == QLatin1String("IFNULL")) {
            *out = QStringLiteral("Coalesce(%1)").arg(joined());
            return true;
        }
        if (upper == QLatin1String("UCASE") || upper == QLatin1String("LCASE")) {
            *out = QStringLiteral("%1(%2)").arg(
                upper == QLatin1String("UCASE") ? QStringLiteral("Upper") : QStringLiteral("Lower"),
                joined());
            return true;
        }
        // The count tells the function from the operator: in a Concat (b) the parentheses hold one
        // argument, so the call is declined and range() writes "||". The outer parentheses keep
        // the result a single operand in the surrounding expression.
        if (upper == QLatin1String("CONCAT") && args.size() >= 2) {
            QStringList parts;
            for (const Arg& a : args)
                parts << argText(a);
            *out = QLatin1Char('(') + parts.join(QStringLiteral(" || ")) + QLatin1Char(')');
            return true;
        }
        if (upper == QLatin1String("DIGITS") && args.size() == 1) {
            // The width comes from the schema by column name, with 10 in place of a result that is
            // not positive. With width 6, PostgreSQL turns -42 into 000042, the sign removed by
            // ABS.
            int width = Schema::digitsOf(columnOf(args[0]));
            if (width <= 0)
                width = 10;
            const QString x = argText(args[0]);
            *out = pg() ? QStringLiteral("LPAD(CAST(ABS(CAST(%1 AS BIGINT)) AS TEXT), %2, '0')")
                              .arg(x, QString::number(width))
                        : QStringLiteral("DIGITS(%1,%2)").arg(x, QString::number(width));
            return true;
        }
        if (upper == QLatin1String("CHAR") && args.size() == 1) {
            int o = 0;
            int c = 0;
            // Tested before the argument is translated; otherwise the inner call would become a
            // plain number and DB2's text form would be lost. If its precision or scale is
            // declined, CHAR is declined with it and both stay as written.
            if (soleDecimalCall(args[0], &o, &c)) {
                DecimalArgs d;
                if (!decimalArgs(o, c, &d))
                    return false;
                *out = charOfDecimal(d);
                return true;
            }
            *out = pg() ? QStringLiteral("CAST(%1 AS VARCHAR)").arg(argText(args[0]))
                        : QStringLiteral("ZANTO_CHAR(%1)").arg(argText(args[0]));
            return true;
        }
        if (upper == QLatin1String("DECIMAL") || upper == QLatin1String("DEC")) {
            DecimalArgs d;
            if (!decimalArgs(open, close, &d))
                return false;
            *out = decimal(d);
            return true;
        }
        if ((upper == QLatin1String("YEAR") || upper == QLatin1String("MONTH") ||
             upper == QLatin1String("DAY")) &&
            args.size() == 1) {
            // The part of a date as a whole number, as DB2's functions give it.
            const QString x = argText(args[0]);
            // arg() replaces only "%" followed by a digit, so these formats survive it. For a date
            // in July strftime gives '07', which the cast makes 7.
            const QString format = upper == QLatin1String("YEAR")    ? QStringLiteral("%Y")
                                   : upper == QLatin1String("MONTH") ? QStringLiteral("%m")
                                                                     : QStringLiteral("%d");
            *out = pg() ? QStringLiteral("CAST(EXTRACT(%1 FROM %2) AS INTEGER)").arg(upper, x)
                        : QStringLiteral("CAST(strftime('%1', %2) AS INTEGER)").arg(format, x);
            return true;
        }
        if (upper == QLatin1String("RRN") && args.size() == 1) {
            // columnOf() yields the last word, so RRN(LEXLIB.ARYAGN) looks up ARYAGN. Without a
            // record number column the call stays as written.
            const QString column = Schema::recordNumberColumn(columnOf(args[0]));
            if (column.isEmpty())
                return false;
            *out = column;
            return true;
        }
        return false;
    }

    // Each branch that consumes several tokens leaves i on the last of them, because the loop's
    // ++i then steps past it.
    QString range(int begin, int end) const {
        QString out;
        for (int i = begin; i < end; ++i) {
            const Token& tok = t_[i];
            if (tok.kind != Tok::Word) {
                out += tok.text;
                continue;
            }
            // LEXLIB/TABLE (system naming) -> LEXLIB.TABLE
            if (isWord(tok, "LEXLIB") && i + 2 < end && isPunct(t_[i + 1], '/') &&
                t_[i + 2].kind == Tok::Word) {
                // The three tokens must be adjacent, so a "/" with blanks around it stays a
                // division. The table name is copied here and never tested as a function, even if
                // "(" follows.
                out += tok.text + QLatin1Char('.') + t_[i + 2].text;
                i += 2;
                continue;
            }
            // A word right after "." is a qualified name's part, never a function or operator.
            const bool qualified = i > begin && isPunct(t_[i - 1], '.');
            const int next = nextSolid(i + 1, end);
            if (!qualified && next < end && isPunct(t_[next], '(')) {
                const int close = matching(next, end);
                if (close < end) {
                    QString rewritten;
                    if (call(tok.text, next, close, &rewritten)) {
                        out += rewritten;
                        i = close;
                        continue;
                    }
                    // Limited to listed names, because "(" also follows words that are not
                    // functions, such as IN. With Count at 5, a blank at 6 and "(" at 7, i becomes
                    // 6 and the walk resumes at the parenthesis.
                    if (next > i + 1 && isAggregateOrFunction(tok.text)) {
                        out += tok.text;  // drop the blank between the name and "("
                        i = next - 1;
                        continue;
                    }
                }
            }
            // FETCH FIRST n ROWS ONLY (DB2 for i and PostgreSQL) -> LIMIT n on SQLite
            if (!pg() && !qualified && isWord(tok, "FETCH")) {
                int at = i;
                // The null entry stands for the number. Nothing is written until all five parts
                // match, so a different wording passes through unchanged.
                const char* const form[] = {"FETCH", "FIRST", nullptr, "ROWS", "ONLY"};
                QString count;
                bool matches = true;
                for (const char* word : form) {
                    at = nextSolid(at, end);
                    matches =
                        at < end && (word ? isWord(t_[at], word) : t_[at].kind == Tok::Number);
                    if (!matches)
                        break;
                    if (!word)
                        count = t_[at].text;
                    ++at;
                }
                if (matches) {
                    out += QStringLiteral("LIMIT ") + count;
                    // at is one past ONLY, hence the step back.
                    i = at - 1;
                    continue;
                }
            }
            if (!qualified && isWord(tok, "CONCAT")) {
                out += QStringLiteral("||");
                continue;
            }
            out += tok.text;
        }
        return out;
    }

    static bool isAggregateOrFunction(const QString& word) {
        static const char* const names[] = {"COUNT",    "SUM",  "MAX",   "MIN",   "AVG",   "SUBSTR",
                                            "COALESCE", "TRIM", "UPPER", "LOWER", "LENGTH"};
        for (const char* n : names)
            if (word.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
};

}  // namespace

// Reads the statement as given, not its translation, and does so for DB2 for i as well.
bool SqlTranslator::separatesStatements(const QString& statement, Dialect dialect) {
    for (const Token& t : SqlLexer::tokenize(statement, dialect))
        if (t.isSeparator())
            return true;
    return false;
}

QString SqlTranslator::translate(const QString& statement, Dialect dialect) {
    if (dialect == Dialect::Db2ForI)
        return statement;
    struct Cache {
        QHash<QString, QString> translations;
        qsizetype characters = 0;
    };
    // Indexed by the enum's value, so each dialect that gets here must have a value from 0 to 2.
    static Cache cache[3];
    Cache& forDialect = cache[static_cast<int>(dialect)];
    auto it = forDialect.translations.constFind(statement);
    if (it != forDialect.translations.constEnd())
        return it.value();
    // The text is read as the engine it goes to reads it, so nothing inside one of its literals
    // or comments is ever rewritten.
    const std::vector<Token> tokens = SqlLexer::tokenize(statement, dialect);
    QString translated = Translator(tokens, dialect).run();
    // The hub builds statements with values in their text (and a clerk's condition may be long),
    // so keep the cache from growing without bound, in entries and in characters.
    constexpr qsizetype kCachedStatements = 4096;
    constexpr qsizetype kCachedCharacters = 4 * 1024 * 1024;
    const qsizetype characters = statement.size() + translated.size();
    // The whole cache is dropped rather than single entries: with 4096 statements held, the next
    // miss empties it. The character count must be reset along with it.
    if (forDialect.translations.size() >= kCachedStatements ||
        forDialect.characters + characters > kCachedCharacters) {
        forDialect.translations.clear();
        forDialect.characters = 0;
    }
    // A statement and its translation of more than 262,144 characters together are not kept, so
    // one long text cannot take over the cache.
    if (characters <= kCachedCharacters / 16) {
        // Reached only after a miss, so the key is new and its characters are counted once.
        forDialect.translations.insert(statement, translated);
        forDialect.characters += characters;
    }
    return translated;
}

}  // namespace zanto
