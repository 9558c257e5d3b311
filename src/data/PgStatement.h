#pragma once

#include <libpq-fe.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <string>
#include <vector>

#include "PreparedStatement.h"

namespace zanto {

class PgConnection;
struct PgPrepared;

// A statement prepared on a PostgreSQL connection (PgConnection::prepare) and the rows of its
// last run, held whole: the server keeps no portal open once exec() has returned.
//
// Each value is sent as text, which the server reads as the type of its marker's place (so a
// number compared with an integer column keeps the column's index, "05122024" bound into an
// integer column converts and "" compares with text); bytes go in binary form. A run whose
// server statement was evicted from the connection's cache, or was invalidated by a change of a
// table it reads, prepares the text again first. A failure that lost the connection is told
// with kConnectionLostNumber.
//
// Values read back by the column's type: whole numbers as qlonglong, numeric and floating point
// as double, boolean as bool, bytea as QByteArray, everything else (char, varchar, text, date...)
// as QString; SQL NULL as an invalid QVariant. libpq's result is held as it came; a value becomes
// a QVariant only when it is read.
class PgStatement final : public PreparedStatement {
public:
    PgStatement(PgConnection* connection, std::shared_ptr<PgPrepared> prepared);
    ~PgStatement() override;
    PgStatement(const PgStatement&) = delete;
    PgStatement& operator=(const PgStatement&) = delete;

    bool exec(const QVariantList& values, Failure* failure) override;
    bool isSelect() const override;
    int rowCount() const override;
    QVariant value(int row, int column) const override;
    QStringList columnNames() const override;
    int rowsAffected() const override;
    void clear() override;
    // With a bound, a select's rows come from the server one at a time (libpq's single-row
    // mode) and are held as they come; once they would take more, the server is told to stop
    // (a cancel request), the rest is read and dropped, and the run fails with
    // kHeldLimitNumber. Without one (0) the result is read whole.
    void setHeldLimit(size_t bytes) override { heldLimit_ = bytes; }

private:
    // The values in the form each marker takes (bindValues), then one run of the prepared
    // statement; *stale when the server no longer has it in a usable form (and nothing of it
    // ran).
    void bindValues(const QVariantList& values);
    PGresult* run(bool* stale);
    // run() under the held limit: the rows, as one result, or the failure that ended them;
    // tooLarge_ when the limit stopped them.
    PGresult* runInRows(bool* stale);
    void hold(PGresult* result);

    PgConnection* connection_;
    std::weak_ptr<void> alive_;
    bool select_ = false;
    std::shared_ptr<PgPrepared> prepared_;
    QString text_;
    // The values of the last run, as sent; their room is reused from run to run.
    std::vector<std::string> texts_;
    std::vector<const char*> pointers_;
    std::vector<int> lengths_;
    std::vector<int> formats_;
    // The result of the last run, and what every read of it needs, asked of it once.
    PGresult* result_ = nullptr;
    int rows_ = 0;
    int columns_ = 0;
    std::vector<Oid> types_;
    size_t heldLimit_ = 0;
    bool tooLarge_ = false;
};

}  // namespace zanto
