#pragma once

#include <QString>

namespace zanto {

// The attorney editor's rules on the text of an address, and their words, for every writer that
// holds to them: the editor's Save (AttorneyValidation, which adds the questions, the focus and
// the rules that need the database) and the bar roll's reader. Blanks are spaces, as the
// registry's texts are padded. Stateless; no widgets.
namespace AttorneyRules {

QString requiredFieldMissing();  // "A required field is missing."
// The name-format question without its "  Override?".
QString nameFormat();
QString
nameDoubleBlank();       // "A comma in the name field may not be followed by more than one space"
QString streetComma();   // "Street names may not contain commas."
QString emailInvalid();  // "Invalid e-mail address."
QString emailSpaces();   // "E-mail address may not contain internal spaces."

// The name is written last name first: it holds a comma followed by a blank.
bool nameHasForm(const QString& name);
// The name holds a comma followed by two blanks.
bool nameHasDoubleBlank(const QString& name);
bool streetHasComma(const QString& street);
// Why an e-mail address is refused, empty when it passes (an empty one passes): as typed it has
// no "@" or begins with one, or with its surrounding blanks removed it holds a blank.
QString emailFault(const QString& email);

// Leading blanks removed; both ends' blanks removed.
QString trimLeft(const QString& text);
QString trimBoth(const QString& text);

}  // namespace AttorneyRules

}  // namespace zanto
