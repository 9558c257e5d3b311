#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVector>
#include <memory>

#include "LookupColumns.h"
#include "LookupStatement.h"

namespace zanto {

class clsAS400Query;

// The lookup behind a lookup control: runs the record source through the database service,
// with the typed text bound in place of "&TEXT" (LookupStatement), and reads the rows of the
// list, at most a given number of them.
class LookupEngine : public QObject {
    Q_OBJECT

public:
    struct Result {
        QVector<QVariantList> rows;
        // A statement ran (false when the typed text could not be bound or the source is
        // unusable: nothing was asked of the database).
        bool ran = false;
        // The statement failed; the service holds the error (showError).
        bool failed = false;
        // More rows matched than were read.
        bool truncated = false;
    };

    explicit LookupEngine(QObject* parent = nullptr);
    ~LookupEngine() override;

    // The record source and the settings that name its columns.
    void setSource(const QString& recordSource, const QStringList& keyItems, int cols);
    const QString& recordSource() const { return recordSource_; }
    const LookupStatement& statement() const { return statement_; }
    // Shared with the items read from the list (they keep it when the source changes).
    const std::shared_ptr<const LookupColumns>& columns() const { return columns_; }

    // Runs the lookup for the typed text; rowLimit > 0 bounds the rows read. Without duplicates,
    // a row equal in every column to an earlier one is left out.
    Result run(const QString& typed, int rowLimit, bool allowDuplicates);
    // The text run for a statement that reads at most rowLimit rows (> 0): the engine is asked
    // for one row more, to tell that there are more.
    static QString limitedText(const LookupStatement& statement, int rowLimit);

    // Shows the error of the last failed run, owned by the given window.
    void showError(QObject* parentForm) const;

private:
    QString recordSource_;
    LookupStatement statement_;
    std::shared_ptr<const LookupColumns> columns_;
    std::unique_ptr<clsAS400Query> query_;
};

}  // namespace zanto
