#include "MaskedNumberBox.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>

#include "InnerEntry.h"

namespace zanto {

namespace {
const QChar kBlank = QLatin1Char('_');
}

MaskedNumberBox::MaskedNumberBox(const QString& mask, QWidget* parent)
    : InputControl(parent), mask_(mask) {
    auto* entry = new InnerEntry<QLineEdit>(this);
    edit_ = entry;
    for (QChar c : mask)
        if (c == QLatin1Char('0'))
            ++digitCount_;
    QString inputMask;
    for (QChar c : mask) {
        if (c != QLatin1Char('0'))
            inputMask += QLatin1Char('\\');
        inputMask += c;
    }
    edit_->setInputMask(inputMask + QLatin1Char(';') + kBlank);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit_);
    addEntry(entry, entry);
    // The line edit reports a key it refused (a letter, a digit past the end) as a change too.
    shown_ = edit_->displayText();
    // textEdited follows textChanged when the change was the user's.
    connect(edit_, &QLineEdit::textChanged, this, [this] {
        changePending_ = edit_->displayText() != shown_;
        if (!changePending_)
            return;
        shown_ = edit_->displayText();
        emit changed();
    });
    connect(edit_, &QLineEdit::textEdited, this, [this] {
        if (changePending_)
            emit edited();
        changePending_ = false;
    });
}

MaskedNumberBox::~MaskedNumberBox() = default;

QString MaskedNumberBox::displayText() const {
    return edit_->displayText();
}

QString MaskedNumberBox::digitsAt(int first, int count) const {
    const QString shown = edit_->displayText();
    QString out;
    int position = 0;
    for (int i = 0; i < mask_.size() && i < shown.size(); ++i) {
        if (mask_.at(i) != QLatin1Char('0'))
            continue;
        if (position >= first && position < first + count && shown.at(i).isDigit())
            out += shown.at(i);
        ++position;
    }
    return out;
}

QString MaskedNumberBox::digits() const {
    return digitsAt(0, digitCount_);
}

void MaskedNumberBox::setStoredDigits(const QString& given) {
    QString d;
    for (QChar c : given)
        if (c.isDigit())
            d += c;
    while (d.startsWith(QLatin1Char('0')))
        d.remove(0, 1);
    if (d.size() > digitCount_)
        d = d.right(digitCount_);
    if (!d.isEmpty())
        d = d.rightJustified(digitCount_, QLatin1Char('0'));
    // The line edit lays the digits into the mask's digit positions in order.
    edit_->setText(d);
}

void MaskedNumberBox::entryFocused(QWidget*, Qt::FocusReason reason) {
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
        return;
    // After a click the line edit places the cursor where the mouse was; the entry starts at
    // its first position instead when it is empty, and is wholly selected when it highlights.
    QTimer::singleShot(0, edit_, [this] {
        if (highlightsOnFocus() && !digits().isEmpty())
            edit_->selectAll();
        else if (digits().isEmpty())
            edit_->setCursorPosition(0);
    });
}

}  // namespace zanto
