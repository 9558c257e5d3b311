#pragma once

#include <QRect>

class QWidget;

namespace zanto {

// A window's state, position and size, remembered per user between uses.
//
// Kept in this program's settings, in the window's section (settings::sectionOf: its name
// without its three-letter prefix, "Edit" for frmEdit), under the keys of
// core/settings/SettingsKeys.h: the state (0 normal, 2 maximized) and the outer frame in twips
// (1440 to the inch), all as decimal text. A window whose name is shorter than four characters
// has no section: nothing is saved for it and nothing is read back.

// The screen a window is kept on: the part of it not covered by a taskbar or panel (pixels,
// desktop coordinates), and its twips per pixel across and down.
struct ScreenArea {
    QRect workArea;
    double twipsPerPixelX = 15.0;
    double twipsPerPixelY = 15.0;
};

// The window's screen: QScreen::availableGeometry() as the work area, twips per pixel from the
// screen's logical dots per inch (15 at 96 DPI).
ScreenArea ScreenAreaOf(const QWidget* window);

// Written when the window unloads: a minimized window writes nothing; a maximized one only its
// state, so that it keeps the normal position saved before; a normal one its state, position and
// size.
void SaveWindowPosition(QWidget* window);
void SaveWindowPosition(QWidget* window, const ScreenArea& screen);

// Run when the window is first activated. With hideInstead the window is only hidden. Otherwise
// the stored state is applied (a stored minimized state as normal); a maximized window is left
// there. The stored position is applied when both left and top are greater than 0, the stored
// size when both height and width are (with growOnly, only where it makes the window larger).
// The window is then kept inside the work area: moved back over the right and bottom limits,
// then onto the left and top ones, and cut to the work area's width and height.
void RestoreWindowPosition(QWidget* window, bool hideInstead, bool restoreState,
                           bool restorePosition, bool restoreSize, bool growOnly);
void RestoreWindowPosition(QWidget* window, bool hideInstead, bool restoreState,
                           bool restorePosition, bool restoreSize, bool growOnly,
                           const ScreenArea& screen);

}  // namespace zanto
