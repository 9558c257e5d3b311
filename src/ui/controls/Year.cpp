/*
 * Offers years in an editable combo box whose edit text alone holds the chosen year; the list is
 * only a help for picking. Value() parses that text, and fillList() rebuilds the list without
 * altering it.
 */
#include "Year.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "InnerEntry.h"

namespace zanto {

Year::Year(QWidget* parent) : InputControl(parent) {
    auto* entry = new InnerEntry<QComboBox>(this);
    combo_ = entry;
    combo_->setEditable(true);
    combo_->setInsertPolicy(QComboBox::NoInsert);
    // An editable combo box completes typed text from its list by default, which would fill in
    // digits the user has not typed.
    combo_->setCompleter(nullptr);
    combo_->lineEdit()->setMaxLength(4);
    combo_->lineEdit()->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,4}")), combo_->lineEdit()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(combo_);
    fillList();
    combo_->setEditText(QString());
    addEntry(entry, entry);
    setValidatesOnLeave(true);
    connect(combo_, &QComboBox::editTextChanged, this, &Year::Change);
}

Year::~Year() = default;

void Year::fillList() {
    const QString text = combo_->currentText();
    // Clearing and filling the list changes the edit text for a moment; blocked signals keep
    // Change from being raised, as the old text is put back at the end.
    const QSignalBlocker blocker(combo_);
    combo_->clear();
    const int last = QDate::currentDate().year() + 1;
    // With 2024 as the current year and a minimum of 2013 this lists 2025 down to 2013. A minimum
    // after next year leaves the list empty.
    for (int y = last; y >= minYear_; --y)
        combo_->addItem(QString::number(y));
    combo_->setEditText(text);
}

QString Year::Text() const {
    return combo_->currentText();
}

qint16 Year::Value() const {
    // The length limit of 4 keeps the number within 16 bits, and an empty text gives 0.
    return qint16(combo_->currentText().toInt());
}

void Year::setValue(qint16 year) {
    combo_->setEditText(year > 0 ? QString::number(year) : QString());
}

void Year::setMinYear(qint16 year) {
    minYear_ = year;
    fillList();
}

void Year::validateLeaving(bool& cancel) {
    emit Validate(cancel);
}

}  // namespace zanto
