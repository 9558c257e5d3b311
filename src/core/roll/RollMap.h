#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace zanto {

// The registry fields a bar's roll may carry. A roll names the attorney in one column (Name,
// "LAST, FIRST M" or first name first) or in separate ones (LastName, FirstName, MiddleName,
// Suffix).
enum class RollField {
    Regis,
    Name,
    LastName,
    FirstName,
    MiddleName,
    Suffix,
    Status,
    Firm,
    Street1,
    Street2,
    City,
    State,
    Zip,
    Phone,
    Email,
    Admitted
};

// Which column of a bar's roll is which registry field, and which status words mean the
// attorney is active. Columns are named by their header text, compared without case and
// surrounding blanks; so are the status words.
//
// A map file has one "key = value" a line ("#" starts a comment line):
//   regis = Bar Number
//   name = Full Name            (or last / first / middle / suffix)
//   status = Member Status
//   active = Active, Active - Good Standing
//   firm, street1, street2, city, state, zip, phone, email, admitted = their columns
class RollMap {
public:
    // The map of the plain header regis,name,status,firm,street1,street2,city,state,zip,phone,
    // email, with "ACTIVE" the one word for an active attorney.
    static RollMap plain();
    // Reads a map file; nothing, with the reason in *error, when it cannot be read, names an
    // unknown key, or lacks the registration number or every name column.
    static std::optional<RollMap> fromFile(const QString& path, QString* error);
    // The same from a map file's text (errors name the line).
    static std::optional<RollMap> fromText(const QString& text, QString* error);

    // The header text of a field's column, empty when the roll does not carry it.
    QString column(RollField field) const { return columns_.value(field); }
    void setColumn(RollField field, const QString& header);
    bool carries(RollField field) const { return !columns_.value(field).isEmpty(); }

    QStringList activeWords() const { return activeWords_; }
    void setActiveWords(const QStringList& words);
    // True when a roll's status word means active (no Status column: every attorney is).
    bool isActive(const QString& status) const;

    // The key a map file uses for a field ("regis", "last", "street1", ...).
    static QString keyOf(RollField field);

private:
    QHash<RollField, QString> columns_;
    QStringList activeWords_;  // upper case, trimmed
};

}  // namespace zanto
