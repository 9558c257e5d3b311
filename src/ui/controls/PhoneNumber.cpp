/*
 * Carries a ten-digit number between the masked entry and its callers, as text or as a double,
 * which holds ten digits where a 32-bit integer would overflow.
 */
#include "PhoneNumber.h"

#include <QLocale>

namespace zanto {

PhoneNumber::PhoneNumber(QWidget* parent)
    : MaskedNumberBox(QStringLiteral("(000)000-0000"), parent) {
    connect(this, &MaskedNumberBox::changed, this, &PhoneNumber::Change);
}

double PhoneNumber::Value() const {
    return digits().isEmpty() ? 0.0 : QLocale::c().toDouble(digits());
}

void PhoneNumber::setValue(double value) {
    setStoredDigits(value <= 0.0 ? QString() : QLocale::c().toString(value, 'f', 0));
}

}  // namespace zanto
