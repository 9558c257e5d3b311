/*
 * Decides whether a typed selection condition may be searched for, and splits it into a where part
 * and an Order By part. check tests length, emptiness and invalid characters, then has readAlike
 * tokenize the text in three dialects and keep the tokens they share. Parentheses are paired and
 * the Order By is found on those tokens, and Grammar, a recursive descent parser that builds no
 * tree, reads each part while bounding the length of its values. Each step relies on the ones
 * before it; an empty error_ means the condition passed.
 */
#include "SqlCondition.h"

#include <QLocale>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <limits>
#include <vector>

#include "data/Schema.h"
#include "data/SqlLexer.h"
#include "data/UnicodeText.h"

namespace zanto {

namespace {

const QString kExample = QStringLiteral("LAWNAM Like 'SMITH%'");
const QString kLibrary = QStringLiteral("LEXLIB");

// What a message quotes of a refused text, at most.
constexpr qsizetype kShownCharacters = 40;
constexpr int kLongestValue = SqlCondition::kLongestValue;

// What a message quotes of a text: at most its first kShownCharacters characters.
QString shortened(QStringView text) {
    if (text.size() <= kShownCharacters)
        return text.toString();
    // If character 40 is the first half of a surrogate pair, only 39 are kept. The dots come on
    // top, so a shortened text can have 43 characters.
    qsizetype cut = kShownCharacters;
    if (text[cut - 1].isHighSurrogate())
        --cut;  // never half of a pair
    return text.left(cut).toString() + QStringLiteral("...");
}

// The functions a condition may call, with the number of values each takes. Aggregates count
// the rows of a subquery and stand only among its selected columns.
struct Function {
    const char* name;
    // Both bounds are inclusive. Those of DECIMAL and DEC are not consulted, because call hands
    // these two to decimalCall before it counts values.
    int least;
    int most;
    bool aggregate;
};
// Marks an open upper bound. call also compares most with it to word its message as "2 or more"
// instead of a range.
constexpr int kAny = 1 << 20;
// A name missing here is refused by call, and functionList builds its message from the same table.
// A new function whose value can be longer than its first argument also needs a branch in
// resultLength, otherwise its length is counted too low.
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

// The comparison is exact, so the name must come in upper case, as Tokens::upper gives it.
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
        .arg(shortened(name), functionList());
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

// "’ (U+2019)", also for characters beyond the first plane; only the code for a character that
// does not print.
QString character(QStringView text, qsizetype at) {
    char32_t code = text[at].unicode();
    qsizetype length = 1;
    // A character beyond the first plane takes two UTF-16 units, and both must be quoted for it to
    // show. A lone half keeps length 1.
    if (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
        code = QChar::surrogateToUcs4(text[at], text[at + 1]);
        length = 2;
    }
    const QString hex = UnicodeText::codeAt(text, at);
    if (code < 0x20 || code == 0x7f || (code >= 0x80 && code < 0xa0))
        return hex;
    return text.mid(at, length).toString() + QStringLiteral(" (") + hex + QLatin1Char(')');
}

bool isControl(QChar c) {
    // Tab, line feed and carriage return pass as white space between tokens. U+2028 and U+2029 lie
    // outside the control ranges but separate lines and paragraphs, so they are named one by one.
    const char16_t u = c.unicode();
    return (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0x7f ||
           (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029;
}

// The part of a literal that shows its form: "E'", "$tag$", "U&'", "[".
QString opening(const SqlSpan& t, QStringView text) {
    // The search starts at index 1 to skip the first dollar sign, so $tag$abc$tag$ gives $tag$.
    // For the other forms the text is cut after its first quote character: U&'abc' gives U&'.
    // Without a quote character the whole text comes back.
    if (t.form == SqlForm::Dollar)
        return shortened(text.left(text.indexOf(u'$', 1) + 1));
    qsizetype quote = 0;
    while (quote < text.size() && !QStringView(u"'\"`[").contains(text[quote]))
        ++quote;
    return text.left(quote + 1).toString();
}

// What is wrong with a token on its own, as the message; empty when nothing is.
QString tokenError(const SqlSpan& t, QStringView text) {
    using K = SqlTokenKind;
    // This test comes first and covers each kind of token, texts in quotes included. The test for
    // characters from 0x80 on further down does not reach quoted texts, which may hold letters
    // beyond ASCII.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isControl(text[i]))
            return QStringLiteral("The condition may not contain the character %1.")
                .arg(character(text, i));
    if (t.kind == K::Punct && text == u";")
        return QStringLiteral(
            "The condition may not contain a semicolon (;) outside quotes: only one condition "
            "can be searched for.");
    if (t.kind == K::Comment || t.form == SqlForm::BlockComment || t.form == SqlForm::LineComment)
        return QStringLiteral("The condition may not contain comments (-- or /*).");
    // A plain quote left open must be caught here. The branches below also take unterminated
    // tokens and would let this one pass as a plain string.
    if (t.form == SqlForm::Plain && t.kind == K::Unterminated)
        return text.startsWith(u'\'')
                   ? QStringLiteral("The condition has a quote (') that is not closed.")
                   : QStringLiteral("The condition has a double quote (\") that is not closed.");
    if (t.kind == K::QuotedName ||
        (t.kind == K::Unterminated && (t.form == SqlForm::Bracket || t.form == SqlForm::Backtick)))
        return QStringLiteral(
                   "The condition may not contain the quoted name %1: write column names "
                   "without quotes.")
            .arg(shortened(text));
    if (t.kind == K::String || t.kind == K::Unterminated) {
        if (t.form != SqlForm::Plain)
            return QStringLiteral(
                       "The condition may not contain a literal written %1...: compare only "
                       "with texts in plain quotes ('...') and numbers.")
                .arg(opening(t, text));
        if (text.contains(u'\\'))
            return QStringLiteral(
                "The condition may not contain a backslash (\\) in a text: the database "
                "engines read it differently.");
        return {};
    }
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].unicode() >= 0x80)
            return QStringLiteral(
                       "The condition may not contain the character %1 outside a text in "
                       "quotes ('...').")
                .arg(character(text, i));
    if (t.kind == K::Marker)
        return QStringLiteral("The condition may not contain the parameter marker %1.")
            .arg(shortened(text));
    if (t.kind == K::Punct) {
        // Only these operators pass. One that a scanner returns as a single token, such as <=,
        // needs its own entry, and a new entry also needs a rule in Grammar, which otherwise
        // refuses it there.
        static const char16_t* const allowed[] = {u"=",  u"<>", u"!=", u"<", u">", u"<=",
                                                  u">=", u"+",  u"-",  u"*", u"/", u"||",
                                                  u"(",  u")",  u",",  u"."};
        bool known = false;
        for (const char16_t* a : allowed)
            known = known || text == QStringView(a);
        if (!known)
            return QStringLiteral("The condition may not contain %1.").arg(shortened(text));
    }
    return {};
}

// The solid tokens of a condition, over its text.
class Tokens {
public:
    Tokens(const QString& text, std::vector<SqlSpan> spans)
        : text_(text), spans_(std::move(spans)) {}

    int size() const { return static_cast<int>(spans_.size()); }
    const SqlSpan& operator[](int i) const { return spans_[static_cast<size_t>(i)]; }
    QStringView text(int i) const {
        const SqlSpan& t = (*this)[i];
        return QStringView(text_).mid(t.position, t.length);
    }
    // What a message quotes from token i on.
    QString shownFrom(int i) const {
        return shortened(QStringView(text_).mid((*this)[i].position));
    }
    QString shown(int i) const { return shortened(text(i)); }
    QString upper(int i) const { return text(i).toString().toUpper(); }
    // Only tokens of kind Word can match, in any case: order matches ORDER, while the text 'AND'
    // in quotes does not match AND.
    bool isWord(int i, const char* word) const {
        return (*this)[i].kind == SqlTokenKind::Word &&
               text(i).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isPunct(int i, const char* punct) const {
        return (*this)[i].kind == SqlTokenKind::Punct && text(i) == QLatin1String(punct);
    }

private:
    // A reference, not a copy: the condition's text must outlive this object, and the positions in
    // spans_ index into exactly this string.
    const QString& text_;
    std::vector<SqlSpan> spans_;
};

// The most characters a column's value takes as text.
int columnLength(const ColumnDef& c) {
    // The sign and the point are counted on top of the digits, so a Number of 6 digits gives 7 and
    // a Decimal of 8 digits gives 10.
    switch (c.kind) {
        case ColumnKind::Code:
        case ColumnKind::Text:
            return c.digits;
        case ColumnKind::UserId:
            return Schema::userIdLength(Dialect::PostgreSql);
        case ColumnKind::Number:
            return c.digits + 1;  // and a sign
        case ColumnKind::Decimal:
            return c.digits + 2;  // a sign and a point
        case ColumnKind::RecordNumber:
            return 11;
    }
    // A kind without a case counts as the longest permitted value, so joining even one more
    // character to it is refused.
    return kLongestValue;
}

int widestColumn(const TableDef& table) {
    int widest = 0;
    for (const ColumnDef& c : table.columns)
        widest = std::max(widest, columnLength(c));
    return widest;
}

int widestColumnOfAll() {
    // Worked out on the first call and kept for the life of the program, so a later change of the
    // schema's tables would not be seen.
    static const int widest = [] {
        int w = 0;
        for (const TableDef& t : Schema::tables())
            w = std::max(w, widestColumn(t));
        return w;
    }();
    return widest;
}

// The digits a number written in the condition has on an engine that keeps every one of them
// (PostgreSQL's numeric): those written, and as many again as its exponent moves the point.
int numberLength(QStringView number) {
    // For 12.5e3 the first loop counts the digits 1, 2 and 5, the second reads exponent 3, and 2
    // more give 8. The exponent's sign is passed over, so 1e-5 counts 1 + 5 + 2 = 8 as well.
    // Capping the exponent at each digit keeps something like 1e99999999999 from overflowing.
    qsizetype digits = 0;
    qsizetype i = 0;
    for (; i < number.size() && number[i] != u'e' && number[i] != u'E'; ++i)
        digits += number[i].isDigit() ? 1 : 0;
    qsizetype exponent = 0;
    for (++i; i < number.size(); ++i) {
        if (number[i].isDigit())
            exponent = std::min<qsizetype>(exponent * 10 + number[i].digitValue(), kLongestValue);
    }
    return static_cast<int>(std::min<qsizetype>(digits + exponent + 2, kLongestValue + 1));
}

// Lengths add up without passing what the limit needs to see.
int sum(int a, int b) {
    // Stops at kLongestValue + 1, which is already enough for fits to refuse the value. A long
    // chain of operands therefore cannot overflow the int.
    return std::min(a + b, kLongestValue + 1);
}

// ARYSEC, the clerks' rights, and its columns.
bool isRightsName(const QString& upper) {
    static const TableDef* rights = Schema::table(QStringLiteral("ARYSEC"));
    // This early return is right only while ARYSEC and its columns have names of at most six
    // characters. Without ARYSEC in the schema no name counts as a rights name.
    if (!rights || upper.size() > 6)
        return false;
    if (upper == QLatin1String(rights->name))
        return true;
    for (const ColumnDef& c : rights->columns)
        if (upper == QLatin1String(c.name))
            return true;
    return false;
}

// Checks the tokens against the grammar (see SqlCondition.h), and bounds the length of every
// value the condition builds or compares: each rule gives the most characters its value can
// take as text on any engine.
class Grammar {
public:
    Grammar(const Tokens& tokens, int begin, int end) : t_(tokens), p_(begin), end_(end) {
        // The aliases must be known before parsing starts, because the selected columns stand in
        // front of the From that names the table: in Select A.LAWNAM From LEXLIB.ATYDTA As A, the
        // first A is met before its definition.
        collectAliases(begin, end);
    }

    QString condition() {
        int length = 0;
        // A part passes only if its rule succeeds and has used up the tokens to end_. A leftover
        // token is reported by failHere, which records the message and returns false.
        if (!expression(&length) || (p_ < end_ && !failHere()))
            return error_;
        return {};
    }

    QString ordering() {
        // The caller must have placed begin on Order with By after it, as check does; the two
        // words are skipped here without a test.
        p_ += 2;  // Order By
        if (!orderItems() || (p_ < end_ && !failHere()))
            return error_;
        return {};
    }

private:
    const Tokens& t_;
    // The next token to read. It only moves forward, so a rule has to choose its branch by looking
    // ahead with word, punct or kindIs before it takes a token.
    int p_;
    const int end_;
    int depth_ = 0;    // parentheses open at the current token
    int nesting_ = 0;  // recursion, bounded
    // True while the selected columns of a subquery are read, the one place where an aggregate may
    // stand. Rules that change it save the outer value and put it back when they succeed; after a
    // failure parsing ends, so it no longer matters.
    bool inColumns_ = false;
    QSet<QString> aliases_;
    QString error_;

    static constexpr int kDeepest = 64;
    // A boolean's text ("false"), a date's ("2024-05-12"), a whole number's.
    static constexpr int kBooleanLength = 5;
    static constexpr int kDateLength = 10;
    static constexpr int kWholeNumberLength = 20;
    // PostgreSQL's numeric quotients and averages carry up to 20 decimals more.
    static constexpr int kQuotientDecimals = 20;

    struct Nest {
        explicit Nest(Grammar* g) : g_(g) { ++g_->nesting_; }
        ~Nest() { --g_->nesting_; }
        // notTerm and factor each hold a Nest while they run, so a parenthesis around an
        // expression adds 2, and 64 of them stay below the limit of 192. A run of Not or of signs
        // opens no parenthesis, so this count alone bounds its recursion.
        bool tooDeep() const { return g_->nesting_ > kDeepest * 3; }
        Grammar* g_;
    };

    // The names subqueries give their tables ("From LEXLIB.ATYDTA As A"), wherever they stand.
    void collectAliases(int begin, int end) {
        // Tokens i to i + 3 are From, LEXLIB, the separator and the table, which puts the alias at
        // i + 4, or at i + 5 after As. Separator and table are not tested here; the table rule
        // does that when parsing reaches them.
        for (int i = begin; i + 3 < end; ++i) {
            if (!t_.isWord(i, "FROM") || !t_.isWord(i + 1, "LEXLIB"))
                continue;
            int a = i + 4;
            if (a < end && t_.isWord(a, "AS"))
                ++a;
            if (a < end && t_[a].kind == SqlTokenKind::Word && !isReserved(t_.upper(a)))
                aliases_.insert(t_.upper(a));
        }
    }

    // Looks k tokens past the current one. Beyond end_ the tests built on it are false, so the
    // rules need no bounds check, and the condition's Grammar never reads into the Order By part.
    bool has(int k = 0) const { return p_ + k < end_; }
    bool word(const char* w, int k = 0) const { return has(k) && t_.isWord(p_ + k, w); }
    bool punct(const char* s, int k = 0) const { return has(k) && t_.isPunct(p_ + k, s); }
    bool kindIs(SqlTokenKind kind, int k = 0) const { return has(k) && t_[p_ + k].kind == kind; }
    QString upper(int k = 0) const { return has(k) ? t_.upper(p_ + k) : QString(); }

    bool take(const char* wordOrPunct) {
        // Compares the whole token and moves on only when it matches; otherwise p_ stays, so the
        // next alternative can be tried.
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
        // The 64th open parenthesis still passes and the 65th is refused.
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
        // The first message stands, since it names the place where parsing stopped. The constant
        // false lets a rule return fail(...) directly.
        if (error_.isEmpty())
            error_ = message;
        return false;
    }

    // A value that starts at token `from` and can take `length` characters: no engine is asked
    // to build or compare one longer than kLongestValue, so that no single comparison, Like or
    // function call runs long or takes much memory (the engines' time limits are looked at
    // between such steps, not inside one).
    bool fits(int length, int from) {
        if (length <= kLongestValue)
            return true;
        return fail(
            QStringLiteral("The condition may not build or compare a text or number "
                           "longer than %1 characters, as it does at %2")
                .arg(QLocale(QLocale::English).toString(kLongestValue), t_.shownFrom(from)));
    }

    // The message for the token that does not fit here.
    bool failHere() {
        if (!has()) {
            // Names the last token read: for a condition ending in LAWNAM = the message says that
            // something must follow =.
            return fail(QStringLiteral("The condition is not complete: something must follow %1.")
                            .arg(p_ > 0 ? t_.shown(p_ - 1) : QString()));
        }
        if (t_[p_].kind == SqlTokenKind::Word) {
            const QString w = upper();
            if (statementWords().contains(w))
                return fail(statementWordError(w));
            // Inside parentheses a query word can belong to a subquery, so only at depth 0 does
            // the message say that it is out of place in a condition. Deeper down the general
            // message follows.
            if (queryWords().contains(w) && depth_ == 0)
                return fail(QStringLiteral("The condition may not contain %1 outside "
                                           "parentheses: enter only a selection condition, for "
                                           "example %2.")
                                .arg(w, kExample));
            return fail(QStringLiteral("The condition may not contain %1 here.").arg(shortened(w)));
        }
        return fail(QStringLiteral("The condition may not contain %1 here.").arg(t_.shown(p_)));
    }

    bool notRights(const QString& name) {
        return fail(QStringLiteral("The condition may not contain %1: the clerks' rights "
                                   "(ARYSEC) are not for searching attorneys.")
                        .arg(name));
    }

    bool notLibrary(const QString& name) {
        return fail(QStringLiteral("The condition may read only the tables of library %1, not %2.")
                        .arg(kLibrary, shortened(name)));
    }

    // ---- conditions and values ----

    bool expression(int* length) {
        // expression, andTerm, notTerm, predicate, value, term and factor call one another from
        // the loosest binding to the tightest, so A = 1 Or B = 2 And C = 3 groups the And first.
        // Conditions and plain values share these rules: a value alone passes up with its own
        // length, and an Or, And, Not or comparison replaces that with the length of a boolean.
        if (!andTerm(length))
            return false;
        while (take("OR")) {
            if (!andTerm(length))
                return false;
            *length = kBooleanLength;
        }
        return true;
    }

    bool andTerm(int* length) {
        if (!notTerm(length))
            return false;
        while (take("AND")) {
            if (!notTerm(length))
                return false;
            *length = kBooleanLength;
        }
        return true;
    }

    bool notTerm(int* length) {
        const Nest nest(this);
        if (nest.tooDeep())
            return fail(QStringLiteral("The condition is too deeply nested."));
        if (!take("NOT"))
            return predicate(length);
        if (!notTerm(length))
            return false;
        *length = kBooleanLength;
        return true;
    }

    bool predicate(int* length) {
        if (!value(length))
            return false;
        // The length is set to a boolean's before any comparison is looked for, so the returns
        // below need not set it. bare keeps the value's own length for the end of the method,
        // where no comparison followed. Function arguments depend on that path, as they are read
        // through expression too.
        const int bare = *length;
        *length = kBooleanLength;
        int other = 0;
        // The order of this list does not matter, because take compares whole tokens and < never
        // matches <=. Only one comparison is read: in A = B = C the second = is left over and
        // refused.
        static const char* const compare[] = {"=", "<>", "!=", "<", ">", "<=", ">="};
        for (const char* op : compare)
            if (take(op))
                return value(&other);
        const bool negated = take("NOT");
        if (take("LIKE")) {
            if (!value(&other))
                return false;
            return !take("ESCAPE") || value(&other);
        }
        if (take("IN")) {
            if (!open())
                return false;
            // The word after the parenthesis chooses between a subquery and a list. A list needs
            // at least one value: for In () the rule factor meets the closing parenthesis and
            // refuses it.
            if (word("SELECT")) {
                if (!subquery(&other))
                    return false;
            } else {
                if (!value(&other))
                    return false;
                while (take(","))
                    if (!value(&other))
                        return false;
            }
            return close();
        }
        // The bounds are read with value, not expression, so the And between them is left for
        // expect instead of being taken as a logical And.
        if (take("BETWEEN"))
            return value(&other) && expect("AND") && value(&other);
        // A Not after a value must lead to Like, In or Between, which have returned by now. LAWNAM
        // Not = 'X' ends here, with = named in the message.
        if (negated)
            return failHere();
        if (take("IS")) {
            take("NOT");
            return expect("NULL");
        }
        *length = bare;
        return true;
    }

    bool value(int* length) {
        const int from = p_;
        if (!term(length))
            return false;
        for (;;) {
            // The operator has to be noted before take moves past it. Joining adds the lengths, so
            // 'AB' || 'CDE' counts 5. For + and - the longer operand gets one digit more for a
            // carry: 999 + 1 counts 5 and 3, which gives 6.
            const bool joins = punct("||") || word("CONCAT");
            if (!(take("+") || take("-") || take("||") || take("CONCAT")))
                return true;
            int next = 0;
            if (!term(&next))
                return false;
            *length = joins ? sum(*length, next) : sum(std::max(*length, next), 1);
            if (!fits(*length, from))
                return false;
        }
    }

    bool term(int* length) {
        const int from = p_;
        if (!factor(length))
            return false;
        for (;;) {
            // Noted before take moves on, as in value. 12 * 345 counts 4 + 5 = 9, and 12 / 345
            // counts 29 with the extra decimals. The limit is tested after each operator, so a
            // long chain stops at the first step that passes it.
            const bool divides = punct("/");
            if (!(take("*") || take("/")))
                return true;
            int next = 0;
            if (!factor(&next))
                return false;
            // A product has the digits of both; a quotient up to kQuotientDecimals more.
            *length = sum(sum(*length, next), divides ? kQuotientDecimals : 0);
            if (!fits(*length, from))
                return false;
        }
    }

    bool factor(int* length) {
        const Nest nest(this);
        if (nest.tooDeep())
            return fail(QStringLiteral("The condition is too deeply nested."));
        const int from = p_;
        // The sign is read by recursion, so several may follow each other, each adding one
        // character. factor has to run before fits, which uses the length it fills in.
        if (take("+") || take("-"))
            return factor(length) && fits(*length = sum(*length, 1), from);
        if (!has())
            return failHere();
        if (kindIs(SqlTokenKind::Number)) {
            *length = numberLength(t_.text(p_));
            ++p_;
            return fits(*length, from);
        }
        // The two enclosing quotes are not counted. A doubled quote inside counts as two, so
        // 'O''Neil' gives 9 - 2 = 7 for a text of 6 characters: the bound may be too high but not
        // too low. This needs plain literals, the only ones readAlike lets through.
        if (kindIs(SqlTokenKind::String)) {
            *length = std::min(t_[p_].length - 2, kLongestValue + 1);
            ++p_;
            return fits(*length, from);
        }
        if (word("NULL") || word("CURRENT_DATE")) {
            *length = word("NULL") ? 0 : kDateLength;
            ++p_;
            return true;
        }
        if (punct("(")) {
            if (!open())
                return false;
            if (word("SELECT") ? !subquery(length) : !expression(length))
                return false;
            return close();
        }
        if (!kindIs(SqlTokenKind::Word))
            return failHere();
        const QString name = upper();
        // Reserved words stop here, so none can pass as a column. For other names the next token
        // decides: ( makes it a function, . makes it a table or alias in front of a column, and
        // anything else leaves it a column standing alone.
        if (isReserved(name))
            return failHere();
        if (punct("(", 1))
            return call(name, length);
        if (punct(".", 1))
            return qualifiedColumn(name, length);
        // Stands before the lookup in the schema, so a rights column is refused with its own
        // message even if Schema::column knows the name.
        if (isRightsName(name))
            return notRights(name);
        const ColumnDef* column = Schema::column(name);
        if (!column)
            return fail(QStringLiteral("The condition may not contain %1: only the columns of "
                                       "the %2 tables can be named.")
                            .arg(shortened(name), kLibrary));
        *length = columnLength(*column);
        ++p_;
        return true;
    }

    // A whole number written as such (Decimal's precision and scale), -1 when the token is
    // none.
    int wholeNumber() const {
        if (!kindIs(SqlTokenKind::Number))
            return -1;
        const QStringView digits = t_.text(p_);
        // At most 9 digits are read, so n ends at 999999999 and cannot overflow. Forms such as
        // 15.0 or 1e2 give -1 because of the point and the letter. The token is not taken; the
        // caller moves on once it has accepted the number.
        if (digits.size() > 9)
            return -1;
        int n = 0;
        for (QChar c : digits) {
            if (!c.isDigit())
                return -1;
            n = n * 10 + c.digitValue();
        }
        return n;
    }

    // DECIMAL(value[, precision[, scale]]) and DEC(...): precision and scale as DB2 for i takes
    // them, written as whole numbers, so that every engine builds the same bounded value.
    bool decimalCall(const QString& name, int* length) {
        ++p_;
        if (!open())
            return false;
        int value = 0;
        if (!expression(&value))
            return false;
        // The precision and scale used when none are written, which give a length of 17. Only the
        // precision sets the length, so Decimal(X, 9, 2) counts 11 however long X is.
        int precision = 15;
        int scale = 0;
        const auto badArgument = [&]() {
            return fail(QStringLiteral("The function %1 takes a precision of 1 to 63 and a "
                                       "scale of 0 to the precision, each written as a whole "
                                       "number, not %2.")
                            .arg(name, has() ? t_.shown(p_) : QStringLiteral("nothing")));
        };
        if (take(",")) {
            precision = wholeNumber();
            // The -1 from wholeNumber falls below the range, so a missing or unsuitable argument
            // is refused by the same test. p_ moves on only afterwards, because badArgument quotes
            // the token it stands on.
            if (precision < 1 || precision > 63)
                return badArgument();
            ++p_;
            if (take(",")) {
                scale = wholeNumber();
                if (scale < 0 || scale > precision)
                    return badArgument();
                ++p_;
            }
        }
        if (punct(","))
            return fail(QStringLiteral("The function %1 takes 1 to 3 values.").arg(name));
        *length = precision + 2;  // a sign and a point
        return close();
    }

    bool call(const QString& name, int* length) {
        const Function* f = function(name);
        if (!f)
            return fail(functionError(name));
        if (f->aggregate && !inColumns_)
            return fail(QStringLiteral("The condition may use %1 only among the columns of a "
                                       "subquery.")
                            .arg(name));
        // Leaves before the general path because precision and scale must be plain whole numbers
        // there, where other functions take expressions.
        if (name == QLatin1String("DECIMAL") || name == QLatin1String("DEC"))
            return decimalCall(name, length);
        const int from = p_;
        ++p_;
        if (!open())
            return false;
        int values = 0;
        int first = 0;  // the first value's length
        int longest = 0;
        int total = 0;
        if (f->aggregate) {
            const bool columns = inColumns_;
            inColumns_ = false;  // no aggregate inside an aggregate
            // Only Count takes a star. Sum(*) goes on to expression, where factor refuses the
            // star.
            if (name == QLatin1String("COUNT") && take("*")) {
                values = 1;
            } else {
                take("DISTINCT");
                if (!expression(&first))
                    return false;
                values = 1;
            }
            // Put back so that the next selected column may be an aggregate again, as in Select
            // Min(LAWNAM), Max(LAWNAM).
            inColumns_ = columns;
        } else if (!punct(")")) {
            // All three measures are gathered because resultLength needs a different one for each
            // function. Arguments of 3, 10 and 5 characters give first 3, longest 10 and total 18,
            // and Coalesce then uses the 10. An empty list skips the loop and fails the count
            // below with 0 values.
            do {
                int next = 0;
                if (!expression(&next))
                    return false;
                if (values++ == 0)
                    first = next;
                longest = std::max(longest, next);
                total = sum(total, next);
            } while (take(","));
        }
        // Tested before the length and the closing parenthesis, so Substr(LAWNAM) is told that 2
        // to 3 values are needed, not 1.
        if (values < f->least || values > f->most) {
            const QString takes = f->most == kAny ? QStringLiteral("%1 or more").arg(f->least)
                                  : f->most > f->least
                                      ? QStringLiteral("%1 to %2").arg(f->least).arg(f->most)
                                      : QString::number(f->least);
            return fail(QStringLiteral("The function %1 takes %2 values, not %3.")
                            .arg(name, takes)
                            .arg(values));
        }
        *length = resultLength(name, first, longest, total);
        return fits(*length, from) && close();
    }

    // The most characters a call's value takes, from its values' lengths.
    static int resultLength(const QString& name, int first, int longest, int total) {
        // Each branch is an upper bound taken from lengths alone, never from the values written:
        // Substr keeps the full length of its first argument whatever its numbers say, and a Sum
        // over a value of 11 characters counts 31.
        if (name == QLatin1String("CONCAT"))
            return total;
        if (name == QLatin1String("IFNULL") || name == QLatin1String("COALESCE"))
            return longest;
        if (name == QLatin1String("CHAR"))
            return sum(first, 2);
        if (name == QLatin1String("DIGITS"))
            return 63;  // DB2 for i's most digits
        if (name == QLatin1String("LENGTH") || name == QLatin1String("YEAR") ||
            name == QLatin1String("MONTH") || name == QLatin1String("DAY") ||
            name == QLatin1String("COUNT"))
            return kWholeNumberLength;
        if (name == QLatin1String("SUM") || name == QLatin1String("AVG"))
            return sum(first, kQuotientDecimals);
        // trimming, cases, parts of a text, Min and Max: no longer than their first value
        return first;
    }

    bool isTableOrAlias(const QString& upper) const {
        return Schema::table(upper) || aliases_.contains(upper);
    }

    bool qualifiedColumn(const QString& qualifier, int* length) {
        if (isRightsName(qualifier))
            return notRights(qualifier);
        if (!isTableOrAlias(qualifier)) {
            // p_ stands on the qualifier, so the point is at 1, the name at 2 and a parenthesis at
            // 3 would make it a qualified function call. That case gets the message listing the
            // functions instead of one about tables.
            if (punct("(", 3))
                return fail(functionError(qualifier + QLatin1Char('.') + upper(2)));
            if (qualifier == kLibrary)
                return fail(QStringLiteral("The condition may not contain %1 before a column: "
                                           "name the column with its table or alone.")
                                .arg(qualifier));
            return fail(QStringLiteral("The condition may not contain %1: only a table of "
                                       "library %2, or the name a subquery gives it after "
                                       "From, can stand before a column.")
                            .arg(shortened(qualifier), kLibrary));
        }
        p_ += 2;
        if (!kindIs(SqlTokenKind::Word))
            return failHere();
        const QString name = upper();
        if (isRightsName(name))
            return notRights(name);
        const ColumnDef* column = Schema::column(name);
        if (!column) {
            if (punct("(", 1))
                return fail(functionError(qualifier + QLatin1Char('.') + name));
            return fail(QStringLiteral("The condition may not contain %1: only the columns of "
                                       "the %2 tables can be named.")
                            .arg(shortened(qualifier + QLatin1Char('.') + name), kLibrary));
        }
        *length = columnLength(*column);
        ++p_;
        return true;
    }

    // ---- subqueries ----

    // *length: the longest of the values it selects.
    bool subquery(int* length) {
        // The caller has opened the parenthesis and closes it afterwards; p_ must stand on Select.
        ++p_;  // Select
        take("DISTINCT");
        *length = 0;
        // The table behind a lone star is known only after From, so the star is remembered here
        // and its width is set once table has found the definition.
        bool star = false;
        if (take("*")) {
            star = true;
        } else {
            const bool columns = inColumns_;
            inColumns_ = true;
            do {
                // A qualified star such as A.* stands before the From that says what A is, so the
                // widest column of all tables serves as its bound.
                if (kindIs(SqlTokenKind::Word) && punct(".", 1) && punct("*", 2)) {
                    if (isRightsName(upper()))
                        return notRights(upper());
                    if (!isTableOrAlias(upper()))
                        return notLibrary(upper());
                    p_ += 3;
                    *length = std::max(*length, widestColumnOfAll());
                } else {
                    int item = 0;
                    if (!expression(&item))
                        return false;
                    *length = std::max(*length, item);
                }
            } while (take(","));
            inColumns_ = columns;
        }
        const TableDef* from = nullptr;
        if (!expect("FROM") || !table(&from))
            return false;
        if (star)
            *length = widestColumn(*from);
        // Where and Order By are not selected columns, so aggregates are off there even when this
        // subquery itself stands among the columns of another. The outer setting comes back at the
        // end.
        const bool columns = inColumns_;
        inColumns_ = false;
        int ignored = 0;
        if (take("WHERE") && !expression(&ignored))
            return false;
        // This is the last clause with a rule. A second table, Group By or Union is left standing,
        // and the caller's close refuses it.
        if (word("ORDER") && word("BY", 1)) {
            p_ += 2;
            if (!orderItems())
                return false;
        }
        inColumns_ = columns;
        return true;
    }

    bool table(const TableDef** def) {
        if (!kindIs(SqlTokenKind::Word))
            return failHere();
        const QString first = upper();
        // Both LEXLIB.ATYDTA and LEXLIB/ATYDTA are taken; the slash is the system naming of DB2
        // for i.
        const bool qualified = punct(".", 1) || punct("/", 1);
        if (first != kLibrary || !qualified) {
            if (isReserved(first))
                return failHere();
            return notLibrary(qualified && has(2) ? first + t_.text(p_ + 1).toString() + upper(2)
                                                  : first);
        }
        p_ += 2;
        if (!kindIs(SqlTokenKind::Word))
            return failHere();
        if (isRightsName(upper()))
            return notRights(upper());
        *def = Schema::table(upper());
        if (!*def)
            return notLibrary(kLibrary + QLatin1Char('.') + upper());
        ++p_;
        // After As a name must follow. Without As the next word is an alias only if it is not
        // reserved, which keeps Where and Order from being swallowed as one.
        const bool as = take("AS");
        if (kindIs(SqlTokenKind::Word) && !isReserved(upper()))
            ++p_;
        else if (as)
            return failHere();
        return true;
    }

    bool orderItems() {
        do {
            int ignored = 0;
            // Sort items are values, not whole expressions, so a comparison, And or Or after one
            // is left over and refused. Asc and Desc may both be missing.
            if (!value(&ignored))
                return false;
            if (!take("ASC"))
                take("DESC");
        } while (take(","));
        return true;
    }
};

// Reads the text as every engine reads it, all three at once, token by token: the first token
// that one of them would take for a literal, a comment, a second statement or anything else the
// condition may not hold is refused (where two engines refuse tokens at the same place, the
// longer one: "[LAWNAM]" rather than "["), and so is a text that two of them split differently.
// Only the one reading they share is kept, without copies of the tokens' texts.
QString readAlike(const QString& text, std::vector<SqlSpan>* solid) {
    const Dialect dialects[] = {Dialect::PostgreSql, Dialect::Sqlite, Dialect::Db2ForI};
    SqlScanner readings[] = {{text, dialects[0]}, {text, dialects[1]}, {text, dialects[2]}};
    bool reading[] = {true, true, true};
    int refusedAt = std::numeric_limits<int>::max();
    int refusedLength = 0;
    QString refusal;
    QString differs;
    const QStringView view(text);
    for (;;) {
        SqlSpan span[3];
        bool got[3];
        bool any = false;
        for (int d = 0; d < 3; ++d) {
            // Each round takes one token from each reading that is still running. A reading that
            // has ended or been stopped is not asked again.
            got[d] = reading[d] && readings[d].next(&span[d]);
            reading[d] = got[d];
            any = any || got[d];
        }
        if (!any)
            break;
        for (int d = 0; d < 3; ++d) {
            if (!got[d])
                continue;
            if (span[d].position > refusedAt) {
                // Nothing this reading refuses from here on comes first.
                reading[d] = false;
                continue;
            }
            const QString error = tokenError(span[d], view.mid(span[d].position, span[d].length));
            if (error.isEmpty())
                continue;
            // Positions beyond refusedAt were passed over above, so the second test compares
            // refusals at the same place and the longer token wins.
            if (span[d].position < refusedAt || span[d].length > refusedLength) {
                refusedAt = span[d].position;
                refusedLength = span[d].length;
                refusal = error;
            }
            reading[d] = false;
        }
        // Once a refusal or a difference is known, no more tokens are compared or kept. The loop
        // still goes on, so a reading that lags behind can report a refusal at an earlier place.
        if (!differs.isEmpty() || !refusal.isEmpty())
            continue;
        const auto same = [&](int d) {
            return got[d] == got[0] && span[d].kind == span[0].kind &&
                   span[d].position == span[0].position && span[d].length == span[0].length;
        };
        if (same(1) && same(2)) {
            // White space is compared like the rest but not kept, so the grammar sees solid tokens
            // only.
            if (span[0].isSolid())
                solid->push_back(span[0]);
            continue;
        }
        // The longer reading names the place ("0x3E9" rather than "0").
        int named = 0;
        for (int d = 1; d < 3; ++d)
            if (got[d] && (!got[named] || span[d].length > span[named].length))
                named = d;
        differs = QStringLiteral(
                      "The condition may not contain %1 here: the database engines read it "
                      "differently.")
                      .arg(shortened(view.mid(span[named].position, span[named].length)));
    }
    // A refusal goes before a difference because it says what is wrong with a token, while a
    // difference only says that the engines disagree. solid is complete only when the returned
    // text is empty.
    return !refusal.isEmpty() ? refusal : differs;
}

}  // namespace

SqlCondition::SqlCondition(const QString& text) {
    check(text);
}

void SqlCondition::check(const QString& text) {
    // Stands first so that the length of the text bounds the work of all later steps.
    if (text.size() > kLongestCondition) {
        error_ = QStringLiteral(
                     "The condition is too long: it may have at most %1 characters, and this one "
                     "has %2.")
                     .arg(QLocale(QLocale::English).toString(kLongestCondition),
                          QLocale(QLocale::English).toString(text.size()));
        return;
    }
    // where_ is filled before the remaining checks and keeps its text when one of them fails, as
    // orderBy_ may too. Both can be relied on only while error_ is empty.
    where_ = text.trimmed();
    if (where_.isEmpty()) {
        error_ =
            QStringLiteral("Please enter a selection condition, for example %1.").arg(kExample);
        return;
    }
    if (const qsizetype bad = UnicodeText::firstInvalid(text); bad >= 0) {
        error_ = QStringLiteral(
                     "The condition holds %1, which is not a character: type the condition "
                     "instead of pasting it.")
                     .arg(UnicodeText::codeAt(text, bad));
        return;
    }

    std::vector<SqlSpan> spans;
    // Reads text, not the trimmed where_, because the positions of the spans are used on text
    // further down.
    error_ = readAlike(text, &spans);
    if (!error_.isEmpty())
        return;
    const Tokens solid(text, std::move(spans));
    const int end = solid.size();

    int depth = 0;
    // Stops at the first closing parenthesis without a partner, leaving -1. A text such as A) (B
    // is refused that way although it holds one of each.
    for (int i = 0; i < end; ++i) {
        if (solid.isPunct(i, "("))
            ++depth;
        else if (solid.isPunct(i, ")") && --depth < 0)
            break;
    }
    if (depth != 0) {
        error_ = unpairedError();
        return;
    }

    // The split at Order By outside parentheses.
    int orderAt = -1;
    depth = 0;
    for (int i = 0; i < end; ++i) {
        // Depth is followed again so that an Order By inside a subquery stays with the condition;
        // only one at depth 0 splits the text. In LAWNAM = 'X' Order By LAWNAM that is token 3.
        if (solid.isPunct(i, "("))
            ++depth;
        else if (solid.isPunct(i, ")"))
            --depth;
        else if (depth == 0 && solid.isWord(i, "ORDER") && i + 1 < end &&
                 solid.isWord(i + 1, "BY")) {
            if (orderAt >= 0) {
                error_ = QStringLiteral("The condition may have only one Order By.");
                return;
            }
            orderAt = i;
        }
    }
    if (orderAt >= 0) {
        // Both parts are cut from the text as typed, at the position of Order, so orderBy_ still
        // begins with the words Order By.
        where_ = text.left(solid[orderAt].position).trimmed();
        orderBy_ = text.mid(solid[orderAt].position).trimmed();
        if (orderAt == 0) {
            error_ = QStringLiteral("Please enter a selection condition in front of Order By.");
            return;
        }
        // In LAWNAM = 'X' Order By there are 5 tokens and orderAt is 3, so 3 + 2 reaches the end
        // and no sort column is left.
        if (orderAt + 2 >= end) {
            error_ = QStringLiteral("Order By must name the columns to sort by.");
            return;
        }
    }
    // Each part gets its own Grammar with its own aliases, so a name given inside a subquery of
    // the condition is unknown in the Order By. The second part is read only if the first passed,
    // which keeps the first error.
    error_ = Grammar(solid, 0, orderAt >= 0 ? orderAt : end).condition();
    if (error_.isEmpty() && orderAt >= 0)
        error_ = Grammar(solid, orderAt, end).ordering();
}

}  // namespace zanto
