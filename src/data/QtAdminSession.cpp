#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "AdminSession.h"
#include "BindValue.h"
#include "DatabaseFailure.h"

namespace zanto {

namespace {

// A value as the session hands it on: whole numbers as qint64, NULL as a null QVariant.
QVariant sessionValue(const QVariant& v) {
    if (v.isNull())
        return {};
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return QVariant::fromValue<qint64>(v.toLongLong());
        default:
            return v;
    }
}

// SQLite and ODBC through Qt SQL. A statement with values is prepared once per text and kept
// (the demo court's multi-row INSERTs run thousands of times); one without values runs as it
// stands, so that DDL and PRAGMAs work on every driver. A query is finished as soon as its rows
// are read: nothing holds a read snapshot or a cursor between statements.
class QtAdminSession final : public AdminSession {
public:
    QtAdminSession(QSqlDatabase db, Dialect dialect) : db_(db), dialect_(dialect) {}
    ~QtAdminSession() override { prepared_.clear(); }

    Dialect dialect() const override { return dialect_; }

    bool exec(const QString& text, const QVariantList& values, QList<QVariantList>* rows,
              QString* error) override {
        rowsAffected_ = 0;
        QSqlQuery once(db_);
        QSqlQuery* q = &once;
        bool ok = false;
        if (values.isEmpty()) {
            once.setForwardOnly(true);
            ok = once.exec(text);
        } else {
            q = preparedFor(text, error);
            if (!q)
                return false;
            for (int i = 0; i < values.size(); ++i)
                q->bindValue(i, bindableValue(values.at(i)));
            ok = q->exec();
        }
        if (!ok) {
            if (error)
                *error = failureOf(q->lastError()).text;
            q->finish();
            return false;
        }
        rowsAffected_ = q->numRowsAffected();
        if (rows) {
            rows->clear();
            if (q->isSelect()) {
                const int columns = q->record().count();
                while (q->next()) {
                    QVariantList row;
                    row.reserve(columns);
                    for (int c = 0; c < columns; ++c)
                        row << sessionValue(q->value(c));
                    rows->append(std::move(row));
                }
            }
        }
        q->finish();
        return true;
    }

    qint64 rowsAffected() const override { return rowsAffected_; }

    bool begin(QString* error) override {
        if (db_.transaction())
            return true;
        if (error)
            *error = failureOf(db_.lastError()).text;
        return false;
    }

    bool commit(QString* error) override {
        if (db_.commit())
            return true;
        if (error)
            *error = failureOf(db_.lastError()).text;
        db_.rollback();
        return false;
    }

    void rollback() override { db_.rollback(); }

private:
    // Few texts are run with values (the bulk inserter's two shapes per table, the catalog's
    // queries); past the bound the kept queries are dropped and prepared again as needed.
    static constexpr int kKeptStatements = 32;

    QSqlQuery* preparedFor(const QString& text, QString* error) {
        if (const auto found = prepared_.find(text); found != prepared_.end())
            return found->get();
        if (prepared_.size() >= kKeptStatements)
            prepared_.clear();
        auto q = std::make_shared<QSqlQuery>(db_);
        q->setForwardOnly(true);
        if (!q->prepare(text)) {
            if (error)
                *error = failureOf(q->lastError()).text;
            return nullptr;
        }
        return prepared_.insert(text, std::move(q))->get();
    }

    QSqlDatabase db_;
    Dialect dialect_;
    QHash<QString, std::shared_ptr<QSqlQuery>> prepared_;
    qint64 rowsAffected_ = 0;
};

}  // namespace

std::unique_ptr<AdminSession> AdminSession::onQt(QSqlDatabase db, Dialect dialect) {
    return std::make_unique<QtAdminSession>(db, dialect);
}

}  // namespace zanto
