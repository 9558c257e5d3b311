/*
 * Passes the parent on; the inherited LookupControl does the work.
 */
#include "Combo.h"

namespace zanto {

Combo::Combo(QWidget* parent) : LookupControl(parent) {}

}  // namespace zanto
