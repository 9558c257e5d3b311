#pragma once

#include "MaskedNumberBox.h"

namespace zanto {

// A ten-digit phone number, shown as (000)000-0000. Text is the digits typed ("" when none);
// Value is them as a number (0 when none). Setting either shows a stored number (see
// MaskedNumberBox). Change is raised on every change, typed or set by code.
class PhoneNumber : public MaskedNumberBox {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE setText NOTIFY Change)
    Q_PROPERTY(double Value READ Value WRITE setValue NOTIFY Change)

public:
    explicit PhoneNumber(QWidget* parent = nullptr);

    QString Text() const { return digits(); }
    void setText(const QString& digits) { setStoredDigits(digits); }
    double Value() const;
    void setValue(double value);

signals:
    void Change();
};

}  // namespace zanto
