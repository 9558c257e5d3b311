#pragma once

#include <QDate>

#include "InputControl.h"

class QLineEdit;
class QToolButton;

namespace zanto {

// A date entry, typed as MM/dd/yyyy or picked from a calendar (the button, F4 or Alt+Down).
// It can be empty: no date.
//
// DateNumber is the date as the tables store it, yyyyMMdd (20240315); 0 when no date. Value is
// the date itself (a null QDate when none). Setting either shows that date; 0, a null date or a
// number that is no calendar date empties the entry. While a date is only partly typed the entry
// has no date; when the focus leaves it with a partial or impossible date, the last whole date
// (or nothing) comes back.
//
// MinDate and MaxDate bound what the calendar offers. A date typed or set by code outside them is
// kept as it is, so that the window's own rule on the date can tell the user what is wrong.
// Change is raised on every change of the entry, typed or set by code.
class DatePicker : public InputControl {
    Q_OBJECT
    Q_PROPERTY(qint32 DateNumber READ DateNumber WRITE setDateNumber NOTIFY Change)
    Q_PROPERTY(QDate Value READ Value WRITE setValue NOTIFY Change)
    Q_PROPERTY(QDate MaxDate READ MaxDate WRITE setMaxDate)
    Q_PROPERTY(QDate MinDate READ MinDate WRITE setMinDate)

public:
    explicit DatePicker(QWidget* parent = nullptr);
    ~DatePicker() override;

    qint32 DateNumber() const;
    void setDateNumber(qint32 number);
    QDate Value() const;
    void setValue(const QDate& date);
    QDate MaxDate() const { return max_; }
    void setMaxDate(const QDate& date) { max_ = date; }
    QDate MinDate() const { return min_; }
    void setMinDate(const QDate& date) { min_ = date; }

    // Opens the calendar under the entry.
    void showCalendar();
    QLineEdit* lineEdit() const { return edit_; }

signals:
    void Change();

protected:
    void focusLeft() override;
    bool entryKeyPress(QWidget* entry, QKeyEvent* event) override;

private:
    QDate shownDate() const;
    bool isBlank() const;
    void show(const QDate& date);

    QLineEdit* edit_;
    QToolButton* button_;
    QDate min_;
    QDate max_;
    QDate lastWhole_;
};

}  // namespace zanto
