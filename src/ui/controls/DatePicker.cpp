/*
 * Keeps a date as the text of a masked line edit and parses that text whenever the date or its
 * number is asked for. Typing, the setters and the calendar all end in the edit's textChanged,
 * which remembers the last whole or blank state and raises Change. When the focus leaves, that
 * memory replaces a partial date.
 */
#include "DatePicker.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "InnerEntry.h"

namespace zanto {

namespace {
const QString kFormat = QStringLiteral("MM/dd/yyyy");
}

DatePicker::DatePicker(QWidget* parent) : InputControl(parent) {
    auto* entry = new InnerEntry<QLineEdit>(this);
    edit_ = entry;
    // The slashes belong to the mask, so an empty entry still reads as "//"; isBlank() removes
    // them before it tests.
    edit_->setInputMask(QStringLiteral("00/00/0000;_"));
    button_ = new QToolButton(this);
    button_->setArrowType(Qt::DownArrow);
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setToolTip(tr("Calendar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit_);
    layout->addWidget(button_);
    addEntry(entry, entry);
    connect(edit_, &QLineEdit::textChanged, this, [this] {
        // A partial or impossible date such as 02/30/2024 leaves lastWhole_ alone. A blank entry
        // sets it to a null date, so a cleared date does not come back.
        const QDate date = shownDate();
        if (date.isValid() || isBlank())
            lastWhole_ = date;
        emit Change();
    });
    connect(button_, &QToolButton::clicked, this, &DatePicker::showCalendar);
}

DatePicker::~DatePicker() = default;

QDate DatePicker::shownDate() const {
    return QDate::fromString(edit_->text(), kFormat);
}

bool DatePicker::isBlank() const {
    return edit_->text().remove(QLatin1Char('/')).trimmed().isEmpty();
}

QDate DatePicker::Value() const {
    return shownDate();
}

qint32 DatePicker::DateNumber() const {
    const QDate date = shownDate();
    // 15 March 2024 gives 20240000 + 300 + 15 = 20240315.
    return date.isValid() ? date.year() * 10000 + date.month() * 100 + date.day() : 0;
}

void DatePicker::show(const QDate& date) {
    edit_->setText(date.isValid() ? date.toString(kFormat) : QString());
}

void DatePicker::setValue(const QDate& date) {
    show(date);
}

void DatePicker::setDateNumber(qint32 number) {
    QDate date;
    // 20240315 splits into 2024, 3 and 15. 20240230 makes an invalid QDate, which show() turns
    // into an empty entry.
    if (number > 0)
        date = QDate(number / 10000, number / 100 % 100, number % 100);
    show(date);
}

void DatePicker::focusLeft() {
    if (!shownDate().isValid() && !isBlank())
        show(lastWhole_);
}

bool DatePicker::entryKeyPress(QWidget*, QKeyEvent* event) {
    if (event->key() == Qt::Key_F4 ||
        (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalendar();
        event->accept();
        return true;
    }
    return false;
}

void DatePicker::showCalendar() {
    auto* popup = new QFrame(this, Qt::Popup);
    // The popup is built anew for each opening, so it picks up the bounds as they are now.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::StyledPanel);
    auto* calendar = new QCalendarWidget(popup);
    if (min_.isValid())
        calendar->setMinimumDate(min_);
    if (max_.isValid())
        calendar->setMaximumDate(max_);
    // A date outside the bounds only moves the calendar's starting day; the entry changes when a
    // day is picked.
    QDate start = shownDate().isValid() ? shownDate() : QDate::currentDate();
    if (max_.isValid() && start > max_)
        start = max_;
    if (min_.isValid() && start < min_)
        start = min_;
    calendar->setSelectedDate(start);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(calendar);
    // Enter on a day raises activated and a mouse click raises clicked, so both are connected.
    connect(calendar, &QCalendarWidget::activated, this, [this, popup](QDate date) {
        setValue(date);
        popup->close();
    });
    connect(calendar, &QCalendarWidget::clicked, this, [this, popup](QDate date) {
        setValue(date);
        popup->close();
    });
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
    calendar->setFocus(Qt::PopupFocusReason);
}

}  // namespace zanto
