/*
 * Shows a caption in a sunken frame through one inner label, which holds the text, while the
 * alignment number is kept here.
 */
#include "DataLabel.h"

#include <QHBoxLayout>
#include <QLabel>

namespace zanto {

DataLabel::DataLabel(QWidget* parent) : InputControl(parent), label_(new QLabel(this)) {
    label_->setFrameShape(QFrame::StyledPanel);
    label_->setFrameShadow(QFrame::Sunken);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Plain text shows a caption such as "<b>" as it is, not as markup.
    label_->setTextFormat(Qt::PlainText);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_);
    setAlignment(0);
}

DataLabel::~DataLabel() = default;

QString DataLabel::Caption() const {
    return label_->text();
}

void DataLabel::setCaption(const QString& caption) {
    label_->setText(caption);
}

// A number other than 1 or 2 aligns left, though alignment() still returns it.
void DataLabel::setAlignment(int alignment) {
    alignment_ = alignment;
    Qt::Alignment a = Qt::AlignLeft;
    if (alignment == 1)
        a = Qt::AlignRight;
    else if (alignment == 2)
        a = Qt::AlignHCenter;
    label_->setAlignment(a | Qt::AlignVCenter);
}

}  // namespace zanto
