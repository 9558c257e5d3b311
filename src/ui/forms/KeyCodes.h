#pragma once

#include <Qt>

class QKeyEvent;

namespace zanto {

// Key codes and shift states as the windows' key and mouse handlers receive them: the platform's
// virtual key codes (letters and digits as their upper-case character codes, keypad digits
// 96 to 105, 8 Backspace, 9 Tab, 13 Enter, 27 Escape, 33 to 40 the paging and arrow keys,
// 45 Insert, 46 Delete, 93 the context-menu key, 112 up F1 and later; 0 for a key without one)
// and the shift state as a sum of 1 (Shift), 2 (Ctrl) and 4 (Alt).
int VirtualKeyCode(const QKeyEvent& event);
int ShiftState(Qt::KeyboardModifiers modifiers);

}  // namespace zanto
