/*
 * Turns one row's raw texts into a RollEntry in the registry's form, or into the first reason to
 * refuse it. take drives the work: it normalizes and checks field by field in a fixed order, using
 * registryName, phoneNumber, zipCode and admissionDate for the values that need parsing. Those
 * last three share one convention: 0 stands for an empty value and nullopt for an unreadable one,
 * so a missing phone, zip or date does not refuse a row. Lengths come from the schema, and the
 * wording of the editor's rules from AttorneyRules.
 */
#include "RollRules.h"

#include <QDate>
#include <QStringList>
#include <algorithm>

#include "core/editor/AttorneyRules.h"
#include "data/Schema.h"

namespace zanto::RollRules {

namespace {

const QString kRequired = AttorneyRules::requiredFieldMissing();
const QString kNameForm = AttorneyRules::nameFormat();

// Knows upper case only and no period, so callers must raise the word to upper case first;
// nameWord removes the period.
bool isSuffix(const QString& word) {
    static const QStringList suffixes = {QStringLiteral("JR"), QStringLiteral("SR"),
                                         QStringLiteral("II"), QStringLiteral("III"),
                                         QStringLiteral("IV"), QStringLiteral("V")};
    return suffixes.contains(word);
}

// A word of a name: an initial's or a suffix's period dropped ("A." "JR.").
QString nameWord(QString word) {
    if (word.endsWith(QLatin1Char('.'))) {
        // "A." becomes "A" and "JR." becomes "JR", but "WM." keeps its period, being neither one
        // letter nor a suffix.
        const QString bare = word.chopped(1);
        if (bare.size() == 1 || isSuffix(bare))
            return bare;
    }
    return word;
}

QStringList nameWords(const QString& text) {
    QStringList words;
    for (const QString& w : text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        words << nameWord(w);
    return words;
}

QString joined(const QString& last, const QStringList& rest) {
    // The comma is written only between two parts that exist, so a lone last name stays bare and
    // the form check in take decides about it.
    if (rest.isEmpty())
        return last;
    if (last.isEmpty())
        return rest.join(QLatin1Char(' '));
    return last + QStringLiteral(", ") + rest.join(QLatin1Char(' '));
}

// Only the ASCII digits 0 to 9 (QChar::isDigit takes other scripts' digits too).
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool allDigits(QStringView text) {
    for (QChar c : text)
        if (!isDigit(c))
            return false;
    return !text.isEmpty();
}

int lengthOf(const char* column) {
    return Schema::maximumLength(QLatin1String(column), Dialect::Db2ForI);
}

QString tooLong(const QString& field, int length) {
    return QStringLiteral("%1: longer than the registry holds (%2 characters).")
        .arg(field)
        .arg(length);
}

}  // namespace

QString registryName(const QString& rollName) {
    const QString text = rollName.toUpper();
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        const QString last = nameWords(text.left(comma)).join(QLatin1Char(' '));
        QString rest = text.mid(comma + 1);
        // Further commas become blanks: "Smith, John A., Jr." splits into SMITH and JOHN A JR,
        // giving "SMITH, JOHN A JR".
        rest.replace(QLatin1Char(','), QLatin1Char(' '));
        return joined(last, nameWords(rest));
    }
    QStringList words = nameWords(text);
    if (words.size() < 2)
        return words.join(QLatin1Char(' '));
    QString suffix;
    // A suffix is recognized only from three words on, so "John V" gives "V, JOHN" and keeps a
    // last name. "John A. Smith Jr." sets JR aside, takes SMITH, then puts JR back at the end:
    // "SMITH, JOHN A JR".
    if (words.size() > 2 && isSuffix(words.last()))
        suffix = words.takeLast();
    const QString last = words.takeLast();
    if (!suffix.isEmpty())
        words << suffix;
    return joined(last, words);
}

QString registryName(const QString& last, const QString& first, const QString& middle,
                     const QString& suffix) {
    QStringList rest = nameWords(first.toUpper());
    rest << nameWords(middle.toUpper()) << nameWords(suffix.toUpper());
    QString lastName = last.toUpper();
    lastName.replace(QLatin1Char(','), QLatin1Char(' '));
    return joined(nameWords(lastName).join(QLatin1Char(' ')), rest);
}

std::optional<qint64> phoneNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    static const QString punctuation = QStringLiteral(" ()+.-/");
    QString digits;
    for (QChar c : t) {
        if (isDigit(c))
            digits += c;
        else if (!punctuation.contains(c))
            return std::nullopt;
    }
    // "+1 (212) 555-0147" leaves the eleven digits 12125550147, and dropping the 1 gives
    // 2125550147.
    if (digits.size() == 11 && digits.startsWith(QLatin1Char('1')))
        digits.remove(0, 1);
    // The result is a number, so a leading 0 would be lost; such a text is refused.
    if (digits.size() != 10 || digits.startsWith(QLatin1Char('0')))
        return std::nullopt;
    return digits.toLongLong();
}

std::optional<qint32> zipCode(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    QString digits = t;
    // A dash is accepted only as the sixth of ten characters: "12345-6789" becomes 123456789. Nine
    // digits still fit a qint32. "02134" becomes 2134, since the number keeps no leading zero.
    if (t.size() == 10 && t.at(5) == QLatin1Char('-'))
        digits.remove(5, 1);
    if ((digits.size() != 5 && digits.size() != 9) || !allDigits(digits))
        return std::nullopt;
    const qint32 value = digits.toInt();
    // "00000" cannot be taken, because 0 already means that no zip was given.
    if (value == 0)
        return std::nullopt;
    return value;
}

std::optional<qint32> admissionDate(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    // The formats are tried in this order and the first valid date wins: "3/7/2019" gives
    // 20190307, while "2019-02-30" fits none.
    for (const char* format : {"yyyy-MM-dd", "M/d/yyyy", "yyyyMMdd"}) {
        const QDate date = QDate::fromString(t, QLatin1String(format));
        if (date.isValid())
            return date.toString(QStringLiteral("yyyyMMdd")).toInt();
    }
    return std::nullopt;
}

// Stops at the first fault, so a refusal names one reason. reason must not be null, because refuse
// writes through it.
std::optional<RollEntry> take(const QHash<RollField, QString>& values, const RollMap& map, int line,
                              QString* reason) {
    const auto value = [&values](RollField field) { return values.value(field).trimmed(); };
    const auto refuse = [reason](const QString& why) {
        *reason = why;
        return std::nullopt;
    };
    RollEntry e;
    e.line = line;

    const QString regis = value(RollField::Regis);
    if (regis.isEmpty())
        return refuse(QStringLiteral("Registration number: ") + kRequired);
    // The length test comes first, so toInt sees at most nine digits and cannot overflow; the last
    // test rejects a number made of zeros.
    if (regis.size() > 9 || !allDigits(regis) || regis.toInt() < 1)
        return refuse(QStringLiteral("Registration number: \"%1\" is not a whole number from 1 "
                                     "to 999999999.")
                          .arg(regis));
    e.regis = regis.toInt();

    e.name = map.carries(RollField::Name)
                 ? registryName(value(RollField::Name))
                 : registryName(value(RollField::LastName), value(RollField::FirstName),
                                value(RollField::MiddleName), value(RollField::Suffix));
    if (e.name.isEmpty())
        return refuse(QStringLiteral("Name: ") + kRequired);
    if (!AttorneyRules::nameHasForm(e.name) || e.name.startsWith(QLatin1Char(',')))
        return refuse(QStringLiteral("Name: ") + kNameForm);
    if (e.name.size() > lengthOf("LAWNAM"))
        return refuse(tooLong(QStringLiteral("Name"), lengthOf("LAWNAM")));

    e.status = value(RollField::Status);
    // An inactive attorney is no fault here: the row is taken and active tells the caller.
    e.active = map.isActive(e.status);

    struct Text {
        RollField field;
        const char* column;
        const char* caption;
        QString* into;
    };
    const Text texts[] = {
        {RollField::Firm, "LAWFRM", "Firm", &e.firm},
        {RollField::Street1, "LAWST1", "Street 1", &e.street1},
        {RollField::Street2, "LAWST2", "Street 2", &e.street2},
        {RollField::City, "LAWCTY", "City", &e.city},
        {RollField::State, "LAWSTA", "State", &e.state},
    };
    for (const Text& t : texts) {
        *t.into = value(t.field).simplified().toUpper();
        // Measured after simplifying and raising to upper case, because that is the text kept and
        // upper case can be longer ("ß" becomes "SS").
        if (t.into->size() > lengthOf(t.column))
            return refuse(tooLong(QLatin1String(t.caption), lengthOf(t.column)));
    }
    if (AttorneyRules::streetHasComma(e.street1))
        return refuse(QStringLiteral("Street 1: ") + AttorneyRules::streetComma());
    if (AttorneyRules::streetHasComma(e.street2))
        return refuse(QStringLiteral("Street 2: ") + AttorneyRules::streetComma());
    // Only A to Z, as the text is upper case already and QChar::isLetter would let other scripts
    // through.
    const auto isLetter = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); };
    if (!e.state.isEmpty() &&
        (e.state.size() != 2 || !isLetter(e.state.at(0)) || !isLetter(e.state.at(1))))
        return refuse(
            QStringLiteral("State: \"%1\" is not a state's two-letter code.").arg(e.state));

    const std::optional<qint32> zip = zipCode(value(RollField::Zip));
    if (!zip)
        return refuse(QStringLiteral("Zip: \"%1\" is not a zip code.").arg(value(RollField::Zip)));
    e.zip = *zip;
    const std::optional<qint64> phone = phoneNumber(value(RollField::Phone));
    if (!phone)
        return refuse(QStringLiteral("Phone: \"%1\" is not a ten-digit phone number.")
                          .arg(value(RollField::Phone)));
    e.phone = *phone;

    // Unlike the name and the street lines, the e-mail is only trimmed, so its case and any inner
    // blanks reach the checks as written.
    e.email = value(RollField::Email);
    if (!e.email.isEmpty()) {
        QString fault = AttorneyRules::emailFault(e.email);
        // A tab or a line break inside the address is a blank to the clerk too.
        if (fault.isEmpty() &&
            std::any_of(e.email.cbegin(), e.email.cend(), [](QChar c) { return c.isSpace(); }))
            fault = AttorneyRules::emailSpaces();
        if (!fault.isEmpty())
            return refuse(QStringLiteral("E-mail: ") + fault);
        if (e.email.size() > lengthOf("LAWEML"))
            return refuse(tooLong(QStringLiteral("E-mail"), lengthOf("LAWEML")));
    }

    const std::optional<qint32> admitted = admissionDate(value(RollField::Admitted));
    if (!admitted)
        return refuse(
            QStringLiteral("Admitted: \"%1\" is not a date.").arg(value(RollField::Admitted)));
    e.admitted = *admitted;
    return e;
}

}  // namespace zanto::RollRules
