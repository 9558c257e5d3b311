/*
 * Wraps a Qt check box as one of the suite's entries and converts between its state and the value
 * a window reads or sets. Only reading depends on valuetype_; writing takes text, Boolean or
 * number in either mode. The box itself holds the state, and its toggled signal raises Change, so
 * setting the state it already has raises nothing.
 */
#include "CheckBox.h"

#include <QCheckBox>
#include <QHBoxLayout>

#include "InnerEntry.h"

namespace zanto {

CheckBox::CheckBox(QWidget* parent) : InputControl(parent) {
    auto* entry = new InnerEntry<QCheckBox>(this);
    box_ = entry;
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box_);
    layout->addStretch(1);
    addEntry(entry, entry);
    connect(box_, &QCheckBox::toggled, this, &CheckBox::Change);
}

CheckBox::~CheckBox() = default;

bool CheckBox::isChecked() const {
    return box_->isChecked();
}

QVariant CheckBox::Value() const {
    if (valuetype_ == Boolean)
        return box_->isChecked();
    return box_->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
}

void CheckBox::setValue(const QVariant& value) {
    bool checked = false;
    switch (value.typeId()) {
        case QMetaType::QString:
            checked =
                value.toString().trimmed().compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
            break;
        case QMetaType::Bool:
            checked = value.toBool();
            break;
        default:
            // The number 1 gets here and checks the box, while the text "1" went to the string
            // case and unchecks it.
            checked = value.canConvert<double>() && value.toDouble() != 0.0;
            break;
    }
    box_->setChecked(checked);
}

QString CheckBox::caption() const {
    return box_->text();
}

void CheckBox::setCaption(const QString& caption) {
    box_->setText(caption);
}

}  // namespace zanto
