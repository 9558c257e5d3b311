/*
 * Turns the bytes of a CSV roll into checked entries and refusals. read decodes the whole input
 * first, lets CsvRecords cut the text into records, finds the header and works out each mapped
 * field's place in it. A later record then becomes a map of values by field and goes to
 * RollRules::take, which yields an entry or a reason. A missing header or column fails the whole
 * read, while a bad row costs only that row. A cancelled read still returns a result, holding what
 * was taken up to then.
 */
#include "RollReader.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include "core/roll/RollRules.h"

namespace zanto {

namespace {

// Windows-1252's characters for the bytes 0x80 to 0x9F (0 where it has none; those bytes are
// taken as Latin-1's control characters, as Windows itself does).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

QString fromWindows1252(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        // char may be signed; without the cast a byte from 0x80 up could turn negative and miss
        // the range test below.
        const auto b = static_cast<unsigned char>(c);
        char16_t u = b;
        if (b >= 0x80 && b <= 0x9F && kCp1252High[b - 0x80] != 0)
            u = kCp1252High[b - 0x80];
        *out++ = QChar(u);
    }
    return text;
}

// One record of RFC 4180 CSV: its fields and the line it begins on.
struct Record {
    QStringList fields;
    int line = 0;
    bool unclosedQuote = false;
};

// Splits the text record by record. Our own: Debian's C library for CSV (libcsv) has had no
// release in years, reads bytes before they are decoded, and tells no line numbers, which every
// refusal names. Line breaks are CRLF, LF or CR; inside quotes they belong to
// the value (as LF). A quote inside an unquoted value, or text after a closing quote, is kept as
// written.
class CsvRecords {
public:
    explicit CsvRecords(const QString& text) : text_(text) {}

    // Walks the text one character at a time, with quoted telling whether commas and line breaks
    // are data. For example, a,"b ""c""",d gives the three fields a, b "c" and d. Returns false
    // only when no text is left, so a line break at the very end adds no empty record.
    bool next(Record* record) {
        if (pos_ >= text_.size())
            return false;
        record->fields.clear();
        // Taken before the loop, because line breaks inside quotes move line_ on while the record
        // is being read.
        record->line = line_;
        record->unclosedQuote = false;
        QString field;
        bool quoted = false;
        bool wasQuoted = false;
        const qsizetype n = text_.size();
        while (pos_ < n) {
            const QChar c = text_.at(pos_);
            if (quoted) {
                if (c == QLatin1Char('"')) {
                    if (pos_ + 1 < n && text_.at(pos_ + 1) == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        pos_ += 2;
                        continue;
                    }
                    quoted = false;
                    ++pos_;
                    continue;
                }
                if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                    skipLineBreak();
                    field += QLatin1Char('\n');
                    continue;
                }
                field += c;
                ++pos_;
                continue;
            }
            if (c == QLatin1Char(',')) {
                record->fields << field;
                field.clear();
                wasQuoted = false;
                ++pos_;
                continue;
            }
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                skipLineBreak();
                record->fields << field;
                return true;
            }
            if (c == QLatin1Char('"') && field.isEmpty() && !wasQuoted) {
                quoted = true;
                wasQuoted = true;
                ++pos_;
                continue;
            }
            field += c;
            ++pos_;
        }
        // The text ended without a line break: the last record is handed out here, and still being
        // inside quotes marks it as unclosed.
        record->unclosedQuote = quoted;
        record->fields << field;
        return true;
    }

    qsizetype position() const { return pos_; }

private:
    void skipLineBreak() {
        // CR and LF together count as one line, or a CRLF file would be numbered twice as fast.
        // pos_ must stand on a line break character.
        if (text_.at(pos_) == QLatin1Char('\r') && pos_ + 1 < text_.size() &&
            text_.at(pos_ + 1) == QLatin1Char('\n'))
            ++pos_;
        ++pos_;
        ++line_;
    }

    // Held by reference: the text must outlive this object, as the local in read does.
    const QString& text_;
    qsizetype pos_ = 0;
    int line_ = 1;
};

bool isEmptyRecord(const Record& r) {
    for (const QString& f : r.fields)
        if (!f.trimmed().isEmpty())
            return false;
    return true;
}

}  // namespace

RollReader::RollReader(RollMap map) : map_(std::move(map)) {}

QString RollReader::decode(const QByteArray& bytes) {
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    else if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(data.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                         : QStringConverter::Utf16BE);
        return utf16(data.mid(2));
    }
    // Stateless makes a sequence cut off at the end of the data an error, instead of being kept
    // for a next call. Converting to QString runs the decoder, so hasError must be asked after it.
    // A single invalid byte anywhere sends the whole input to Windows-1252.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(data);
    if (!utf8.hasError())
        return text;
    return fromWindows1252(data);
}

std::optional<RollReader::Result> RollReader::readFile(const QString& path,
                                                       const RollProgress& progress,
                                                       QString* error) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("The roll %1 cannot be read: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return read(file.readAll(), progress, error);
}

std::optional<RollReader::Result> RollReader::read(const QByteArray& bytes,
                                                   const RollProgress& progress,
                                                   QString* error) const {
    const QString text = decode(bytes);
    CsvRecords records(text);
    Record record;
    // The header: the first row that is not empty.
    bool haveHeader = false;
    while (records.next(&record))
        if (!isEmptyRecord(record)) {
            haveHeader = true;
            break;
        }
    if (!haveHeader) {
        if (error)
            *error = QStringLiteral("The roll is empty: it has no header row.");
        return std::nullopt;
    }
    QHash<QString, int> headerPlaces;
    for (int i = 0; i < record.fields.size(); ++i) {
        const QString h = record.fields.at(i).simplified().toUpper();
        // When two columns share a header text, the first one is used.
        if (!headerPlaces.contains(h))
            headerPlaces.insert(h, i);
    }
    const int headerSize = int(record.fields.size());
    QList<QPair<RollField, int>> places;
    QStringList lacking;
    // Relies on Regis being the first and Admitted the last value of RollField, without gaps; a
    // field added after Admitted would not be looked up.
    for (int f = int(RollField::Regis); f <= int(RollField::Admitted); ++f) {
        const auto field = static_cast<RollField>(f);
        if (!map_.carries(field))
            continue;
        const QString h = map_.column(field).simplified().toUpper();
        if (!headerPlaces.contains(h))
            lacking << QStringLiteral("\"%1\" (%2)").arg(map_.column(field), RollMap::keyOf(field));
        else
            places.append({field, headerPlaces.value(h)});
    }
    if (!lacking.isEmpty()) {
        if (error)
            *error = QStringLiteral("The roll's header (line %1) lacks the column%2 %3.")
                         .arg(record.line)
                         .arg(lacking.size() > 1 ? QStringLiteral("s") : QString())
                         .arg(lacking.join(QStringLiteral(", ")));
        return std::nullopt;
    }

    Result result;
    // Holds only rows that were taken, so a refused row does not block a later, good row of the
    // same number.
    QHash<qint32, int> linesOf;  // registration number -> the line it was taken from
    // Counted in characters of the decoded text, the unit of position(), not in bytes of the file.
    const qint64 total = text.size();
    qsizetype reported = 0;
    while (records.next(&record)) {
        if (progress && records.position() - reported >= 65536) {
            reported = records.position();
            if (!progress(RollStage::Reading, reported, total)) {
                result.cancelled = true;
                return result;
            }
        }
        // A lone quote at the end of the file leaves a record without text; it must still be
        // refused, not skipped.
        if (isEmptyRecord(record) && !record.unclosedQuote)
            continue;
        ++result.rows;
        QHash<RollField, QString> values;
        // Filled before the width check, because a refusal quotes the number and name; value()
        // gives an empty string for a place past the end of a short row.
        for (const auto& [field, place] : places)
            values.insert(field, record.fields.value(place));
        const auto refuse = [&](const QString& reason) {
            result.refused.append(
                {record.line, values.value(RollField::Regis).trimmed(),
                 values.value(map_.carries(RollField::Name) ? RollField::Name : RollField::LastName)
                     .trimmed(),
                 reason});
        };
        // Tested before the width, since an open quote swallows the rest of the file and the
        // number of values would then be a misleading reason.
        if (record.unclosedQuote) {
            refuse(QStringLiteral("A quoted value is not closed before the end of the file."));
            continue;
        }
        if (record.fields.size() != headerSize) {
            refuse(QStringLiteral("The row has %1 values, the header %2.")
                       .arg(record.fields.size())
                       .arg(headerSize));
            continue;
        }
        QString reason;
        std::optional<RollEntry> entry = RollRules::take(values, map_, record.line, &reason);
        if (!entry) {
            refuse(reason);
            continue;
        }
        if (const auto seen = linesOf.constFind(entry->regis); seen != linesOf.constEnd()) {
            refuse(QStringLiteral("Registration number %1 is on the roll already (line %2).")
                       .arg(entry->regis)
                       .arg(*seen));
            continue;
        }
        linesOf.insert(entry->regis, entry->line);
        result.entries.append(std::move(*entry));
    }
    // The final report can cancel as well; the rows are then all read but the result is marked as
    // cancelled.
    if (progress && !progress(RollStage::Reading, total, total))
        result.cancelled = true;
    return result;
}

}  // namespace zanto
