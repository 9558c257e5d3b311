#pragma once

#include "MaskedNumberBox.h"

namespace zanto {

// A nine-digit social security number, shown as 000-00-0000. Text is the digits typed ("" when
// none); Value is them as a number (0 when none). Setting either shows a stored number: a number
// that lost its leading zeros in storage (012-34-5678 stored as 12345678) is shown in full again.
// Change is raised on every change, typed or set by code.
class SSN : public MaskedNumberBox {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE setText NOTIFY Change)
    Q_PROPERTY(qint32 Value READ Value WRITE setValue NOTIFY Change)

public:
    explicit SSN(QWidget* parent = nullptr);

    QString Text() const { return digits(); }
    void setText(const QString& digits) { setStoredDigits(digits); }
    qint32 Value() const { return digits().toInt(); }
    void setValue(qint32 value) { setStoredDigits(value > 0 ? QString::number(value) : QString()); }

signals:
    void Change();
};

}  // namespace zanto
