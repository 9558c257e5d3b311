// Date numbers to dates and back through digit masks, and the printed case number.

#include <QDate>
#include <QTest>

#include "core/format/Formatting.h"

using namespace zanto;

// Checks NumberToDate, DateToNumber, FormatCaseNumber and CaseNumberSeparator against tables of
// inputs and expected results. A slot whose name ends in _data fills a table, and QTest then runs
// the slot of the same name once per row, reading the columns by name with QFETCH. Dates travel as
// plain integers whose digits are laid over a mask such as ####/##/##, so an integer that begins
// with a zero month has one digit fewer than the mask. Unusable input must come back as an invalid
// QVariant in one direction and as 0 in the other.
class FormattingTest : public QObject {
    Q_OBJECT

private slots:
    // Column names and types have to match the QFETCH calls in numberToDateText, because QTest
    // looks them up at run time and stops on a mismatch.
    void numberToDateText_data() {
        QTest::addColumn<qint32>("number");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("expected");  // empty: no value at all
        const QString ymd = QStringLiteral("####/##/##");
        const QString mdy = QStringLiteral("##/##/####");
        QTest::newRow("deposit date year first") << 20040315 << ymd << "03/15/2004";
        // Seven digits meet a mask with eight places. The missing digit belongs in front, so
        // 3152004 is read as 03152004 and gives 03/15/2004.
        QTest::newRow("change date month first") << 3152004 << mdy << "03/15/2004";
        QTest::newRow("seven-digit change date of January 1") << 1012025 << mdy << "01/01/2025";
        QTest::newRow("two-digit month change date") << 12312024 << mdy << "12/31/2024";
        QTest::newRow("zero year first") << 0 << ymd << "";
        QTest::newRow("zero month first") << 0 << mdy << "";
        // The digit count is right here, yet 13 is no month. The result has to be no value, not a
        // date rolled over into the next year.
        QTest::newRow("month 13 year first") << 20041315 << ymd << "";
        QTest::newRow("month 13 month first") << 13152004 << mdy << "";
        QTest::newRow("February 30") << 20040230 << ymd << "";
        QTest::newRow("leap day") << 20040229 << ymd << "02/29/2004";
        QTest::newRow("leap day in a common year") << 20030229 << ymd << "";
        // Four digits cannot fill eight places, so only a lost leading zero may be made up for,
        // not a missing month and day.
        QTest::newRow("too few digits for a date") << 1012 << mdy << "";
        QTest::newRow("too many digits for a date") << 123152004 << mdy << "";
        QTest::newRow("negative number") << -20040315 << ymd << "";
        QTest::newRow("zero-filled mask") << 1012025 << "00/00/0000"
                                          << "01/01/2025";
        QTest::newRow("no mask") << 20040315 << ""
                                 << "";
    }

    void numberToDateText() {
        QFETCH(qint32, number);
        QFETCH(QString, mask);
        QFETCH(QString, expected);
        const QVariant result = NumberToDate(number, mask, QStringLiteral("MM/dd/yyyy"));
        // An empty expectation stands for an invalid QVariant. Comparing text alone would not do,
        // since an invalid variant also converts to an empty string and would look the same as a
        // valid but empty one.
        if (expected.isEmpty()) {
            QVERIFY2(!result.isValid(), qPrintable(result.toString()));
        } else {
            QCOMPARE(result.typeId(), QMetaType::QString);
            QCOMPARE(result.toString(), expected);
        }
    }

    // An empty output format selects the other result type: the variant then holds a QDate instead
    // of formatted text. Zero still yields no value in this form.
    void numberToDateWithoutFormatIsADate() {
        const QVariant result = NumberToDate(20040315, QStringLiteral("####/##/##"), QString());
        QCOMPARE(result.typeId(), QMetaType::QDate);
        QCOMPARE(result.toDate(), QDate(2004, 3, 15));
        QVERIFY(!NumberToDate(0, QStringLiteral("####/##/##"), QString()).isValid());
    }

    // The mask says how to read a numeric value and the format says how to write the resulting
    // number. With an empty mask the value must itself be a date or text that reads as one.
    void dateToNumber_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("format");
        QTest::addColumn<qint32>("expected");
        const QString mdy = QStringLiteral("MMddyyyy");
        QTest::newRow("date loses the month's leading zero")
            << QVariant(QDate(2004, 3, 15)) << "" << mdy << 3152004;
        QTest::newRow("date of January 1") << QVariant(QDate(2025, 1, 1)) << "" << mdy << 1012025;
        QTest::newRow("date year first") << QVariant(QDate(2004, 3, 15)) << ""
                                         << "yyyyMMdd" << 20040315;
        QTest::newRow("date and time")
            << QVariant(QDateTime(QDate(2004, 3, 15), QTime(13, 5))) << "" << mdy << 3152004;
        QTest::newRow("grid text month first")
            << QVariant(QStringLiteral("03/15/2004")) << "" << mdy << 3152004;
        // The month and day are filled to two digits before the text becomes a number: 3/5/2004
        // gives 03052004, which is 3052004. Only the zero in front is lost; the one before the 5
        // stays.
        QTest::newRow("text without leading zeros")
            << QVariant(QStringLiteral("3/5/2004")) << "" << mdy << 3052004;
        QTest::newRow("text year first")
            << QVariant(QStringLiteral("2004/03/15")) << "" << mdy << 3152004;
        QTest::newRow("text with dashes")
            << QVariant(QStringLiteral("2004-03-15")) << "" << mdy << 3152004;
        QTest::newRow("empty text") << QVariant(QString()) << "" << mdy << 0;
        QTest::newRow("words") << QVariant(QStringLiteral("tomorrow")) << "" << mdy << 0;
        QTest::newRow("month 13 text") << QVariant(QStringLiteral("13/15/2004")) << "" << mdy << 0;
        QTest::newRow("invalid date") << QVariant(QDate()) << "" << mdy << 0;
        QTest::newRow("no value") << QVariant() << "" << mdy << 0;
        QTest::newRow("a number is no date without a mask") << QVariant(20040315) << "" << mdy << 0;
        // The format yields 03/15/2004, whose slashes keep it from being read as an integer, so
        // the result is 0.
        QTest::newRow("written date is no number") << QVariant(QDate(2004, 3, 15)) << ""
                                                   << "MM/dd/yyyy" << 0;
        QTest::newRow("number through a mask")
            << QVariant(20040315) << "####/##/##" << mdy << 3152004;
        // Digits held as text go through the mask as a number would: 3152004 is filled to
        // 03152004, read as March 15, 2004 and written year first as 20040315.
        QTest::newRow("digits text through a mask")
            << QVariant(QStringLiteral("3152004")) << "##/##/####"
            << "yyyyMMdd" << 20040315;
        QTest::newRow("zero through a mask") << QVariant(0) << "####/##/##" << mdy << 0;
        QTest::newRow("month 13 through a mask") << QVariant(20041315) << "####/##/##" << mdy << 0;
        // The text has eight characters, as many as the mask has places, so it is the letter and
        // not the length that rules it out.
        QTest::newRow("words through a mask")
            << QVariant(QStringLiteral("2004x315")) << "####/##/##" << mdy << 0;
        // Once a mask is given, the value has to be digits. A real QDate is then refused, although
        // the same date without a mask is accepted.
        QTest::newRow("date through a mask")
            << QVariant(QDate(2004, 3, 15)) << "####/##/##" << mdy << 0;
    }

    void dateToNumber() {
        QFETCH(QVariant, value);
        QFETCH(QString, mask);
        QFETCH(QString, format);
        QFETCH(qint32, expected);
        QCOMPARE(DateToNumber(value, mask, format), expected);
    }

    void dateNumbersRoundTrip() {
        // A change date written today reads back as the same day.
        const QDate today = QDate::currentDate();
        // The day is fetched once and kept, so a run that crosses midnight still compares the same
        // date. From January to September the number has seven digits, from October on eight.
        const qint32 number = DateToNumber(today, QString(), QStringLiteral("MMddyyyy"));
        QCOMPARE(NumberToDate(number, QStringLiteral("##/##/####"), QString()).toDate(), today);
    }

    // The printed parts have minimum widths: year four digits, case type two characters, sequence
    // six digits, litigant type two characters, litigant number three digits. Numbers are filled
    // with zeros on the left, types with blanks on the right.
    void formatCaseNumber_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("caseType");
        QTest::addColumn<qint32>("sequence");
        QTest::addColumn<QString>("litigantType");
        QTest::addColumn<int>("litigantNumber");
        QTest::addColumn<bool>("withSeparators");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bond account with separators")
            << 2004 << "NS" << 123 << "P" << 1 << true << "2004-NS-000123-P -001";
        // Dropping the separators does not drop the padding: the litigant type P still takes two
        // places, which leaves the blank in P 001.
        QTest::newRow("bond account without separators")
            << 2004 << "NS" << 123 << "P" << 1 << false << "2004NS000123P 001";
        QTest::newRow("no litigant") << 2004 << "NS" << 123 << "" << 0 << true << "2004-NS-000123";
        QTest::newRow("no litigant without separators")
            << 2004 << "NS" << 123 << "" << 0 << false << "2004NS000123";
        // The litigant type decides whether the litigant part is printed, so the 5 is dropped
        // along with its separator.
        QTest::newRow("litigant number without type is not printed")
            << 2004 << "NS" << 123 << "" << 5 << true << "2004-NS-000123";
        QTest::newRow("litigant number with blank type is not printed")
            << 2004 << "NS" << 123 << "  " << 5 << true << "2004-NS-000123";
        // A number of 0 is left out together with the separator before it, but the type keeps its
        // padding, so the text ends in a blank.
        QTest::newRow("litigant type without number")
            << 2019 << "CR" << 42 << "D" << 0 << true << "2019-CR-000042-D ";
        QTest::newRow("stored padded litigant type")
            << 2019 << "NS" << 123 << "P " << 1 << true << "2019-NS-000123-P -001";
        QTest::newRow("two-character litigant type")
            << 2019 << "CR" << 7 << "DF" << 12 << true << "2019-CR-000007-DF-012";
        QTest::newRow("one-character case type padded")
            << 2019 << "T" << 99 << "" << 0 << true << "2019-T -000099";
        QTest::newRow("year below 1000") << 999 << "NS" << 1 << "" << 0 << true << "0999-NS-000001";
        QTest::newRow("no account") << 0 << "" << 0 << "" << 0 << true << "0000-  -000000";
        QTest::newRow("seven-digit sequence kept whole")
            << 2019 << "NS" << 1234567 << "" << 0 << false << "2019NS1234567";
        // Three digits is a minimum, not a limit. The -1000 at the end is the separator followed
        // by 1000, not a negative number.
        QTest::newRow("litigant number above 999 kept whole")
            << 2019 << "CR" << 1 << "D" << 1000 << true << "2019-CR-000001-D -1000";
    }

    void formatCaseNumber() {
        QFETCH(int, year);
        QFETCH(QString, caseType);
        QFETCH(qint32, sequence);
        QFETCH(QString, litigantType);
        QFETCH(int, litigantNumber);
        QFETCH(bool, withSeparators);
        QFETCH(QString, expected);
        // The table holds plain int values because that is the type of the literals in its rows.
        // They are narrowed to qint16 here, so new rows must stay within -32768 to 32767.
        QCOMPARE(FormatCaseNumber(qint16(year), caseType, sequence, litigantType,
                                  qint16(litigantNumber), withSeparators),
                 expected);
    }

    void caseNumberSeparator() {
        QCOMPARE(CaseNumberSeparator(true), QStringLiteral("-"));
        QCOMPARE(CaseNumberSeparator(false), QString());
    }
};

QTEST_GUILESS_MAIN(FormattingTest)
#include "tst_formatting.moc"
