/*
 * Wraps a QProgressBar whose maximum, value and text are kept in this widget's own fields. Each
 * setter changes a field and calls refresh(), the one place that writes range, value and format to
 * the inner bar. ShowAt() starts a new run and brings the widget into view.
 */
#include "ProgressBar.h"

#include <QHBoxLayout>
#include <QProgressBar>

namespace zanto {

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent), bar_(new QProgressBar(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar_);
    bar_->setTextVisible(true);
    bar_->setAlignment(Qt::AlignCenter);
    refresh();
    hide();
}

ProgressBar::~ProgressBar() = default;

void ProgressBar::setMax(int max) {
    max_ = max < 0 ? 0 : max;
    // A lowered maximum takes the value down with it: at value 80, setMax(50) leaves 50 of 50.
    if (value_ > max_)
        value_ = max_;
    refresh();
}

void ProgressBar::setValue(int value) {
    value_ = value < 0 ? 0 : (value > max_ ? max_ : value);
    refresh();
}

void ProgressBar::setShowpercentage(bool on) {
    showPercentage_ = on;
    refresh();
}

void ProgressBar::setText(const QString& text) {
    text_ = text;
    refresh();
}

void ProgressBar::refresh() {
    // A maximum of 0 would make the bar a busy indicator; an empty run shows as done instead.
    bar_->setRange(0, max_ > 0 ? max_ : 1);
    bar_->setValue(max_ > 0 ? value_ : 1);
    QString format = text_;
    if (showPercentage_)
        format = format.isEmpty() ? QStringLiteral("%p%") : format + QStringLiteral("  %p%");
    bar_->setFormat(format);
    if (isVisible())
        repaint();
}

void ProgressBar::ShowAt(int Max, int Left, int Top, int Width, int Height) {
    // Zeroed before setMax(), whose refresh would otherwise draw the value left from the last run.
    value_ = 0;
    setMax(Max);
    setGeometry(Left, Top, Width, Height);
    show();
    raise();
    repaint();
}

void ProgressBar::ShowAt(int Max, const QWidget* over) {
    QRect place(QPoint(0, 0), over->size());
    // Goes through global coordinates, since the covered widget may sit in another parent than the
    // bar.
    if (parentWidget())
        place.moveTopLeft(parentWidget()->mapFromGlobal(over->mapToGlobal(QPoint(0, 0))));
    ShowAt(Max, place.x(), place.y(), place.width(), place.height());
}

}  // namespace zanto
