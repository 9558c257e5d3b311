/*
 * A line edit wrapped as a control that adapts what the user types to its case and data type
 * settings. Each edit goes through the validator TypingRules, which works out the inserted part
 * from shown_, passes it to adaptTyped() and puts the result back. textChanged then brings shown_
 * up to date and raises Change. Text set by code takes the same path, but settingText_ makes the
 * validator let it through unchanged.
 */
#include "AlphaMericBox.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QValidator>

#include "InnerEntry.h"
#include "core/format/TypedInsertion.h"
#include "ui/forms/KeyCodes.h"

namespace zanto {

// Applies the case and data type to what was typed or pasted, from the text before the edit.
class AlphaMericBox::TypingRules : public QValidator {
public:
    explicit TypingRules(AlphaMericBox* box) : QValidator(box), box_(box) {}

    State validate(QString& input, int& pos) const override {
        if (box_->settingText_)
            return Acceptable;
        // shown_ still holds the text before this edit, because textChanged comes only after
        // validation.
        const TypedInsertion edit(box_->shown_, input, pos);
        const QString inserted = edit.inserted(input);
        const QString adapted = box_->adaptTyped(inserted);
        if (adapted == inserted)
            return Acceptable;
        // With digits only, "x" typed at the cursor is refused here. Typed over a selected "12" it
        // is not: the removal stands and the entry becomes empty.
        if (adapted.isEmpty() && edit.removedCount() == 0)
            return Invalid;  // nothing typed was taken: the edit is undone, nothing changes
        // With digits only, a pasted "1a2" goes in as "12".
        input = edit.replaceInserted(input, adapted, pos);
        return Acceptable;
    }

private:
    AlphaMericBox* box_;
};

AlphaMericBox::AlphaMericBox(QWidget* parent)
    : InputControl(parent), rules_(new TypingRules(this)) {
    auto* entry = new InnerEntry<QLineEdit>(this);
    edit_ = entry;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit_);
    edit_->setValidator(rules_);
    edit_->setMaxLength(32767);
    addEntry(entry, entry);
    setValidatesOnLeave(true);
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Updated before Change goes out, so that an edit made by a handler is compared with the
        // current text.
        shown_ = text;
        emit Change();
    });
}

AlphaMericBox::~AlphaMericBox() {
    // The entry outlives this part of the control (the widget base deletes it), and losing the
    // focus then would ask rules and handlers of a control that is no more.
    edit_->setValidator(nullptr);
    edit_->disconnect(this);
}

QString AlphaMericBox::Text() const {
    return edit_->text();
}

void AlphaMericBox::setText(const QString& text) {
    // textChanged is emitted inside setText(), so handlers of Change run while the flag is still
    // set.
    settingText_ = true;
    edit_->setText(text);
    settingText_ = false;
}

double AlphaMericBox::Value() const {
    bool ok = false;
    // The C locale reads "12.5" with a point whatever the system's settings are.
    const double value = QLocale::c().toDouble(edit_->text().trimmed(), &ok);
    return ok ? value : 0.0;
}

void AlphaMericBox::setValue(double value) {
    // Shown without decimals or exponent: 12.6 becomes "13", and Value() then returns 13.
    setText(value == 0.0 ? QString() : QLocale::c().toString(value, 'f', 0));
}

QString AlphaMericBox::SelText() const {
    return edit_->selectedText();
}

void AlphaMericBox::setMaxlength(int length) {
    maxlength_ = length;
    // 32767 is QLineEdit's own default and serves as "no limit"; maxlength_ keeps the number as
    // given.
    edit_->setMaxLength(length > 0 ? length : 32767);
}

void AlphaMericBox::setAlignment(int alignment) {
    alignment_ = alignment;
    Qt::Alignment a = Qt::AlignLeft;
    if (alignment == Right)
        a = Qt::AlignRight;
    else if (alignment == Centre)
        a = Qt::AlignHCenter;
    edit_->setAlignment(a | Qt::AlignVCenter);
}

QString AlphaMericBox::adaptTyped(const QString& inserted) const {
    QString out;
    out.reserve(inserted.size());
    for (QChar c : inserted) {
        // Characters are refused before the case is changed: with Letters and UpperCase, "a1 b"
        // becomes "A B".
        if (datatype_ == Digits && !c.isDigit())
            continue;
        if (datatype_ == Letters && !c.isLetter() && c != QLatin1Char(' '))
            continue;
        if (casetype_ == UpperCase)
            c = c.toUpper();
        else if (casetype_ == LowerCase)
            c = c.toLower();
        out.append(c);
    }
    return out;
}

void AlphaMericBox::validateLeaving(bool& cancel) {
    emit Validate(cancel);
}

void AlphaMericBox::entryKeyReleased(QWidget*, QKeyEvent* event) {
    // A key held down can send repeated releases; only the real one raises KeyUp.
    if (!event->isAutoRepeat())
        emit KeyUp(VirtualKeyCode(*event), ShiftState(event->modifiers()));
}

}  // namespace zanto
