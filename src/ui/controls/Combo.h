#pragma once

#include "LookupControl.h"

namespace zanto {

// An entry with a lookup list (LookupControl describes the list, the keys and the settings).
// The text of a chosen row is its first column.
class Combo : public LookupControl {
    Q_OBJECT

public:
    explicit Combo(QWidget* parent = nullptr);
};

}  // namespace zanto
