/*
 * Splits a typed text into a condition and an ordering part, and refuses what cannot be a
 * condition. The check runs once, from the constructor: a scan over the characters skips quoted
 * text and collects the words, then a loop over those words looks for refused ones and for Order
 * By. The first error set ends the check, so an empty error means a valid text. Semicolons and
 * comments end the scan at once, while quotes and parentheses are judged after it.
 */
#include "SqlCondition.h"

#include <QList>
#include <QSet>

namespace zanto {

namespace {

const QString kExample = QStringLiteral("LAWNAM Like 'SMITH%'");

// The signs #, @ and $ count as part of a word, so a column such as LOCK# is read whole and not
// taken for the refused word LOCK.
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#') ||
           c == QLatin1Char('@') || c == QLatin1Char('$');
}

// Words that begin statements of their own; none of them has a place in a condition.
const QSet<QString>& statementWords() {
    static const QSet<QString> words{
        QStringLiteral("ALTER"),    QStringLiteral("ATTACH"),    QStringLiteral("CALL"),
        QStringLiteral("COMMIT"),   QStringLiteral("CREATE"),    QStringLiteral("DELETE"),
        QStringLiteral("DETACH"),   QStringLiteral("DROP"),      QStringLiteral("GRANT"),
        QStringLiteral("INSERT"),   QStringLiteral("LOCK"),      QStringLiteral("MERGE"),
        QStringLiteral("PRAGMA"),   QStringLiteral("RENAME"),    QStringLiteral("REVOKE"),
        QStringLiteral("ROLLBACK"), QStringLiteral("SAVEPOINT"), QStringLiteral("SET"),
        QStringLiteral("TRUNCATE"), QStringLiteral("UPDATE")};
    return words;
}

// Words of a query's own structure: outside parentheses they make the text more than a
// condition (a second query joined on, another table, a changed result).
const QSet<QString>& queryWords() {
    static const QSet<QString> words{
        QStringLiteral("SELECT"), QStringLiteral("WITH"),  QStringLiteral("FROM"),
        QStringLiteral("WHERE"),  QStringLiteral("UNION"), QStringLiteral("INTERSECT"),
        QStringLiteral("EXCEPT"), QStringLiteral("GROUP"), QStringLiteral("HAVING"),
        QStringLiteral("INTO"),   QStringLiteral("FETCH"), QStringLiteral("LIMIT"),
        QStringLiteral("OFFSET"), QStringLiteral("FOR"),   QStringLiteral("VALUES")};
    return words;
}

// A word found outside quotes, in upper case for comparing. The start is an index into the
// untrimmed text, so the split has to cut that same text; the depth is the number of parentheses
// open around the word.
struct Word {
    QString upper;
    int start;
    int depth;
};

}  // namespace

SqlCondition::SqlCondition(const QString& text) {
    check(text);
}

void SqlCondition::check(const QString& text) {
    where_ = text.trimmed();
    // One pass over the text: literals and quoted names are skipped whole, words outside them
    // are collected with their parenthesis depth.
    QList<Word> words;
    int depth = 0;
    bool parenthesesPair = true;
    // Keeps the quote sign that was left open, which picks the message after the loop.
    QString unclosed;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            bool closed = false;
            while (j < text.size()) {
                if (text.at(j) == c) {
                    // In 'O''BRIEN' the quote after the O is followed by another one, so both are
                    // stepped over and the literal runs on to the last quote.
                    if (j + 1 < text.size() && text.at(j + 1) == c) {
                        j += 2;  // a doubled quote inside
                        continue;
                    }
                    closed = true;
                    break;
                }
                ++j;
            }
            if (!closed) {
                unclosed = c;
                break;
            }
            // Leaves i on the closing quote, as the loop's own ++i steps past it. The word and
            // number branches set i to j - 1 for the same reason.
            i = j;
        } else if (c == QLatin1Char(';')) {
            error_ = QStringLiteral(
                "The condition may not contain a semicolon (;) outside quotes: only one "
                "condition can be searched for.");
            return;
        } else if ((c == QLatin1Char('-') && text.mid(i, 2) == QLatin1String("--")) ||
                   (c == QLatin1Char('/') && text.mid(i, 2) == QLatin1String("/*"))) {
            error_ = QStringLiteral("The condition may not contain comments (-- or /*).");
            return;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            // Remembered apart from the depth, since ")(" ends at depth 0 and would otherwise pass
            // as a pair.
            if (--depth < 0)
                parenthesesPair = false;
        } else if (isWordChar(c) && !c.isDigit()) {
            int j = i;
            while (j < text.size() && isWordChar(text.at(j)))
                ++j;
            words.append({text.mid(i, j - i).toUpper(), i, depth});
            i = j - 1;
        } else if (c.isDigit()) {
            // A number (also one like 1E5): its letters are no word.
            int j = i;
            while (j < text.size() && isWordChar(text.at(j)))
                ++j;
            i = j - 1;
        }
    }

    if (text.trimmed().isEmpty()) {
        error_ =
            QStringLiteral("Please enter a selection condition, for example %1.").arg(kExample);
        return;
    }
    // Comes before the parentheses because the scan stopped at the open quote: (LAWNAM = 'SMITH)
    // ends with depth 1, yet the quote is what the user must mend.
    if (unclosed == QLatin1String("'")) {
        error_ = QStringLiteral("The condition has a quote (') that is not closed.");
        return;
    }
    if (unclosed == QLatin1String("\"")) {
        error_ = QStringLiteral("The condition has a double quote (\") that is not closed.");
        return;
    }
    if (!parenthesesPair || depth != 0) {
        error_ = QStringLiteral("The parentheses of the condition do not pair up.");
        return;
    }

    int orderAt = -1;
    for (int k = 0; k < words.size(); ++k) {
        const Word& w = words.at(k);
        // Tested before the depth is looked at, so these words are refused inside parentheses too.
        if (statementWords().contains(w.upper)) {
            error_ = QStringLiteral(
                         "The condition may not contain %1: enter only a selection condition, "
                         "for example %2.")
                         .arg(w.upper, kExample);
            return;
        }
        // Words in parentheses belong to a subquery or an expression. The Select of "In (Select
        // ...)" has depth 1 and passes, and an Order By in there does not split the text.
        if (w.depth > 0)
            continue;
        // ORDER counts only when BY is the next word with nothing but blanks between; the 5 is the
        // length of ORDER. With ORDER at 20 and BY at 27, the two characters from 25 on must be
        // blank. An ORDER without BY stays part of the condition.
        if (w.upper == QLatin1String("ORDER") && k + 1 < words.size() &&
            words.at(k + 1).upper == QLatin1String("BY") && words.at(k + 1).depth == 0 &&
            text.mid(w.start + 5, words.at(k + 1).start - w.start - 5).trimmed().isEmpty()) {
            if (orderAt >= 0) {
                error_ = QStringLiteral("The condition may have only one Order By.");
                return;
            }
            orderAt = w.start;
            ++k;
            continue;
        }
        if (queryWords().contains(w.upper)) {
            error_ = QStringLiteral(
                         "The condition may not contain %1 outside parentheses: enter only a "
                         "selection condition, for example %2.")
                         .arg(w.upper, kExample);
            return;
        }
    }

    // Without Order By the trimmed whole text, set at the start, remains the condition.
    if (orderAt < 0)
        return;
    where_ = text.left(orderAt).trimmed();
    orderBy_ = text.mid(orderAt).trimmed();
    if (where_.isEmpty()) {
        error_ = QStringLiteral("Please enter a selection condition in front of Order By.");
        return;
    }
    // Cuts off ORDER (5 characters), the blanks and then BY (2), so "Order By LAWNAM" leaves
    // "LAWNAM".
    const QString columns = orderBy_.mid(5).trimmed().mid(2).trimmed();
    if (columns.isEmpty()) {
        error_ = QStringLiteral("Order By must name the columns to sort by.");
        return;
    }
}

}  // namespace zanto
