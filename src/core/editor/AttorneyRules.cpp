/*
 * Tests address texts with plain substring searches and keeps the messages beside them, so that
 * callers share one wording.
 */
#include "AttorneyRules.h"

namespace zanto::AttorneyRules {

QString requiredFieldMissing() {
    return QStringLiteral("A required field is missing.");
}

QString nameFormat() {
    return QStringLiteral(
        "Attorney names should be entered last name first, followed by a comma and a single "
        "space, then first name.");
}

QString nameDoubleBlank() {
    return QStringLiteral("A comma in the name field may not be followed by more than one space");
}

QString streetComma() {
    return QStringLiteral("Street names may not contain commas.");
}

QString emailInvalid() {
    return QStringLiteral("Invalid e-mail address.");
}

QString emailSpaces() {
    return QStringLiteral("E-mail address may not contain internal spaces.");
}

bool nameHasForm(const QString& name) {
    return name.contains(QLatin1String(", "));
}

// A name such as "Doe,  Jane" also passes nameHasForm, so this needs its own test.
bool nameHasDoubleBlank(const QString& name) {
    return name.contains(QLatin1String(",  "));
}

bool streetHasComma(const QString& street) {
    return street.contains(QLatin1Char(','));
}

QString emailFault(const QString& email) {
    if (trimBoth(email).isEmpty())
        return {};
    // Below 1 covers both a missing "@" (-1) and a leading one (0). This test comes first, so
    // "jane doe" is reported as invalid, not as holding spaces.
    if (email.indexOf(QLatin1Char('@')) < 1)
        return emailInvalid();
    // Trimming first lets padding pass: "jane@x " is accepted, "ja ne@x" is not.
    if (trimBoth(email).contains(QLatin1Char(' ')))
        return emailSpaces();
    return {};
}

// Only the space character counts; tabs stay.
QString trimLeft(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

QString trimBoth(const QString& text) {
    QString t = trimLeft(text);
    while (t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    return t;
}

}  // namespace zanto::AttorneyRules
