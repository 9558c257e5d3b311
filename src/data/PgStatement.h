#pragma once

#include <libpq-fe.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>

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
// as QString; SQL NULL as an invalid QVariant.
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

private:
    // Runs the prepared statement once; *stale when the server no longer has it in a usable
    // form (and nothing of it ran).
    PGresult* run(const QVariantList& values, bool* stale);

    PgConnection* connection_;
    std::weak_ptr<void> alive_;
    bool select_ = false;
    std::shared_ptr<PgPrepared> prepared_;
    QString text_;
    PGresult* result_ = nullptr;
};

}  // namespace zanto
