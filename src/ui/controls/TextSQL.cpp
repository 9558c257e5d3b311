#include "TextSQL.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include "InnerEntry.h"
#include "core/condition/SqlCondition.h"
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
    connect(edit_, &QPlainTextEdit::textChanged, this, &TextSQL::Change);
}

TextSQL::~TextSQL() = default;

QString TextSQL::Text() const {
    return edit_->toPlainText();
}

void TextSQL::setText(const QString& text) {
    if (text != edit_->toPlainText())
        edit_->setPlainText(text);
}

QString TextSQL::WhereClause() const {
    return SqlCondition(Text()).whereClause();
}

QString TextSQL::OrderByClause() const {
    return SqlCondition(Text()).orderByClause();
}

bool TextSQL::IsValid() {
    const SqlCondition condition(Text());
    if (condition.isValid())
        return true;
    if (isEnabled())
        SetFocus();
    MessageBox::show(window(), condition.error(), QStringLiteral("Error"),
                     MessageBox::Buttons::OkOnly, MessageBox::Icon::None);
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
