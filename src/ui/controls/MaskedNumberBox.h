#pragma once

#include <QString>

#include "InputControl.h"

class QLineEdit;

namespace zanto {

// What the phone, social security and zip entries share: a fixed number of digits shown in a
// mask with separators ("(000)000-0000"). Only digits can be typed; a position not yet typed is
// blank. The entry's digits are the digits typed, in order, without the separators.
//
// Digits set by code come from a stored number, which has lost its leading zeros: fewer digits
// than the mask holds are shown right-aligned behind zeros, and 0 or nothing leaves the entry
// empty. Changed is raised on every change of what is shown, typed or set by code.
class MaskedNumberBox : public InputControl {
    Q_OBJECT

public:
    // mask: the displayed form with '0' for each digit position, e.g. "(000)000-0000".
    MaskedNumberBox(const QString& mask, QWidget* parent = nullptr);
    ~MaskedNumberBox() override;

    // The digits shown, in order ("" when none).
    QString digits() const;
    // The digits of the positions from first (0-based, counting digit positions only) on,
    // count of them.
    QString digitsAt(int first, int count) const;
    // Shows a stored number given as its digits (see above).
    void setStoredDigits(const QString& digits);
    int digitCount() const { return digitCount_; }
    // The text as shown, with blanks where no digit was typed.
    QString displayText() const;

    QLineEdit* lineEdit() const { return edit_; }

signals:
    // Raised on every change; the kinds raise their own Change from it.
    void changed();
    // Raised when the user (not code) changed the digits.
    void edited();

protected:
    void entryFocused(QWidget* entry, Qt::FocusReason reason) override;
    virtual bool highlightsOnFocus() const { return false; }

private:
    QString mask_;
    int digitCount_ = 0;
    QLineEdit* edit_;
    QString shown_;
    bool changePending_ = false;
};

}  // namespace zanto
