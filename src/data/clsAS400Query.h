#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <cstdio>
#include <memory>
#include <vector>

#include "ColumnPlaces.h"
#include "PreparedStatement.h"

// The service's end-of-result member is called EOF, which <cstdio> defines as a macro. Code that
// includes this header and needs the C constant uses std::char_traits<char>::eof().
#ifdef EOF
#undef EOF
#endif

namespace zanto {

// The database service: holds one statement and its open result. All objects share the
// thread's connection (Database), which opens on first use, so a new object is ready for use.
// Statements are written for DB2 for i and translated for the engine behind the connection.
//
// An object keeps the last few statements it ran prepared, by text, so that one that runs
// several texts in turn (the editor's save and its name cascade, the hub switching searches)
// prepares each once; the engines keep them per connection too, for the next object.
class clsAS400Query : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString SQL READ SQL WRITE setSQL)
    Q_PROPERTY(bool Prepared READ isPrepared WRITE setPrepared)

public:
    explicit clsAS400Query(QObject* parent = nullptr);
    ~clsAS400Query() override;

    QString SQL() const { return sql_; }
    void setSQL(const QString& statement);
    // Statements run many times keep their prepared form; results do not depend on it.
    void setPrepared(bool prepared) { prepared_ = prepared; }
    bool isPrepared() const { return prepared_; }
    // Statements of a read-only object only read: text with a second statement (a ";" outside
    // the literals) is refused before anything runs, and the statement runs where the engine
    // itself refuses writes (SQLite refuses a statement that would write before running it;
    // PostgreSQL runs it in a READ ONLY transaction with a time limit; SQLite with query_only, a
    // time limit and limits on values and memory). Over ODBC only the first
    // rule can be kept: the data source's user should be one that may only read.
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool isReadOnly() const { return readOnly_; }

    // Runs statement (the held SQL when empty) with Params bound to its "?" markers in order.
    // Returns the rows affected; for a SELECT 1 when a row is current and 0 when none, the object
    // then standing on the first row. A failure raises Error before returning and returns 0 with
    // EOF true. The two optional integers are accepted and ignored. A read outside a
    // transaction that finds the connection lost runs once more on a new connection first.
    qint32 Execute(const QString& statement = QString(), const QVariantList& Params = {},
                   qint32 Option1 = -1, qint32 Option2 = -1);
    bool EOF() const;
    // The value of a column (name or alias, any case) of the current row; invalid when none.
    QVariant FieldValue(const QString& Name) const;
    // For callers that walk many rows: the place of a column (name or alias, any case) in the
    // rows of the last statement run, -1 when it has none; and the value at that place in the
    // current row (invalid when none). A place holds until the next Execute.
    int fieldIndex(const QString& Name) const;
    QVariant fieldAt(int column) const;
    void MoveNext();
    void CloseQuery();
    // Shows the last error to the user, owned by the given window.
    void ShowError(QObject* ParentForm) const;

    qint32 lastErrorNumber() const { return errorNumber_; }
    QString lastErrorText() const { return errorText_; }
    // True when the last statement failed because a row with its key exists already (another
    // user took the number at the same moment), on any of the engines.
    bool lastErrorIsKeyViolation() const;
    // True when the last statement failed because the connection to the server was lost (a
    // restart, a failover, a session ended): nothing of an open transaction was kept, and the
    // next statement runs on a new connection. A read outside a transaction has been run once
    // more on a new connection before this is told.
    bool lastErrorIsConnectionLost() const;
    // True when the engine gave the last statement up to end a deadlock or a serialisation
    // conflict with another clerk's transaction: run again whole, the work may well succeed.
    bool lastErrorIsTransient() const;
    // True when the engine refused the statement for what it says: its syntax, a name, function
    // or type it does not know or that does not fit, a value it cannot read or compute (SQLSTATE
    // classes 21, 22 and 42 but for a missing right; SQLite's SQL errors; DB2 for i's SQLCODEs
    // of those kinds; over PostgreSQL's ODBC driver, which gives no SQLSTATE, a syntax error).
    // False for everything else: a lost connection, a refused login or right, a limit that
    // stopped it, a busy or broken database, a refusal of this service.
    bool lastErrorIsInTheStatement() const;

    // The error numbers of a read-only object's statement that the engine stopped: past the
    // time limit (Database::readOnlyTimeLimit), or past the memory it may use.
    static constexpr qint32 kStoppedNumber = -952;
    static constexpr qint32 kTooLargeNumber = -904;

signals:
    void Error(qint32& ErrNumber, QString& ErrDescription);

private:
    // A statement the object ran, kept prepared.
    struct Kept {
        // The statement as written.
        QString text;
        // Prepared for a read-only run (on PostgreSQL possibly on a connection of its own).
        bool readOnly = false;
        std::unique_ptr<PreparedStatement> statement;
        // The columns' places by name, checked against the statement's names when first asked
        // for after a run.
        ColumnPlaces columns;
        bool columnsChecked = false;
        quint64 lastUse = 0;
    };
    static constexpr size_t kKeptStatements = 8;

    bool prepare(PreparedStatement::Failure* failure);
    // Prepares and runs the statement once (on PostgreSQL a read-only one in its READ ONLY
    // transaction); false with *failure when it failed.
    bool runOnce(const QVariantList& Params, PreparedStatement::Failure* failure);
    void fail(qint32 number, const QString& text);
    bool holds(const Kept& kept) const;
    void select(Kept* kept);
    // The current statement failed: some engines keep it unusable, so it is prepared afresh.
    void discardCurrent();
    void discardAll();
    // The current statement's columns by name, checked against its names once per run: they
    // stay the same from run to run unless a table changed its columns.
    ColumnPlaces& currentColumns() const {
        if (!current_->columnsChecked) {
            current_->columns.follow(query_->columnNames());
            current_->columnsChecked = true;
        }
        return current_->columns;
    }

    QString sql_;
    bool prepared_ = false;
    bool readOnly_ = false;
    std::vector<std::unique_ptr<Kept>> kept_;
    // The statement run last, and its prepared form.
    Kept* current_ = nullptr;
    PreparedStatement* query_ = nullptr;
    quint64 useClock_ = 0;
    // The connection the kept statements were prepared on (Database::generation()).
    quint64 generation_ = 0;
    // The current row among the rows_ the statement holds; past the last one is EOF.
    int row_ = 0;
    int rows_ = 0;
    qint32 errorNumber_ = 0;
    QString errorText_;
};

}  // namespace zanto
