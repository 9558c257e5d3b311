#include "LookupEngine.h"

#include <QSet>
#include <vector>

#include "data/clsAS400Query.h"

namespace zanto {

LookupEngine::LookupEngine(QObject* parent)
    : QObject(parent), columns_(std::make_shared<LookupColumns>()) {}

LookupEngine::~LookupEngine() = default;

void LookupEngine::setSource(const QString& recordSource, const QStringList& keyItems, int cols) {
    if (recordSource != recordSource_) {
        recordSource_ = recordSource;
        statement_ = LookupStatement::fromRecordSource(recordSource);
        if (query_)
            query_->CloseQuery();
    }
    columns_ =
        std::make_shared<LookupColumns>(LookupStatement::selectNames(recordSource), keyItems, cols);
}

LookupEngine::Result LookupEngine::run(const QString& typed, int rowLimit, bool allowDuplicates) {
    Result result;
    QVariantList values;
    if (!statement_.bind(typed, &values))
        return result;
    if (!query_) {
        query_ = std::make_unique<clsAS400Query>();
        // The statement text stays the same from keystroke to keystroke; only the values change.
        query_->setPrepared(true);
    }
    result.ran = true;
    // The engine is asked for no more rows than the list shows, and one to tell that there are
    // more, so a one-letter prefix stops early instead of reading every match.
    const int asked = rowLimit + 1;
    query_->Execute(rowLimit > 0 ? limitedText(statement_, rowLimit) : statement_.sql(), values);
    if (query_->lastErrorNumber() != 0 || !query_->lastErrorText().isEmpty()) {
        result.failed = true;
        return result;
    }
    // Each column is found by its name once per run; the rows are read by place.
    const int columnCount = columns_->count();
    std::vector<int> places;
    places.reserve(static_cast<size_t>(columnCount));
    for (int c = 0; c < columnCount; ++c) {
        const QString name = columns_->fieldName(c);
        places.push_back(name.isEmpty() ? -1 : query_->fieldIndex(name));
    }
    QSet<QString> seen;
    int read = 0;
    while (!query_->EOF()) {
        ++read;
        if (rowLimit > 0 && result.rows.size() >= rowLimit) {
            result.truncated = true;
            break;
        }
        QVariantList row;
        row.reserve(columnCount);
        for (const int place : places)
            row << query_->fieldAt(place);
        if (!allowDuplicates) {
            QString key;
            for (const QVariant& v : row) {
                key += v.toString();
                key += QChar(0x1f);
            }
            if (seen.contains(key)) {
                query_->MoveNext();
                continue;
            }
            seen.insert(key);
        }
        result.rows.append(row);
        query_->MoveNext();
    }
    // Rows left out as duplicates: the engine may hold more than it was asked for.
    if (rowLimit > 0 && read >= asked)
        result.truncated = true;
    query_->CloseQuery();
    return result;
}

QString LookupEngine::limitedText(const LookupStatement& statement, int rowLimit) {
    return statement.sql() + QStringLiteral(" Fetch First %1 Rows Only").arg(rowLimit + 1);
}

void LookupEngine::showError(QObject* parentForm) const {
    if (query_)
        query_->ShowError(parentForm);
}

}  // namespace zanto
