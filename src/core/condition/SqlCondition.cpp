#include "SqlCondition.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <vector>

#include "data/Schema.h"
#include "data/SqlLexer.h"

namespace zanto {

namespace {

const QString kExample = QStringLiteral("LAWNAM Like 'SMITH%'");
const QString kLibrary = QStringLiteral("LEXLIB");

// The functions a condition may call, with the number of values each takes. Aggregates count
// the rows of a subquery and stand only among its selected columns.
struct Function {
    const char* name;
    int least;
    int most;
    bool aggregate;
};
constexpr int kAny = 1 << 20;
constexpr Function kFunctions[] = {
    // the ones the dialect translator knows
    {"CONCAT", 2, 2, false},
    {"DIGITS", 1, 1, false},
    {"CHAR", 1, 1, false},
    {"DECIMAL", 1, 3, false},
    {"DEC", 1, 3, false},
    {"IFNULL", 2, 2, false},
    {"COALESCE", 2, kAny, false},
    {"UCASE", 1, 1, false},
    {"LCASE", 1, 1, false},
    {"UPPER", 1, 1, false},
    {"LOWER", 1, 1, false},
    // trimming, parts of texts
    {"TRIM", 1, 1, false},
    {"LTRIM", 1, 1, false},
    {"RTRIM", 1, 1, false},
    {"SUBSTR", 2, 3, false},
    {"SUBSTRING", 2, 3, false},
    {"LENGTH", 1, 1, false},
    // dates (Current_Date is a word of its own)
    {"YEAR", 1, 1, false},
    {"MONTH", 1, 1, false},
    {"DAY", 1, 1, false},
    // in a subquery's columns
    {"COUNT", 1, 1, true},
    {"SUM", 1, 1, true},
    {"MIN", 1, 1, true},
    {"MAX", 1, 1, true},
    {"AVG", 1, 1, true},
};

const Function* function(const QString& upper) {
    for (const Function& f : kFunctions)
        if (upper == QLatin1String(f.name))
            return &f;
    return nullptr;
}

QString functionList() {
    QStringList names;
    for (const Function& f : kFunctions)
        if (!f.aggregate)
            names << QString::fromLatin1(f.name);
    return names.join(QStringLiteral(", "));
}

// Words that begin statements of their own: the message names them as such.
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

// Words of a query's own structure: outside parentheses the message says they belong to a query,
// not to a condition.
const QSet<QString>& queryWords() {
    static const QSet<QString> words{
        QStringLiteral("SELECT"), QStringLiteral("WITH"),  QStringLiteral("FROM"),
        QStringLiteral("WHERE"),  QStringLiteral("UNION"), QStringLiteral("INTERSECT"),
        QStringLiteral("EXCEPT"), QStringLiteral("GROUP"), QStringLiteral("HAVING"),
        QStringLiteral("INTO"),   QStringLiteral("FETCH"), QStringLiteral("LIMIT"),
        QStringLiteral("OFFSET"), QStringLiteral("FOR"),   QStringLiteral("VALUES")};
    return words;
}

// The grammar's own words: never a column, table alias or function.
const QSet<QString>& grammarWords() {
    static const QSet<QString> words{
        QStringLiteral("AND"),     QStringLiteral("OR"),          QStringLiteral("NOT"),
        QStringLiteral("LIKE"),    QStringLiteral("ESCAPE"),      QStringLiteral("IN"),
        QStringLiteral("BETWEEN"), QStringLiteral("IS"),          QStringLiteral("NULL"),
        QStringLiteral("AS"),      QStringLiteral("ORDER"),       QStringLiteral("BY"),
        QStringLiteral("ASC"),     QStringLiteral("DESC"),        QStringLiteral("DISTINCT"),
        QStringLiteral("CONCAT"),  QStringLiteral("CURRENT_DATE")};
    return words;
}

bool isReserved(const QString& upper) {
    return grammarWords().contains(upper) || statementWords().contains(upper) ||
           queryWords().contains(upper);
}

QString functionError(const QString& name) {
    return QStringLiteral(
               "The condition may not use the function %1: the functions it can use "
               "are %2.")
        .arg(name, functionList());
}

QString statementWordError(const QString& upper) {
    return QStringLiteral(
               "The condition may not contain %1: enter only a selection condition, for "
               "example %2.")
        .arg(upper, kExample);
}

QString unpairedError() {
    return QStringLiteral("The parentheses of the condition do not pair up.");
}

// "’ (U+2019)", also for characters beyond the first plane.
QString character(const QString& text, int at) {
    char32_t code = text.at(at).unicode();
    int length = 1;
    if (text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
        code = QChar::surrogateToUcs4(text.at(at), text.at(at + 1));
        length = 2;
    }
    const QString hex = QStringLiteral("U+%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper();
    if (code < 0x20 || code == 0x7f || (code >= 0x80 && code < 0xa0))
        return hex;
    return text.mid(at, length) + QStringLiteral(" (") + hex + QLatin1Char(')');
}

bool isControl(QChar c) {
    const char16_t u = c.unicode();
    return (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0x7f ||
           (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029;
}

// The part of a literal that shows its form: "E'", "$tag$", "U&'", "[".
QString opening(const SqlToken& t) {
    if (t.form == SqlForm::Dollar)
        return t.text.left(t.text.indexOf(u'$', 1) + 1);
    const int quote = t.text.indexOf(QRegularExpression(QStringLiteral("['\"`\\[]")));
    return t.text.left(quote + 1);
}

// What is wrong with a token on its own, as the message; empty when nothing is.
QString tokenError(const SqlToken& t) {
    using K = SqlTokenKind;
    for (int i = 0; i < t.text.size(); ++i)
        if (isControl(t.text.at(i)))
            return QStringLiteral("The condition may not contain the character %1.")
                .arg(character(t.text, i));
    if (t.isSeparator())
        return QStringLiteral(
            "The condition may not contain a semicolon (;) outside quotes: only one condition "
            "can be searched for.");
    if (t.kind == K::Comment || t.form == SqlForm::BlockComment || t.form == SqlForm::LineComment)
        return QStringLiteral("The condition may not contain comments (-- or /*).");
    if (t.form == SqlForm::Plain && t.kind == K::Unterminated)
        return t.text.startsWith(u'\'')
                   ? QStringLiteral("The condition has a quote (') that is not closed.")
                   : QStringLiteral("The condition has a double quote (\") that is not closed.");
    if (t.kind == K::QuotedName ||
        (t.kind == K::Unterminated && (t.form == SqlForm::Bracket || t.form == SqlForm::Backtick)))
        return QStringLiteral(
                   "The condition may not contain the quoted name %1: write column names "
                   "without quotes.")
            .arg(t.text.left(40));
    if (t.kind == K::String || t.kind == K::Unterminated) {
        if (t.form != SqlForm::Plain)
            return QStringLiteral(
                       "The condition may not contain a literal written %1...: compare only "
                       "with texts in plain quotes ('...') and numbers.")
                .arg(opening(t));
        if (t.text.contains(u'\\'))
            return QStringLiteral(
                "The condition may not contain a backslash (\\) in a text: the database "
                "engines read it differently.");
        return {};
    }
    for (int i = 0; i < t.text.size(); ++i)
        if (t.text.at(i).unicode() >= 0x80)
            return QStringLiteral(
                       "The condition may not contain the character %1 outside a text in "
                       "quotes ('...').")
                .arg(character(t.text, i));
    if (t.kind == K::Marker)
        return QStringLiteral("The condition may not contain the parameter marker %1.").arg(t.text);
    if (t.kind == K::Punct) {
        static const QSet<QString> allowed{
            QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("<"),
            QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("+"),
            QStringLiteral("-"), QStringLiteral("*"),  QStringLiteral("/"),  QStringLiteral("||"),
            QStringLiteral("("), QStringLiteral(")"),  QStringLiteral(","),  QStringLiteral(".")};
        if (!allowed.contains(t.text))
            return QStringLiteral("The condition may not contain %1.").arg(t.text);
    }
    return {};
}

// Checks the tokens against the grammar (see SqlCondition.h). The tokens are the solid ones of a
// text every engine splits alike.
class Grammar {
public:
    Grammar(const std::vector<SqlToken>& tokens, int begin, int end)
        : t_(tokens), p_(begin), end_(end) {
        collectAliases(begin, end);
    }

    QString condition() {
        if (!expression() || (p_ < end_ && !failHere()))
            return error_;
        return {};
    }

    QString ordering() {
        p_ += 2;  // Order By
        if (!orderItems() || (p_ < end_ && !failHere()))
            return error_;
        return {};
    }

private:
    const std::vector<SqlToken>& t_;
    int p_;
    const int end_;
    int depth_ = 0;    // parentheses open at the current token
    int nesting_ = 0;  // recursion, bounded
    bool inColumns_ = false;
    QSet<QString> aliases_;
    QString error_;

    static constexpr int kDeepest = 64;

    struct Nest {
        explicit Nest(Grammar* g) : g_(g) { ++g_->nesting_; }
        ~Nest() { --g_->nesting_; }
        bool tooDeep() const { return g_->nesting_ > kDeepest * 3; }
        Grammar* g_;
    };

    // The names subqueries give their tables ("From LEXLIB.ATYDTA As A"), wherever they stand.
    void collectAliases(int begin, int end) {
        for (int i = begin; i + 3 < end; ++i) {
            if (!t_[i].isWord("FROM") || !t_[i + 1].isWord("LEXLIB"))
                continue;
            int a = i + 4;
            if (a < end && t_[a].isWord("AS"))
                ++a;
            if (a < end && t_[a].kind == SqlTokenKind::Word && !isReserved(t_[a].text.toUpper()))
                aliases_.insert(t_[a].text.toUpper());
        }
    }

    const SqlToken* at(int k = 0) const { return p_ + k < end_ ? &t_[p_ + k] : nullptr; }
    bool word(const char* w, int k = 0) const { return at(k) && at(k)->isWord(w); }
    bool punct(const char* s, int k = 0) const { return at(k) && at(k)->isPunct(s); }
    QString upper(int k = 0) const { return at(k) ? at(k)->text.toUpper() : QString(); }

    bool take(const char* wordOrPunct) {
        if (word(wordOrPunct) || punct(wordOrPunct)) {
            ++p_;
            return true;
        }
        return false;
    }
    bool expect(const char* wordOrPunct) { return take(wordOrPunct) || failHere(); }

    bool open() {
        if (!punct("("))
            return failHere();
        ++p_;
        if (++depth_ > kDeepest)
            return fail(
                QStringLiteral("The condition has too many parentheses inside each "
                               "other."));
        return true;
    }
    bool close() {
        if (!punct(")"))
            return failHere();
        ++p_;
        --depth_;
        return true;
    }

    bool fail(const QString& message) {
        if (error_.isEmpty())
            error_ = message;
        return false;
    }

    // The message for the token that does not fit here.
    bool failHere() {
        const SqlToken* t = at();
        if (!t) {
            return fail(QStringLiteral("The condition is not complete: something must follow %1.")
                            .arg(p_ > 0 ? t_[p_ - 1].text : QString()));
        }
        const QString w = t->text.toUpper();
        if (t->kind == SqlTokenKind::Word) {
            if (statementWords().contains(w))
                return fail(statementWordError(w));
            if (queryWords().contains(w) && depth_ == 0)
                return fail(QStringLiteral("The condition may not contain %1 outside "
                                           "parentheses: enter only a selection condition, for "
                                           "example %2.")
                                .arg(w, kExample));
            return fail(QStringLiteral("The condition may not contain %1 here.").arg(w));
        }
        return fail(QStringLiteral("The condition may not contain %1 here.").arg(t->text));
    }

    bool notLibrary(const QString& name) {
        return fail(QStringLiteral("The condition may read only the tables of library %1, not %2.")
                        .arg(kLibrary, name));
    }

    // ---- conditions and values ----

    bool expression() {
        if (!andTerm())
            return false;
        while (take("OR"))
            if (!andTerm())
                return false;
        return true;
    }

    bool andTerm() {
        if (!notTerm())
            return false;
        while (take("AND"))
            if (!notTerm())
                return false;
        return true;
    }

    bool notTerm() {
        const Nest nest(this);
        if (nest.tooDeep())
            return fail(QStringLiteral("The condition is too deeply nested."));
        if (take("NOT"))
            return notTerm();
        return predicate();
    }

    bool predicate() {
        if (!value())
            return false;
        static const char* const compare[] = {"=", "<>", "!=", "<", ">", "<=", ">="};
        for (const char* op : compare)
            if (take(op))
                return value();
        const bool negated = take("NOT");
        if (take("LIKE")) {
            if (!value())
                return false;
            return !take("ESCAPE") || value();
        }
        if (take("IN")) {
            if (!open())
                return false;
            if (word("SELECT")) {
                if (!subquery())
                    return false;
            } else {
                if (!value())
                    return false;
                while (take(","))
                    if (!value())
                        return false;
            }
            return close();
        }
        if (take("BETWEEN"))
            return value() && expect("AND") && value();
        if (negated)
            return failHere();
        if (take("IS")) {
            take("NOT");
            return expect("NULL");
        }
        return true;
    }

    bool value() {
        if (!term())
            return false;
        while (take("+") || take("-") || take("||") || take("CONCAT"))
            if (!term())
                return false;
        return true;
    }

    bool term() {
        if (!factor())
            return false;
        while (take("*") || take("/"))
            if (!factor())
                return false;
        return true;
    }

    bool factor() {
        const Nest nest(this);
        if (nest.tooDeep())
            return fail(QStringLiteral("The condition is too deeply nested."));
        if (take("+") || take("-"))
            return factor();
        const SqlToken* t = at();
        if (!t)
            return failHere();
        if (t->kind == SqlTokenKind::Number || t->kind == SqlTokenKind::String ||
            t->isWord("NULL") || t->isWord("CURRENT_DATE")) {
            ++p_;
            return true;
        }
        if (t->isPunct("(")) {
            if (!open())
                return false;
            if (word("SELECT") ? !subquery() : !expression())
                return false;
            return close();
        }
        if (t->kind != SqlTokenKind::Word)
            return failHere();
        const QString name = t->text.toUpper();
        if (isReserved(name))
            return failHere();
        if (punct("(", 1))
            return call(name);
        if (punct(".", 1))
            return qualifiedColumn(name);
        if (!Schema::column(name))
            return fail(QStringLiteral("The condition may not contain %1: only the columns of "
                                       "the %2 tables can be named.")
                            .arg(name, kLibrary));
        ++p_;
        return true;
    }

    bool call(const QString& name) {
        const Function* f = function(name);
        if (!f)
            return fail(functionError(name));
        if (f->aggregate && !inColumns_)
            return fail(QStringLiteral("The condition may use %1 only among the columns of a "
                                       "subquery.")
                            .arg(name));
        ++p_;
        if (!open())
            return false;
        int values = 0;
        if (f->aggregate) {
            const bool columns = inColumns_;
            inColumns_ = false;  // no aggregate inside an aggregate
            if (name == QLatin1String("COUNT") && take("*")) {
                values = 1;
            } else {
                take("DISTINCT");
                if (!expression())
                    return false;
                values = 1;
            }
            inColumns_ = columns;
        } else if (!punct(")")) {
            do {
                if (!expression())
                    return false;
                ++values;
            } while (take(","));
        }
        if (values < f->least || values > f->most) {
            const QString takes = f->most == kAny ? QStringLiteral("%1 or more").arg(f->least)
                                  : f->most > f->least
                                      ? QStringLiteral("%1 to %2").arg(f->least).arg(f->most)
                                      : QString::number(f->least);
            return fail(QStringLiteral("The function %1 takes %2 values, not %3.")
                            .arg(name, takes)
                            .arg(values));
        }
        return close();
    }

    bool isTableOrAlias(const QString& upper) const {
        return Schema::table(upper) || aliases_.contains(upper);
    }

    bool qualifiedColumn(const QString& qualifier) {
        if (!isTableOrAlias(qualifier)) {
            if (punct("(", 3))
                return fail(functionError(qualifier + QLatin1Char('.') + upper(2)));
            if (qualifier == kLibrary)
                return fail(QStringLiteral("The condition may not contain %1 before a column: "
                                           "name the column with its table or alone.")
                                .arg(qualifier));
            return fail(QStringLiteral("The condition may not contain %1: only a table of "
                                       "library %2, or the name a subquery gives it after "
                                       "From, can stand before a column.")
                            .arg(qualifier, kLibrary));
        }
        p_ += 2;
        const SqlToken* t = at();
        if (!t || t->kind != SqlTokenKind::Word)
            return failHere();
        const QString name = t->text.toUpper();
        if (!Schema::column(name)) {
            if (punct("(", 1))
                return fail(functionError(qualifier + QLatin1Char('.') + name));
            return fail(QStringLiteral("The condition may not contain %1: only the columns of "
                                       "the %2 tables can be named.")
                            .arg(qualifier + QLatin1Char('.') + name, kLibrary));
        }
        ++p_;
        return true;
    }

    // ---- subqueries ----

    bool subquery() {
        ++p_;  // Select
        take("DISTINCT");
        if (!take("*")) {
            const bool columns = inColumns_;
            inColumns_ = true;
            do {
                const SqlToken* t = at();
                if (t && t->kind == SqlTokenKind::Word && punct(".", 1) && punct("*", 2)) {
                    if (!isTableOrAlias(t->text.toUpper()))
                        return notLibrary(t->text.toUpper());
                    p_ += 3;
                } else if (!expression()) {
                    return false;
                }
            } while (take(","));
            inColumns_ = columns;
        }
        if (!expect("FROM") || !table())
            return false;
        const bool columns = inColumns_;
        inColumns_ = false;
        if (take("WHERE") && !expression())
            return false;
        if (word("ORDER") && word("BY", 1)) {
            p_ += 2;
            if (!orderItems())
                return false;
        }
        inColumns_ = columns;
        return true;
    }

    bool table() {
        const SqlToken* t = at();
        if (!t || t->kind != SqlTokenKind::Word)
            return failHere();
        const QString first = t->text.toUpper();
        const bool qualified = punct(".", 1) || punct("/", 1);
        if (first != kLibrary || !qualified) {
            if (isReserved(first))
                return failHere();
            return notLibrary(qualified && at(2) ? first + at(1)->text + upper(2) : first);
        }
        p_ += 2;
        const SqlToken* name = at();
        if (!name || name->kind != SqlTokenKind::Word)
            return failHere();
        if (!Schema::table(name->text.toUpper()))
            return notLibrary(kLibrary + QLatin1Char('.') + name->text.toUpper());
        ++p_;
        const bool as = take("AS");
        const SqlToken* alias = at();
        if (alias && alias->kind == SqlTokenKind::Word && !isReserved(alias->text.toUpper()))
            ++p_;
        else if (as)
            return failHere();
        return true;
    }

    bool orderItems() {
        do {
            if (!value())
                return false;
            if (!take("ASC"))
                take("DESC");
        } while (take(","));
        return true;
    }
};

}  // namespace

SqlCondition::SqlCondition(const QString& text) {
    check(text);
}

void SqlCondition::check(const QString& text) {
    where_ = text.trimmed();
    if (where_.isEmpty()) {
        error_ =
            QStringLiteral("Please enter a selection condition, for example %1.").arg(kExample);
        return;
    }

    // Every engine's reading: what one of them would take for a literal, a comment or a second
    // statement is refused, and so is any text two of them split differently.
    // The first token refused on any engine is named; where two engines refuse tokens at the
    // same place, the longer one ("[LAWNAM]" rather than "[").
    const Dialect dialects[] = {Dialect::PostgreSql, Dialect::Sqlite, Dialect::Db2ForI};
    std::vector<SqlToken> readings[3];
    const SqlToken* refused = nullptr;
    for (int d = 0; d < 3; ++d) {
        readings[d] = SqlLexer::tokenize(text, dialects[d]);
        for (const SqlToken& t : readings[d]) {
            const QString error = tokenError(t);
            if (error.isEmpty())
                continue;
            if (!refused || t.position < refused->position ||
                (t.position == refused->position && t.text.size() > refused->text.size())) {
                refused = &t;
                error_ = error;
            }
            break;
        }
    }
    if (refused)
        return;
    const std::vector<SqlToken>& tokens = readings[0];
    for (int d = 1; d < 3; ++d) {
        const std::vector<SqlToken>& other = readings[d];
        for (size_t i = 0; i < tokens.size(); ++i) {
            if (i < other.size() && other[i].kind == tokens[i].kind &&
                other[i].text == tokens[i].text)
                continue;
            // The longer reading names the place ("0x3E9" rather than "0").
            const QString& named = i < other.size() && other[i].text.size() > tokens[i].text.size()
                                       ? other[i].text
                                       : tokens[i].text;
            error_ = QStringLiteral(
                         "The condition may not contain %1 here: the database engines read it "
                         "differently.")
                         .arg(named.left(40));
            return;
        }
    }

    std::vector<SqlToken> solid;
    for (const SqlToken& t : tokens)
        if (t.isSolid())
            solid.push_back(t);
    int depth = 0;
    for (const SqlToken& t : solid) {
        if (t.isPunct("("))
            ++depth;
        else if (t.isPunct(")") && --depth < 0)
            break;
    }
    if (depth != 0) {
        error_ = unpairedError();
        return;
    }

    // The split at Order By outside parentheses.
    int orderAt = -1;
    depth = 0;
    for (size_t i = 0; i < solid.size(); ++i) {
        if (solid[i].isPunct("("))
            ++depth;
        else if (solid[i].isPunct(")"))
            --depth;
        else if (depth == 0 && solid[i].isWord("ORDER") && i + 1 < solid.size() &&
                 solid[i + 1].isWord("BY")) {
            if (orderAt >= 0) {
                error_ = QStringLiteral("The condition may have only one Order By.");
                return;
            }
            orderAt = int(i);
        }
    }
    const int end = int(solid.size());
    if (orderAt >= 0) {
        where_ = text.left(solid[orderAt].position).trimmed();
        orderBy_ = text.mid(solid[orderAt].position).trimmed();
        if (orderAt == 0) {
            error_ = QStringLiteral("Please enter a selection condition in front of Order By.");
            return;
        }
        if (orderAt + 2 >= end) {
            error_ = QStringLiteral("Order By must name the columns to sort by.");
            return;
        }
    }
    error_ = Grammar(solid, 0, orderAt >= 0 ? orderAt : end).condition();
    if (error_.isEmpty() && orderAt >= 0)
        error_ = Grammar(solid, orderAt, end).ordering();
}

}  // namespace zanto
