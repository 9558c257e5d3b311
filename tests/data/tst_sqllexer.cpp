// The lexer every check of a statement's shape relies on: each engine's literal, name and comment
// forms and where their tokens end, whether a text holds a second statement on each engine, and
// generated texts whose statements are counted against SQLite's own reading of them.

#include <sqlite3.h>

#include <QRandomGenerator>
#include <QTest>
#include <iterator>

#include "data/SqlLexer.h"
#include "data/SqlTranslator.h"

using namespace zanto;

// Runs tables of SQL texts through the lexer and the translator for PostgreSQL, SQLite and DB2 for
// i, then sets the lexer against SQLite itself on generated texts. A token table goes through one
// shared checker, which turns the tokens into short strings, so a failed row shows what was read.
// The separator and translator tables reuse texts whose meaning changes with the engine, such as a
// quote after a backslash. The generated texts need no expected values: the sqlite3 library
// supplies the answers. The metatype declaration lets a Dialect be stored as a test data column.
Q_DECLARE_METATYPE(zanto::Dialect)

namespace {

// These words are the first half of the expected strings in the token tables, so changing one
// means changing the rows that use it. A quoted name prints as "name", while a bare one prints as
// "word".
const char* kindName(SqlTokenKind kind) {
    switch (kind) {
        case SqlTokenKind::Blank:
            return "blank";
        case SqlTokenKind::Word:
            return "word";
        case SqlTokenKind::Number:
            return "number";
        case SqlTokenKind::String:
            return "string";
        case SqlTokenKind::QuotedName:
            return "name";
        case SqlTokenKind::Marker:
            return "marker";
        case SqlTokenKind::Punct:
            return "punct";
        case SqlTokenKind::Comment:
            return "comment";
        case SqlTokenKind::Unterminated:
            return "unterminated";
    }
    // Reached only by a value that has no case above; the "?" then shows up in the compared
    // strings.
    return "?";
}

// The slash is part of the result, so a token without a form prints as "word x" and not as "word/
// x".
const char* formName(SqlForm form) {
    switch (form) {
        case SqlForm::None:
            return "";
        case SqlForm::Plain:
            return "/plain";
        case SqlForm::Escape:
            return "/escape";
        case SqlForm::Unicode:
            return "/unicode";
        case SqlForm::Bits:
            return "/bits";
        case SqlForm::Hex:
            return "/hex";
        case SqlForm::National:
            return "/national";
        case SqlForm::Graphic:
            return "/graphic";
        case SqlForm::Dollar:
            return "/dollar";
        case SqlForm::Bracket:
            return "/bracket";
        case SqlForm::Backtick:
            return "/backtick";
        case SqlForm::LineComment:
            return "/line";
        case SqlForm::BlockComment:
            return "/block";
    }
    return "/?";
}

// The tokens other than blanks, each as "kind/form text".
QStringList described(const QString& text, Dialect dialect) {
    QStringList out;
    // Blanks between tokens are dropped, which keeps the rows short, but blanks inside a token
    // stay: a literal continued over a line break is a single entry with the break in it. Lost or
    // misplaced blanks are caught by generatedTexts, which joins every token again.
    for (const SqlToken& t : SqlLexer::tokenize(text, dialect))
        if (t.kind != SqlTokenKind::Blank)
            out << QString::fromLatin1(kindName(t.kind)) + QString::fromLatin1(formName(t.form)) +
                       QLatin1Char(' ') + t.text;
    return out;
}

// The column names must match the QFETCH names in checkTokens, because QTest finds the data by
// name at run time. Call it before the first newRow of a table.
void tokenColumns() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("tokens");
}

// A failed QCOMPARE returns from this helper only, not from the test slot that called it, so the
// call should stay the last statement of the slot.
void checkTokens(Dialect dialect) {
    QFETCH(QString, text);
    QFETCH(QStringList, tokens);
    QCOMPARE(described(text, dialect), tokens);
}

// SQLite's own answer to "is the ';' at `at` a statement separator": the text up to it is a
// complete statement, and the same text with a letter in its place is not (inside a literal or a
// comment both answers are the same).
bool sqliteSeparatesAt(const QByteArray& text, int at) {
    // The second call is what tells a separator from a character inside a comment. For "a;--;" at
    // 4, "a;--;" is complete, but so is "a;--x", since the first ';' already ended the statement,
    // and the answer is false. For "a;" at 1, "a;" is complete and "ax" is not, so the answer is
    // true. In an open literal such as "'a;" neither text is complete.
    const QByteArray before = text.left(at);
    return sqlite3_complete((before + ';').constData()) &&
           !sqlite3_complete((before + 'x').constData());
}

// True when SQLite finds no statement in the text (blanks and comments only).
bool sqliteFindsNothing(const QByteArray& text, sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr);
    sqlite3_finalize(stmt);
    // A null statement alone is not enough: a syntax error leaves it null too, but with an error
    // code. Text that SQLite refuses therefore still counts as a statement, and only blank or
    // comment text gives SQLITE_OK with no statement. Finalizing a null statement does nothing.
    return rc == SQLITE_OK && !stmt;
}

}  // namespace

// QTest runs a slot once for each row that the slot of the same name ending in _data has added;
// generatedTexts has no such partner and runs once.
class SqlLexerTest : public QObject {
    Q_OBJECT

private slots:
    void postgresTokens_data() {
        tokenColumns();
        // The C++ escape hides one backslash: the lexer sees E'a\'b' x. The quote after the
        // backslash is content, and the one after b closes the literal.
        QTest::newRow("backslash escapes a quote in E''")
            << "E'a\\'b' x" << QStringList{"string/escape E'a\\'b'", "word x"};
        QTest::newRow("E'' in lower case, a doubled quote inside")
            << "e'a''b'" << QStringList{"string/escape e'a''b'"};
        // The final quote belongs to the backslash, so nothing closes the literal. An unterminated
        // token takes the rest of the text and keeps the form of what opened it.
        QTest::newRow("E'' whose last quote is escaped is not closed")
            << "E'abc\\'" << QStringList{"unterminated/escape E'abc\\'"};
        QTest::newRow("a backslash is no escape in a plain literal")
            << "'a\\' x" << QStringList{"string/plain 'a\\'", "word x"};
        QTest::newRow("U&'' and U&\"\"")
            << "U&'d\\0061t' U&\"a\"\"b\""
            << QStringList{"string/unicode U&'d\\0061t'", "name/unicode U&\"a\"\"b\""};
        // No doubled-quote rule applies here: the quote after 101 closes the first string, and the
        // X right behind it opens the next without a blank between them.
        QTest::newRow("bit and hex strings end at the first quote")
            << "B'101'X'1F'" << QStringList{"string/bits B'101'", "string/hex X'1F'"};
        QTest::newRow("national string") << "N'x'" << QStringList{"string/national N'x'"};
        QTest::newRow("$$ with a quote inside")
            << "$$a'b$$ c" << QStringList{"string/dollar $$a'b$$", "word c"};
        // Only the same tag closes the literal. The inner $$ has an empty tag, so it is content,
        // as is the ';' after it.
        QTest::newRow("a tag's text holds $$")
            << "$tag$ $$ ; $tag$" << QStringList{"string/dollar $tag$ $$ ; $tag$"};
        QTest::newRow("another tag inside ends nothing")
            << "$a$x$b$y$a$" << QStringList{"string/dollar $a$x$b$y$a$"};
        QTest::newRow("tags differ in case")
            << "$A$ $a$" << QStringList{"unterminated/dollar $A$ $a$"};
        // A $ within a word continues the word, so $$ opens a literal only where a new token
        // starts. At such a place, a $ followed by a digit is a parameter marker.
        QTest::newRow("$ inside a name starts no literal")
            << "a$$b $1" << QStringList{"word a$$b", "marker $1"};
        // With neither a digit nor a second $ to complete a tag, the $ is a token of its own and
        // the name starts after it.
        QTest::newRow("a lone $") << "$x" << QStringList{"punct $", "word x"};
        QTest::newRow("nested block comments")
            << "/* a /* b */ c */ d" << QStringList{"comment/block /* a /* b */ c */", "word d"};
        // Two comments open and one closes, which leaves the depth at 1 when the text ends.
        QTest::newRow("a block comment left open inside")
            << "/* a /* b */ c" << QStringList{"unterminated/block /* a /* b */ c"};
        QTest::newRow("a line comment ends at a carriage return")
            << "-- x\r;" << QStringList{"comment/line -- x", "punct ;"};
        // PostgreSQL joins literals that are separated by blanks with a line break among them. The
        // token spans both parts and the gap, so a ';' in the second part is still inside a
        // literal. The next rows fix the limits: a comment may stand in the gap only after the
        // break, and blanks on one line do not join.
        QTest::newRow("a literal goes on after a line break")
            << "'a'\n  'b'" << QStringList{"string/plain 'a'\n  'b'"};
        QTest::newRow("and over a line comment after the line break")
            << "'a'\n-- c\n'b'" << QStringList{"string/plain 'a'\n-- c\n'b'"};
        QTest::newRow("but not over a comment before it")
            << "'a' -- c\n'b'"
            << QStringList{"string/plain 'a'", "comment/line -- c", "string/plain 'b'"};
        QTest::newRow("but not on the same line")
            << "'a' 'b'" << QStringList{"string/plain 'a'", "string/plain 'b'"};
        // In PostgreSQL an operator of several characters may end in + or - only if it also holds
        // one of a set of characters that includes ! and ~. So "<>-" gives back its minus, while
        // "!=-" in the next row stays whole.
        QTest::newRow("<> then a minus")
            << "x<>-1" << QStringList{"word x", "punct <>", "punct -", "number 1"};
        QTest::newRow("!= keeps its minus")
            << "x!=-1" << QStringList{"word x", "punct !=-", "number 1"};
        QTest::newRow("an operator is cut before a comment")
            << "a*/*c*/b" << QStringList{"word a", "punct *", "comment/block /*c*/", "word b"};
        QTest::newRow("cast and concatenation")
            << "x::text||y" << QStringList{"word x", "punct ::", "word text", "punct ||", "word y"};
        // An e counts as an exponent only when digits follow. "1e" has none, so the number ends at
        // 1 and the e becomes a word.
        QTest::newRow("numbers") << "6E4 1.5 .5 1e"
                                 << QStringList{"number 6E4", "number 1.5", "number .5", "number 1",
                                                "word e"};
        QTest::newRow("quoted name, doubled quote")
            << "\"a\"\"b\"" << QStringList{"name/plain \"a\"\"b\""};
        QTest::newRow("quoted name not closed")
            << "\"abc" << QStringList{"unterminated/plain \"abc"};
        QTest::newRow("question mark") << "a=?" << QStringList{"word a", "punct =", "marker ?"};
    }
    void postgresTokens() { checkTokens(Dialect::PostgreSql); }

    void sqliteTokens_data() {
        tokenColumns();
        QTest::newRow("blob and quoted names")
            << "x'3B' X'' [a;b] `c``d` \"e\""
            << QStringList{"string/hex x'3B'", "string/hex X''", "name/bracket [a;b]",
                           "name/backtick `c``d`", "name/plain \"e\""};
        // SQLite has no E'' form, so the backslash is plain content and the literal closes one
        // quote earlier than on PostgreSQL. The last quote then opens a literal that never ends.
        QTest::newRow("E'' is a name and a plain literal")
            << "E'a\\'b'"
            << QStringList{"word E", "string/plain 'a\\'", "word b", "unterminated/plain '"};
        // The same characters would open a dollar literal on PostgreSQL and hide the ';'. Here the
        // ';' stays a token.
        QTest::newRow("$$ is a marker") << "$$a;" << QStringList{"marker $$a", "punct ;"};
        // The :: in the last marker belongs to it, as SQLite allows in $ parameters, and is not a
        // cast.
        QTest::newRow("named markers")
            << ":x @y #z ?3 $a::b"
            << QStringList{"marker :x", "marker @y", "marker #z", "marker ?3", "marker $a::b"};
        QTest::newRow("block comments do not nest")
            << "/* a /* b */ c */"
            << QStringList{"comment/block /* a /* b */", "word c", "punct *", "punct /"};
        // The carriage return and the ';' are both swallowed by the comment, where the PostgreSQL
        // row for "-- x\r;" sees the ';' as a token.
        QTest::newRow("a line comment ends at a line feed only")
            << "-- x\r;\ny" << QStringList{"comment/line -- x\r;", "word y"};
        QTest::newRow("no literal goes on after a line break")
            << "'a'\n'b'" << QStringList{"string/plain 'a'", "string/plain 'b'"};
        QTest::newRow("hex number, letters run into a number")
            << "0x1F 12ab" << QStringList{"number 0x1F", "number 12ab"};
        // SQLite's operators come from a fixed list, so != is complete and the minus is separate,
        // unlike the PostgreSQL row "!= keeps its minus".
        QTest::newRow("operators")
            << "a->>b==c<<d!=-1"
            << QStringList{"word a",   "punct ->>", "word b",   "punct ==", "word c",
                           "punct <<", "word d",    "punct !=", "punct -",  "number 1"};
        QTest::newRow("block comment not closed")
            << "/* open" << QStringList{"unterminated/block /* open"};
        QTest::newRow("bracket not closed") << "[a" << QStringList{"unterminated/bracket [a"};
    }
    void sqliteTokens() { checkTokens(Dialect::Sqlite); }

    void db2Tokens_data() {
        tokenColumns();
        // The two-letter prefixes must be read as one unit with their quote. GX, UX and BX count
        // as hex, and only a lone G gives the graphic form.
        QTest::newRow("hex and graphic strings")
            << "X'1F' G'ab' N'c''d' GX'00' UX'0041' BX'00'"
            << QStringList{"string/hex X'1F'",  "string/graphic G'ab'", "string/national N'c''d'",
                           "string/hex GX'00'", "string/hex UX'0041'",  "string/hex BX'00'"};
        // On SQLite #, @ and $ at the start of these names would make them parameter markers; here
        // they are ordinary words.
        QTest::newRow("#, @ and $ are letters of names")
            << "#A1 @B $C A$" << QStringList{"word #A1", "word @B", "word $C", "word A$"};
        QTest::newRow("block comments do not nest")
            << "/* a /* b */ c */"
            << QStringList{"comment/block /* a /* b */", "word c", "punct *", "punct /"};
        QTest::newRow("E'' is a name and a plain literal")
            << "E'a\\'b'"
            << QStringList{"word E", "string/plain 'a\\'", "word b", "unterminated/plain '"};
        // The / between library and table is a token of its own, not part of a name.
        QTest::newRow("system naming and operators")
            << "LEXLIB/LAWADR a<>b||c"
            << QStringList{"word LEXLIB", "punct /", "word LAWADR", "word a",
                           "punct <>",    "word b",  "punct ||",    "word c"};
    }
    void db2Tokens() { checkTokens(Dialect::Db2ForI); }

    void separatesStatements_data() {
        QTest::addColumn<Dialect>("dialect");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("separates");
        const Dialect pg = Dialect::PostgreSql;
        const Dialect lite = Dialect::Sqlite;
        const Dialect db2 = Dialect::Db2ForI;
        // PostgreSQL reads one literal up to the last quote, so the ';' is content. The other two
        // close it after the backslash, which leaves the ';' outside and the final quote inside a
        // line comment.
        const QString escaped = QStringLiteral("X=E'\\'; Delete From T --'");
        const QString nested = QStringLiteral("X=1 /* /* */ ; */");
        const QString dollars = QStringLiteral("X=$$;$$");
        const QString carriage = QStringLiteral("X=1 -- a\r; Delete From T");
        // These cases have the same answer on the three engines. The engine's name goes into the
        // row name, so a failed row tells which engine it was.
        for (Dialect d : {pg, lite, db2}) {
            const QByteArray name = dialectName(d).toLatin1();
            QTest::newRow((name + ": a second statement").constData())
                << d << "X=1; Delete From T" << true;
            // The expected answer is true although nothing follows: the check asks for a
            // separator, not for a second statement with content.
            QTest::newRow((name + ": a trailing semicolon").constData()) << d << "X=1;" << true;
            QTest::newRow((name + ": in a literal").constData()) << d << "X='a;b'" << false;
            QTest::newRow((name + ": in a literal with a doubled quote").constData())
                << d << "X='a'';b'" << false;
            QTest::newRow((name + ": in a quoted name").constData()) << d << "\"a;b\"=1" << false;
            QTest::newRow((name + ": in a line comment").constData()) << d << "X=1 -- ;\n" << false;
            QTest::newRow((name + ": after a line comment").constData())
                << d << "X=1 -- a\n;" << true;
            QTest::newRow((name + ": in a block comment").constData())
                << d << "X=1 /* ; */" << false;
            // The open literal runs to the end of the text, so the ';' is inside it.
            QTest::newRow((name + ": in a literal left open").constData()) << d << "X='a;" << false;
        }
        QTest::newRow("PostgreSQL: an escaped quote in E''") << pg << escaped << false;
        QTest::newRow("SQLite: E'' is no literal") << lite << escaped << true;
        QTest::newRow("DB2 for i: E'' is no literal") << db2 << escaped << true;
        QTest::newRow("PostgreSQL: nested comments") << pg << nested << false;
        QTest::newRow("SQLite: comments do not nest") << lite << nested << true;
        QTest::newRow("DB2 for i: comments do not nest") << db2 << nested << true;
        QTest::newRow("PostgreSQL: in $$") << pg << dollars << false;
        QTest::newRow("PostgreSQL: in $tag$") << pg << "X=$t$ $$; $t$" << false;
        QTest::newRow("PostgreSQL: after $tag$") << pg << "X=$t$ $$ $t$; Delete From T" << true;
        QTest::newRow("SQLite: $$ is a marker") << lite << dollars << true;
        QTest::newRow("DB2 for i: $$ is a name") << db2 << dollars << true;
        QTest::newRow("SQLite: in brackets") << lite << "[a;b]=1" << false;
        QTest::newRow("SQLite: in backticks") << lite << "`a;b`=1" << false;
        QTest::newRow("PostgreSQL: brackets are no name") << pg << "[a;b]=1" << true;
        QTest::newRow("PostgreSQL: a line comment ends at a carriage return")
            << pg << carriage << true;
        QTest::newRow("SQLite: a line comment ends at a line feed only")
            << lite << carriage << false;
        // The second part continues the first, so the ';' between its quotes is literal text. Read
        // as a separate token, it would still be a literal here.
        QTest::newRow("PostgreSQL: a literal continued over a line break")
            << pg << "X='a'\n';' And Y=1" << false;
    }

    void separatesStatements() {
        QFETCH(Dialect, dialect);
        QFETCH(QString, text);
        QFETCH(bool, separates);
        QCOMPARE(SqlTranslator::separatesStatements(text, dialect), separates);
    }

    // The translator reads a text as the engine it goes to: what that engine takes for a literal
    // or a comment is passed on as written.
    void translatorLeavesLiteralsAlone_data() {
        QTest::addColumn<Dialect>("dialect");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("expected");
        // Taken as a plain literal, the string would end at the backslash, and the Concat after it
        // would be rewritten to ||.
        QTest::newRow("PostgreSQL: an escaped quote in E''")
            << Dialect::PostgreSql << "Select E'\\' Concat IfNull(' From T"
            << "Select E'\\' Concat IfNull(' From T";
        // Both halves matter: the IfNull inside the dollar literal stays, while the Concat after
        // it still becomes ||.
        QTest::newRow("PostgreSQL: dollar quotes")
            << Dialect::PostgreSql << "Select $q$ IfNull(a,b) $q$ Concat X From T"
            << "Select $q$ IfNull(a,b) $q$ || X From T";
        QTest::newRow("SQLite: a name in brackets")
            << Dialect::Sqlite << "Select [IfNull(a,b)] From T"
            << "Select [IfNull(a,b)] From T";
        QTest::newRow("a comment") << Dialect::Sqlite << "Select X /* Concat */ From T"
                                   << "Select X /* Concat */ From T";
        // %2 and %3 look like QString::arg placeholders. If the argument's text were put into a
        // template that is then filled again, they would be replaced; the literal must come out as
        // written.
        QTest::newRow("a placeholder-like text inside a rewritten call")
            << Dialect::Sqlite << "Select Char(Decimal(Length('%2%3'),9,2)) From T"
            << "Select ZANTO_CHAR_DECIMAL(Length('%2%3'),9,2) From T";
    }

    void translatorLeavesLiteralsAlone() {
        QFETCH(Dialect, dialect);
        QFETCH(QString, statement);
        QFETCH(QString, expected);
        QCOMPARE(SqlTranslator::translate(statement, dialect), expected);
    }

    // Long runs of operator characters split as short ones do (each token read once, so a run
    // of any length splits in time in proportion to it): the tokens, as kind and length, with
    // repeats counted.
    void longOperatorRuns_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tokens");
        const int n = 50000;
        // 100000 characters give 100000 tokens. Reading the remaining run again for each token
        // would take about 5 billion steps (100000 x 100000 / 2), which is why the length is this
        // large.
        QTest::newRow("signs fall apart one by one")
            << QStringLiteral("x") + QString(QStringLiteral("+-")).repeated(n) + QStringLiteral("1")
            << QStringList{"word 1", "punct 1 x100000", "number 1"};
        QTest::newRow("a run drops its trailing minus")
            << QStringLiteral("x") + QString(QStringLiteral("<>")).repeated(n) +
                   QStringLiteral("-1")
            << QStringList{"word 1", "punct 100000", "punct 1", "number 1"};
        // The ~ lets the operator end in a minus, so the 100000 characters and the minus form one
        // token of 100001.
        QTest::newRow("a run with a character of its own keeps its minus")
            << QStringLiteral("x") + QString(QStringLiteral("~+")).repeated(n) +
                   QStringLiteral("-1")
            << QStringList{"word 1", "punct 100001", "number 1"};
        QTest::newRow("a run cut before a comment")
            << QStringLiteral("a") + QString(n, QLatin1Char('+')) + QStringLiteral("/*c*/b")
            << QStringList{"word 1", "punct 1 x50000", "comment 5", "word 1"};
        // The stars stop before "--" and stay one token of 50000. The second run has 100000
        // characters and ends in a minus, which it gives back: 99999 and 1. The line feed is
        // listed as a blank because this test does not go through described.
        QTest::newRow("a run cut before a line comment, then another run")
            << QStringLiteral("a") + QString(n, QLatin1Char('*')) + QStringLiteral("--c\n") +
                   QString(QStringLiteral("=-")).repeated(n) + QStringLiteral("1")
            << QStringList{"word 1",      "punct 50000", "comment 3", "blank 1",
                           "punct 99999", "punct 1",     "number 1"};
    }
    void longOperatorRuns() {
        QFETCH(QString, text);
        QFETCH(QStringList, tokens);
        QStringList counted;
        QString last;
        int repeats = 0;
        // Does nothing before the first token, when repeats is still 0. It has to run once more
        // after the loop, or the last group would be missing from the list.
        const auto flush = [&]() {
            if (repeats > 0)
                counted << (repeats > 1 ? last + QStringLiteral(" x%1").arg(repeats) : last);
        };
        for (const SqlToken& t : SqlLexer::tokenize(text, Dialect::PostgreSql)) {
            const QString shape = QString::fromLatin1(kindName(t.kind)) + QLatin1Char(' ') +
                                  QString::number(t.text.size());
            // Only neighbours of the same kind and length are counted together; a different token
            // between them starts a new group.
            if (shape == last) {
                ++repeats;
                continue;
            }
            flush();
            last = shape;
            repeats = 1;
        }
        flush();
        QCOMPARE(counted, tokens);
    }

    // Generated texts of the characters that open, close and escape literals and comments: on
    // SQLite the separators and the number of statements agree with SQLite's own reading, and on
    // every engine the tokens give back the text.
    void generatedTexts() {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
        // Single characters, and pairs that open or close comments, so that those are common.
        const char* const pieces[] = {"'", "\"", "$", "$$", "E",  "e",  "x", "\\",
                                      "-", "--", "/", "/*", "*/", "*",  ";", ";",
                                      "[", "]",  "`", " ",  "\n", "\r", "a"};
        const int kinds = int(std::size(pieces));
        // The fixed seed gives the same texts on each run, so a failure can be repeated.
        QRandomGenerator random(20240517);
        for (int n = 0; n < 4000; ++n) {
            QByteArray text;
            // bounded(16) yields 0 to 15, so a text has 1 to 16 pieces and at most 32 characters.
            const int length = 1 + random.bounded(16);
            for (int k = 0; k < length; ++k)
                text += pieces[random.bounded(kinds)];
            // Latin-1 maps one byte to one character, so token positions in the QString can be
            // compared with byte offsets in the text.
            const QString qtext = QString::fromLatin1(text);

            for (Dialect d : {Dialect::Db2ForI, Dialect::Sqlite, Dialect::PostgreSql}) {
                QString joined;
                for (const SqlToken& t : SqlLexer::tokenize(qtext, d)) {
                    // Each token must start where the previous one ended and must not be empty, so
                    // gaps, overlaps and tokens that make no progress fail here, before the joined
                    // text is compared.
                    QCOMPARE(t.position, joined.size());
                    QVERIFY(!t.text.isEmpty());
                    joined += t.text;
                }
                QCOMPARE(joined, qtext);
            }

            QList<int> separators;
            for (const SqlToken& t : SqlLexer::tokenize(qtext, Dialect::Sqlite))
                if (t.isSeparator())
                    separators << t.position;
            QList<int> expected;
            for (int at = 0; at < text.size(); ++at)
                if (text[at] == ';' && sqliteSeparatesAt(text, at))
                    expected << at;
            QVERIFY2(separators == expected, text.constData());

            int statements = 0;
            int from = 0;
            // The end of the text closes the last piece. It is added only after the separators
            // have been compared, since it is not one of them.
            expected << int(text.size());
            // Pieces without a statement are not counted. For "a;;b" the ends are 1, 2 and 4, the
            // pieces are "a", "" and "b", and the count is 2.
            for (int end : expected) {
                if (!sqliteFindsNothing(text.mid(from, end - from), db))
                    ++statements;
                from = end + 1;
            }
            QVERIFY2(SqlLexer::statementCount(qtext, Dialect::Sqlite) == statements,
                     text.constData());
        }
        sqlite3_close(db);
    }
};

QTEST_GUILESS_MAIN(SqlLexerTest)
#include "tst_sqllexer.moc"
