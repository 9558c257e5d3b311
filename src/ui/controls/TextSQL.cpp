/*
 * Holds a multi-line entry and hands its text to SqlCondition, keeping the result in checked_. A
 * text change empties that cache, and checked() fills it again when a caller next asks. IsValid()
 * reports a refused text to the user, while the two clause getters stay silent.
 */
#include "TextSQL.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include "InnerEntry.h"
#include "ui/forms/MessageBox.h"

namespace zanto {

TextSQL::TextSQL(QWidget* parent) : InputControl(parent) {
    auto* entry = new InnerEntry<QPlainTextEdit>(this);
    edit_ = entry;
    edit_->setTabChangesFocus(true);
    edit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit_);
    addEntry(entry, entry);
    // Connected before Change because Qt calls slots in the order they were connected: a handler
    // of Change that asks for WhereClause() then gets the new text's result.
    connect(edit_, &QPlainTextEdit::textChanged, this, [this] { checked_.reset(); });
    connect(edit_, &QPlainTextEdit::textChanged, this, &TextSQL::Change);
}

TextSQL::~TextSQL() = default;

QString TextSQL::Text() const {
    return edit_->toPlainText();
}

void TextSQL::setText(const QString& text) {
    // Writing an equal text again would raise Change and throw away the undo history.
    if (text != edit_->toPlainText())
        edit_->setPlainText(text);
}

const SqlCondition& TextSQL::checked() const {
    if (!checked_)
        checked_.emplace(Text());
    return *checked_;
}

QString TextSQL::WhereClause() const {
    return checked().whereClause();
}

QString TextSQL::OrderByClause() const {
    return checked().orderByClause();
}

bool TextSQL::IsValid() {
    if (checked().isValid())
        return true;
    // A copy: the text may change while the box is open.
    const QString error = checked().error();
    if (isEnabled())
        SetFocus();
    MessageBox::show(window(), error, QStringLiteral("Error"), MessageBox::Buttons::OkOnly,
                     MessageBox::Icon::None);
    return false;
}

bool TextSQL::entryKeyPress(QWidget*, QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & Qt::ShiftModifier)) {
        event->ignore();  // to the window: its default button
        return true;
    }
    return false;
}

}  // namespace zanto
