#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace zanto {

// One prepared statement of the service and its open result. On SQLite it runs straight on the
// connection's handle (Qt's driver rebuilds the whole row description on every run and converts
// every column of every row, which made a point select cost three and a half times the engine's
// own); on the other engines it runs through Qt SQL.
class PreparedStatement {
public:
    struct Failure {
        qint32 number = 0;
        QString text;
    };

    virtual ~PreparedStatement() = default;

    // Prepares text on the connection; on failure returns nothing and fills *failure.
    static std::unique_ptr<PreparedStatement> prepare(QSqlDatabase db, const QString& text,
                                                      Failure* failure);

    // Runs with the values bound to the markers in order (markers without a value are NULL).
    // A select then stands on its first row, if any.
    virtual bool exec(const QVariantList& values, Failure* failure) = 0;
    // False when the statement would change the database (SQLite knows this before running it;
    // elsewhere the caller runs it in a read-only transaction).
    virtual bool onlyReads() const { return true; }
    virtual bool isSelect() const = 0;
    virtual bool atRow() const = 0;
    // Moves to the next row; false (and no current row) after the last.
    virtual bool next() = 0;
    virtual QVariant value(int column) const = 0;
    virtual QStringList columnNames() const = 0;
    virtual int rowsAffected() const = 0;
    // Closes the open result; the statement stays prepared.
    virtual void finish() = 0;
};

// Finalizes every statement prepared on the SQLite handles, so that a connection can close;
// the statements are inert afterwards.
void finalizeSqliteStatements();

}  // namespace zanto
