/*
 * Turns a record source containing "&TEXT" into SQL with "?" markers, then converts typed text
 * into the values for them. fromRecordSource records the kind of each marker in order, and bind
 * walks that list to produce one value per marker. selectNames reads the same source separately
 * for its column names. Both scans use quotedEnd to step over literals and comments, so nothing
 * inside those is taken for syntax.
 */
#include "LookupStatement.h"

namespace zanto {

namespace {

const QLatin1String kText("&TEXT");
// Must stay the same character as in the Escape '!' text written by fromRecordSource.
const QLatin1Char kEscape('!');

bool isIdentifierChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
           c == QLatin1Char('#') || c == QLatin1Char('@');
}

bool containsText(QStringView piece) {
    return piece.contains(kText, Qt::CaseInsensitive);
}

// Where the token that starts at i ends (one past it): a string literal ('' doubles a quote), a
// quoted identifier, a line comment or a block comment. -1 when no such token starts at i.
qsizetype quotedEnd(const QString& s, qsizetype i) {
    const qsizetype n = s.size();
    const QChar c = s.at(i);
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        qsizetype j = i + 1;
        while (j < n) {
            if (s.at(j) == c) {
                // A doubled quote belongs to the literal, so 'O''Neil' is one token; a single one
                // ends it.
                if (j + 1 < n && s.at(j + 1) == c) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        // An unclosed literal runs to the end of the text.
        return n;
    }
    if (c == QLatin1Char('-') && i + 1 < n && s.at(i + 1) == QLatin1Char('-')) {
        const qsizetype eol = s.indexOf(QLatin1Char('\n'), i);
        // The line break is left out of the token and copied by the caller as an ordinary
        // character, so the comment still ends there.
        return eol < 0 ? n : eol;
    }
    if (c == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('*')) {
        const qsizetype close = s.indexOf(QLatin1String("*/"), i + 2);
        return close < 0 ? n : close + 2;
    }
    return -1;
}

// True when the text before position `at` ends, blanks aside, with a plain "=" comparison.
bool followsEquals(const QString& s, qsizetype at) {
    qsizetype j = at - 1;
    while (j >= 0 && s.at(j).isSpace())
        --j;
    if (j < 0 || s.at(j) != QLatin1Char('='))
        return false;
    if (j == 0)
        return true;
    // "<=", ">=" and "!=" also end in "=", so the character before it decides: "LAWRGS <= &TEXT"
    // gives false.
    const QChar before = s.at(j - 1);
    return before != QLatin1Char('<') && before != QLatin1Char('>') && before != QLatin1Char('!');
}

// The name a select-list item answers to: its "As" name, else the column itself.
QString itemName(QString item) {
    item = item.trimmed();
    if (item.isEmpty())
        return {};
    // Unquote a trailing quoted name.
    auto unquote = [](QString name) {
        if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) &&
            name.endsWith(QLatin1Char('"')))
            return name.mid(1, name.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
        return name;
    };
    // The last top-level word; an "As" before it names the column.
    qsizetype end = item.size();
    qsizetype start = end;
    // For a quoted name the search starts before the closing quote and goes back to the nearest
    // other quote; a plain name is walked back over identifier characters.
    if (item.endsWith(QLatin1Char('"'))) {
        start = item.lastIndexOf(QLatin1Char('"'), end - 2);
        if (start < 0)
            return {};
    } else {
        while (start > 0 && isIdentifierChar(item.at(start - 1)))
            --start;
    }
    const QString last = item.mid(start);
    const QString rest = item.left(start).trimmed();
    // The character before "As" must not be part of a word. "LAWNAM As NAME" gives "NAME", while
    // in "ALIAS X" the "AS" is only the end of a word and does not count.
    if (rest.endsWith(QLatin1String("As"), Qt::CaseInsensitive) &&
        (rest.size() == 2 || !isIdentifierChar(rest.at(rest.size() - 3)))) {
        const QString name = unquote(last);
        return name.isEmpty() ? QString() : name;
    }
    // No alias: a plain (possibly qualified) column.
    for (QChar c : item)
        if (!isIdentifierChar(c) && c != QLatin1Char('.'))
            return {};
    // Only a bare or qualified column gets this far: "LAW.LAWNAM" gives "LAWNAM". "Max(LAWNUM)",
    // or an alias written without "As", has already returned an empty name.
    const qsizetype dot = item.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? item : item.mid(dot + 1);
}

}  // namespace

// Copies the source while replacing markers: "LAWNAM Like '&TEXT%'" becomes "LAWNAM Like ? Escape
// '!'", and "LAWRGS= &TEXT" becomes "LAWRGS= ?". Any other use of the marker abandons the work and
// returns a default-built statement.
LookupStatement LookupStatement::fromRecordSource(const QString& recordSource) {
    LookupStatement st;
    const QString& s = recordSource;
    const qsizetype n = s.size();
    QString out;
    out.reserve(n + 16);
    for (qsizetype i = 0; i < n;) {
        const qsizetype end = quotedEnd(s, i);
        if (end >= 0) {
            const QStringView token = QStringView(s).mid(i, end - i);
            if (containsText(token)) {
                // The literal must be exactly the prefix form. '%&TEXT%', or a comment mentioning
                // &TEXT, makes the whole source be refused.
                if (token.compare(QLatin1String("'&TEXT%'"), Qt::CaseInsensitive) != 0)
                    return {};
                out += QLatin1String("? Escape '!'");
                st.markers_.append(Marker::Prefix);
            } else {
                out += token;
            }
            i = end;
            continue;
        }
        const QChar c = s.at(i);
        // A "?" already in the source would have no entry in markers_, and the values would no
        // longer line up with the markers.
        if (c == QLatin1Char('?'))
            return {};
        if (c == QLatin1Char('&') && QStringView(s).mid(i).startsWith(kText, Qt::CaseInsensitive)) {
            const qsizetype after = i + kText.size();
            // Refuses a longer word such as &TEXTS, and any place not directly after "=", because
            // the marker is bound as a number to compare with.
            if ((after < n && isIdentifierChar(s.at(after))) || !followsEquals(s, i))
                return {};
            out += QLatin1Char('?');
            st.markers_.append(Marker::Number);
            i = after;
            continue;
        }
        out += c;
        ++i;
    }
    st.sql_ = out;
    // A source without any marker is still usable; bind then succeeds with no values.
    st.usable_ = !out.trimmed().isEmpty();
    return st;
}

// Fills values in marker order. On failure the list is left empty, so values converted before the
// failing marker are not handed out.
bool LookupStatement::bind(const QString& typed, QVariantList* values) const {
    values->clear();
    if (!usable_)
        return false;
    for (Marker m : markers_) {
        if (m == Marker::Prefix) {
            values->append(prefixPattern(typed));
        } else {
            qint32 number = 0;
            if (!wholeNumber(typed, &number)) {
                values->clear();
                return false;
            }
            values->append(number);
        }
    }
    return true;
}

QString LookupStatement::prefixPattern(const QString& typed) {
    QString pattern;
    pattern.reserve(typed.size() + 4);
    for (QChar c : typed) {
        // A pasted control character (a NUL, a tab) is no character of any stored value, and
        // PostgreSQL refuses a NUL in a text outright.
        if (c.category() == QChar::Other_Control)
            continue;
        // Escaping makes wildcards literal: "A_5%" becomes "A!_5!%%", where only the last "%"
        // matches freely. Empty text gives "%".
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == kEscape)
            pattern += kEscape;
        pattern += c;
    }
    pattern += QLatin1Char('%');
    return pattern;
}

bool LookupStatement::wholeNumber(const QString& typed, qint32* number) {
    const QString digits = typed.trimmed();
    // At most ten digits keeps the sum below within qint64; leading zeros count towards the ten.
    if (digits.isEmpty() || digits.size() > 10)
        return false;
    qint64 value = 0;
    for (QChar c : digits) {
        // Signs, decimal points and non-ASCII digits are refused, so "-5" fails.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    // The largest qint32: 2147483647 passes, 2147483648 fails instead of wrapping.
    if (value > 2147483647)
        return false;
    *number = static_cast<qint32>(value);
    return true;
}

// Splits the text between Select and From at its top-level commas and names each piece with
// itemName. An empty result means the columns are unknown, and LookupColumns then relies on the
// key items.
QStringList LookupStatement::selectNames(const QString& statement) {
    const QString s = statement;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && s.at(i).isSpace())
        ++i;
    // Matches a whole word in any case, so a column called "Allowed" is not mistaken for "All".
    auto word = [&](qsizetype at, QLatin1String w) {
        return QStringView(s).mid(at).startsWith(w, Qt::CaseInsensitive) &&
               (at + w.size() >= n || !isIdentifierChar(s.at(at + w.size())));
    };
    if (!word(i, QLatin1String("Select")))
        return {};
    i += 6;
    while (i < n && s.at(i).isSpace())
        ++i;
    for (QLatin1String w : {QLatin1String("Distinct"), QLatin1String("All")})
        if (word(i, w)) {
            i += w.size();
            break;
        }

    QStringList items;
    QString current;
    int depth = 0;
    bool ended = false;
    while (i < n && !ended) {
        const qsizetype end = quotedEnd(s, i);
        if (end >= 0) {
            current += QStringView(s).mid(i, end - i);
            i = end;
            continue;
        }
        const QChar c = s.at(i);
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        // Commas and "From" count only outside parentheses: "Max(A,B) As M, C" is two items, and a
        // subselect's own From does not end the list.
        if (depth == 0) {
            if (c == QLatin1Char(',')) {
                items << current;
                current.clear();
                ++i;
                continue;
            }
            // The character before must not belong to a word, or a column such as "VALIDFROM"
            // would end the list early.
            if ((i == 0 || !isIdentifierChar(s.at(i - 1))) && word(i, QLatin1String("From"))) {
                ended = true;
                break;
            }
        }
        current += c;
        ++i;
    }
    // The last item has no comma after it, so it is added here.
    items << current;

    QStringList names;
    for (const QString& item : items) {
        const QString t = item.trimmed();
        // A star stands for an unknown number of columns, so positions can't be assigned and the
        // whole list is given up.
        if (t.isEmpty() || t == QLatin1String("*") || t.endsWith(QLatin1String(".*")))
            return {};
        // An item without a name still adds an empty entry, which keeps later names at their
        // column's position.
        names << itemName(t);
    }
    return names;
}

}  // namespace zanto
