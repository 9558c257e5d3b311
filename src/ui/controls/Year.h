#pragma once

#include "InputControl.h"

class QComboBox;

namespace zanto {

// A four-digit year, typed (digits only) or picked from the list of the years from MinYear to
// next year. Value is the year (16 bits), 0 when empty; setting 0 empties the entry. A year
// typed below MinYear is kept: what it means is the window's business (the pay-down account
// takes a year from MinYear on). MinYear is 2013 unless set.
//
// Change is raised on every change, typed, picked or set by code. Validate is raised when the
// focus is about to move to another control of the window; Cancel keeps the focus here.
class Year : public InputControl {
    Q_OBJECT
    Q_PROPERTY(qint16 Value READ Value WRITE setValue NOTIFY Change)
    Q_PROPERTY(qint16 MinYear READ MinYear WRITE setMinYear)
    Q_PROPERTY(QString Text READ Text NOTIFY Change)

public:
    explicit Year(QWidget* parent = nullptr);
    ~Year() override;

    qint16 Value() const;
    void setValue(qint16 year);
    qint16 MinYear() const { return minYear_; }
    void setMinYear(qint16 year);
    QString Text() const;

    QComboBox* comboBox() const { return combo_; }

signals:
    void Change();
    void Validate(bool& Cancel);

protected:
    void validateLeaving(bool& cancel) override;

private:
    void fillList();

    QComboBox* combo_;
    qint16 minYear_ = 2013;
};

}  // namespace zanto
