#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace zanto {

// The statement a lookup control runs, made from its record source: one SELECT in DB2-for-i
// text in which "&TEXT" stands for the text typed so far. The typed text never becomes part of
// the statement; each "&TEXT" is replaced by a "?" marker and the text is bound to it:
//   Like '&TEXT%'   (a quoted prefix)  -> Like ? Escape '!'   bound to the typed text, taken
//                                          literally (% _ and ! escaped with !), followed by %
//   = &TEXT         (a bare number)    -> = ?                 bound to the typed text as a whole
//                                          number; text that is not one runs nothing
// Any other use of "&TEXT" (inside another literal, after another operator, in a comment or an
// identifier) makes the statement unusable: the control then runs nothing and lists nothing.
// A record source without "&TEXT" is a fixed list and runs as written; markers of its own ("?")
// are not supported (there would be no values for them), so such a source is unusable too.
class LookupStatement {
public:
    enum class Marker { Prefix, Number };

    LookupStatement() = default;
    static LookupStatement fromRecordSource(const QString& recordSource);

    bool isUsable() const { return usable_; }
    // True when the statement depends on the typed text (it had "&TEXT").
    bool takesText() const { return !markers_.isEmpty(); }
    // The statement with "?" markers in place of "&TEXT" (empty when unusable).
    const QString& sql() const { return sql_; }
    const QList<Marker>& markers() const { return markers_; }

    // The values for the markers, in marker order, from the typed text. False when nothing may
    // run: the statement is unusable, or a number comparison got text that is not a whole
    // number of at most 32 bits.
    bool bind(const QString& typed, QVariantList* values) const;

    // The LIKE pattern for a prefix: the text taken literally (control characters left out),
    // then "%".
    static QString prefixPattern(const QString& typed);
    // The typed text as a whole number: digits only (blanks around them ignored), at most
    // 2,147,483,647.
    static bool wholeNumber(const QString& typed, qint32* number);

    // The names of a SELECT's result columns, in order: the "As" name of a column when it has
    // one, otherwise the column's own name (without its table qualifier); an empty name for an
    // expression without "As". Empty list when the select list cannot be read ("*").
    static QStringList selectNames(const QString& statement);

private:
    bool usable_ = false;
    QString sql_;
    QList<Marker> markers_;
};

}  // namespace zanto
