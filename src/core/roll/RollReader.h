#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

#include "core/roll/RollEntry.h"
#include "core/roll/RollMap.h"

namespace zanto {

// Reads a bar's roll: RFC 4180 CSV (quoted fields with commas, doubled quotes and line breaks;
// CRLF or LF), with or without a byte-order mark, UTF-8, or Windows-1252 when the file is not
// valid UTF-8. The first row is the header; the map names the columns. Empty lines are skipped.
//
// Every value is checked with the attorney editor's own rules and the registry's limits
// (RollRules); a row that fails one is refused with its line number and reason and taken no
// further, and so is a second row of a registration number.
class RollReader {
public:
    struct Result {
        QList<RollEntry> entries;
        QList<RollRefusal> refused;
        qint64 rows = 0;  // data rows read (entries and refusals)
        bool cancelled = false;
    };

    explicit RollReader(RollMap map);

    // Nothing, with the reason in *error, when the file cannot be read or its header lacks a
    // column of the map.
    std::optional<Result> readFile(const QString& path, const RollProgress& progress,
                                   QString* error) const;
    std::optional<Result> read(const QByteArray& bytes, const RollProgress& progress,
                               QString* error) const;

    // The file's bytes as text: the byte-order mark dropped, UTF-8 when valid, else
    // Windows-1252.
    static QString decode(const QByteArray& bytes);

private:
    RollMap map_;
};

}  // namespace zanto
