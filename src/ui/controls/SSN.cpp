/*
 * Sets the nine-digit mask and passes the base's change signal on.
 */
#include "SSN.h"

namespace zanto {

SSN::SSN(QWidget* parent) : MaskedNumberBox(QStringLiteral("000-00-0000"), parent) {
    connect(this, &MaskedNumberBox::changed, this, &SSN::Change);
}

}  // namespace zanto
