#pragma once

#include <QString>
#include <optional>

#include "InputControl.h"
#include "core/condition/SqlCondition.h"

class QPlainTextEdit;

namespace zanto {

// The free selection condition of a search: a text box for a condition on the columns of
// library.table (settings library and table, e.g. "LEXLIB" and "LAWADR"), optionally followed
// by an Order By part. WhereClause and OrderByClause are its two parts, split and checked as
// SqlCondition describes. IsValid() tells the user what is wrong with a refused text (a message
// box titled "Error", OK only), puts the focus into the box and returns false. The text is
// checked once until it changes: IsValid, WhereClause and OrderByClause of one search share it.
//
// Text is what was typed ("" when empty). Enter without Shift is left to the window (its
// default button searches); Shift+Enter starts a new line; Tab moves on. Change is raised on
// every change, typed or set by code.
class TextSQL : public InputControl {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE setText NOTIFY Change)
    Q_PROPERTY(QString WhereClause READ WhereClause)
    Q_PROPERTY(QString OrderByClause READ OrderByClause)
    Q_PROPERTY(QString library READ library WRITE setLibrary)
    Q_PROPERTY(QString table READ table WRITE setTable)

public:
    explicit TextSQL(QWidget* parent = nullptr);
    ~TextSQL() override;

    QString Text() const;
    void setText(const QString& text);
    QString WhereClause() const;
    QString OrderByClause() const;
    Q_INVOKABLE bool IsValid();

    QString library() const { return library_; }
    void setLibrary(const QString& library) { library_ = library; }
    QString table() const { return table_; }
    void setTable(const QString& table) { table_ = table; }

    QPlainTextEdit* textEdit() const { return edit_; }

signals:
    void Change();

protected:
    bool entryKeyPress(QWidget* entry, QKeyEvent* event) override;

private:
    const SqlCondition& checked() const;

    QPlainTextEdit* edit_;
    QString library_;
    QString table_;
    // The check of the current text; none when the text changed since.
    mutable std::optional<SqlCondition> checked_;
};

}  // namespace zanto
