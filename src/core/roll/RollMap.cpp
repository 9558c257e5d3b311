/*
 * Builds the link between registry fields and the column headers of a roll, and keeps the status
 * words that mean active. fromFile turns the file into text and leaves the parsing to fromText,
 * which starts without columns and fills the map through setColumn and setActiveWords, one line at
 * a time. The first bad line ends the parse, so a caller gets a complete map or none. The required
 * columns are checked in fromText alone; a map filled through the setters is not checked.
 */
#include "RollMap.h"

#include <QFile>

namespace zanto {

namespace {

struct Key {
    RollField field;
    const char* key;
};

// fromText accepts these spellings and keyOf returns them, so both directions agree. Keys must
// stay lower case, because fromText lowers a line's key before it compares.
constexpr Key kKeys[] = {
    {RollField::Regis, "regis"},       {RollField::Name, "name"},
    {RollField::LastName, "last"},     {RollField::FirstName, "first"},
    {RollField::MiddleName, "middle"}, {RollField::Suffix, "suffix"},
    {RollField::Status, "status"},     {RollField::Firm, "firm"},
    {RollField::Street1, "street1"},   {RollField::Street2, "street2"},
    {RollField::City, "city"},         {RollField::State, "state"},
    {RollField::Zip, "zip"},           {RollField::Phone, "phone"},
    {RollField::Email, "email"},       {RollField::Admitted, "admitted"},
};

QString normalWord(const QString& word) {
    // Stored words and a roll's status both pass through here, so "Active -  Good Standing" with
    // two blanks still equals "ACTIVE - GOOD STANDING".
    return word.simplified().toUpper();
}

}  // namespace

RollMap RollMap::plain() {
    RollMap map;
    for (RollField field : {RollField::Regis, RollField::Name, RollField::Status, RollField::Firm,
                            RollField::Street1, RollField::Street2, RollField::City,
                            RollField::State, RollField::Zip, RollField::Phone, RollField::Email})
        map.setColumn(field, keyOf(field));
    map.setActiveWords({QStringLiteral("ACTIVE")});
    return map;
}

QString RollMap::keyOf(RollField field) {
    for (const Key& k : kKeys)
        if (k.field == field)
            return QLatin1String(k.key);
    return {};
}

void RollMap::setColumn(RollField field, const QString& header) {
    const QString h = header.trimmed();
    // An empty header takes the field out of the map, so a line such as "zip =" undoes an earlier
    // one and carries() turns false.
    if (h.isEmpty())
        columns_.remove(field);
    else
        columns_.insert(field, h);
}

void RollMap::setActiveWords(const QStringList& words) {
    activeWords_.clear();
    for (const QString& w : words)
        if (!w.trimmed().isEmpty())
            activeWords_ << normalWord(w);
}

bool RollMap::isActive(const QString& status) const {
    if (!carries(RollField::Status))
        return true;
    return activeWords_.contains(normalWord(status));
}

std::optional<RollMap> RollMap::fromFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error =
                QStringLiteral("The map file %1 cannot be read: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    std::optional<RollMap> map = fromText(text, error);
    if (!map && error)
        *error = QStringLiteral("%1: %2").arg(path, *error);
    return map;
}

std::optional<RollMap> RollMap::fromText(const QString& text, QString* error) {
    RollMap map;
    map.setActiveWords({QStringLiteral("ACTIVE")});
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Only the first equals sign splits the line, so a header may contain one itself. Without
        // one, indexOf gives -1 and the test below refuses the line.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString key = line.left(equals).trimmed().toLower();
        const QString value = line.mid(equals + 1).trimmed();
        if (equals < 0 || key.isEmpty()) {
            if (error)
                *error = QStringLiteral("line %1 is not \"key = value\".").arg(i + 1);
            return std::nullopt;
        }
        if (key == QLatin1String("active")) {
            // A later active line replaces the words of an earlier one. An empty value leaves no
            // word, so a roll with a status column then has no active attorney.
            map.setActiveWords(value.split(QLatin1Char(',')));
            continue;
        }
        bool known = false;
        for (const Key& k : kKeys)
            if (key == QLatin1String(k.key)) {
                map.setColumn(k.field, value);
                known = true;
            }
        if (!known) {
            if (error)
                *error = QStringLiteral("line %1 names no field of the registry (\"%2\").")
                             .arg(i + 1)
                             .arg(key);
            return std::nullopt;
        }
    }
    // Asked after the last line, since a later line can still set or clear a column.
    if (!map.carries(RollField::Regis)) {
        if (error)
            *error = QStringLiteral("the map names no column for the registration number (regis).");
        return std::nullopt;
    }
    if (!map.carries(RollField::Name) && !map.carries(RollField::LastName)) {
        if (error)
            *error = QStringLiteral("the map names no column for the name (name, or last).");
        return std::nullopt;
    }
    return map;
}

}  // namespace zanto
