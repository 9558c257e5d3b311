/*
 * Saves a window's state and outer frame to the settings and puts them back on request. Both
 * directions meet in twips, so a frame stored at one screen scale is converted with the scale of
 * the screen it returns to. Restoring settles the state first, gathers position and size in one
 * outer rectangle, fits that into the work area and only then moves or resizes the window. The
 * short overloads add the window's current screen and hand on to the full ones.
 */
#include "WindowPositions.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include "core/settings/SettingsKeys.h"

namespace zanto {

namespace {

// These numbers are what the settings hold as text, so changing one would misread every state
// already stored.
enum State { Normal = 0, Minimized = 1, Maximized = 2 };

int stateOf(const QWidget* window) {
    const Qt::WindowStates state = window->windowState();
    // Qt's states are flags that can be set together: a maximized window that is then minimized
    // carries both, and must count as minimized here.
    if (state & Qt::WindowMinimized)
        return Minimized;
    // Full screen is stored as maximized, so such a window comes back maximized.
    if (state & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return Maximized;
    return Normal;
}

// Changes only the size-related flags; others, such as the active flag, pass through from the
// current state.
void applyState(QWidget* window, int state) {
    const Qt::WindowStates current = window->windowState();
    switch (state) {
        case Normal:
            window->setWindowState(
                current & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
            break;
        case Maximized:
            window->setWindowState((current & ~Qt::WindowMinimized) | Qt::WindowMaximized);
            break;
        default:
            break;  // no state of ours: left as it is
    }
}

// A stored number; a missing or non-numeric value reads as the given default.
qint64 readNumber(const QSettings& settings, const settings::Key& key, qint64 defaultValue) {
    bool ok = false;
    // Read as a double and rounded, so "1500.6" gives 1501 instead of falling back to the default.
    const double number = key.read(settings).trimmed().toDouble(&ok);
    return ok ? qRound64(number) : defaultValue;
}

// Keeps toPixels from dividing by zero when a caller's ScreenArea holds no scale.
double usable(double twipsPerPixel) {
    return twipsPerPixel > 0 ? twipsPerPixel : 15.0;
}

// 1500 twips are 100 pixels at 15 twips per pixel and 125 at 12.
int toPixels(qint64 twips, double twipsPerPixel) {
    return qRound(double(twips) / usable(twipsPerPixel));
}

QString toTwips(int pixels, double twipsPerPixel) {
    return QString::number(qRound64(pixels * usable(twipsPerPixel)));
}

// The outer frame kept inside the work area, step by step with the values each step leaves.
QRect keptInside(QRect outer, const QRect& area) {
    // x + width is the first column past the area; QRect::right() would be one less.
    const int right = area.x() + area.width();
    const int bottom = area.y() + area.height();
    // In an area from 0 to 1920, a frame 400 wide at 1800 moves to 1520. The left limit is tested
    // afterwards so that it wins when both cannot be met.
    if (outer.x() + outer.width() > right)
        outer.moveLeft(right - outer.width());
    if (outer.x() < area.x())
        outer.moveLeft(area.x());
    if (outer.y() + outer.height() > bottom)
        outer.moveTop(bottom - outer.height());
    if (outer.y() < area.y())
        outer.moveTop(area.y());
    // A frame 2500 wide in that area went to -580, then to 0, and is now cut to 1920.
    if (outer.width() > area.width()) {
        outer.moveLeft(area.x());
        outer.setWidth(area.width());
    }
    if (outer.height() > area.height()) {
        outer.moveTop(area.y());
        outer.setHeight(area.height());
    }
    return outer;
}

}  // namespace

ScreenArea ScreenAreaOf(const QWidget* window) {
    ScreenArea area;
    QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return area;
    area.workArea = screen->availableGeometry();
    // 120 dots per inch give 12 twips per pixel; without a usable value the default of 15 stands.
    if (screen->logicalDotsPerInchX() > 0)
        area.twipsPerPixelX = 1440.0 / screen->logicalDotsPerInchX();
    if (screen->logicalDotsPerInchY() > 0)
        area.twipsPerPixelY = 1440.0 / screen->logicalDotsPerInchY();
    return area;
}

void SaveWindowPosition(QWidget* window) {
    SaveWindowPosition(window, ScreenAreaOf(window));
}

void SaveWindowPosition(QWidget* window, const ScreenArea& screen) {
    const QString section = settings::sectionOf(window);
    const int state = stateOf(window);
    if (section.isEmpty() || state == Minimized)
        return;
    QSettings settings = settings::applicationSettings();
    settings.beginGroup(section);
    settings.setValue(settings::kWindowState.key(), QString::number(state));
    if (state != Normal)
        return;
    // The frame with title bar and borders, the same rectangle the restore starts from.
    const QRect outer = window->frameGeometry();
    settings.setValue(settings::kFormLeft.key(), toTwips(outer.x(), screen.twipsPerPixelX));
    settings.setValue(settings::kFormTop.key(), toTwips(outer.y(), screen.twipsPerPixelY));
    settings.setValue(settings::kFormHeight.key(), toTwips(outer.height(), screen.twipsPerPixelY));
    settings.setValue(settings::kFormWidth.key(), toTwips(outer.width(), screen.twipsPerPixelX));
}

void RestoreWindowPosition(QWidget* window, bool hideInstead, bool restoreState,
                           bool restorePosition, bool restoreSize, bool growOnly) {
    RestoreWindowPosition(window, hideInstead, restoreState, restorePosition, restoreSize, growOnly,
                          ScreenAreaOf(window));
}

void RestoreWindowPosition(QWidget* window, bool hideInstead, bool restoreState,
                           bool restorePosition, bool restoreSize, bool growOnly,
                           const ScreenArea& screen) {
    if (hideInstead) {
        window->hide();
        return;
    }
    const QString section = settings::sectionOf(window);
    QSettings settings = settings::applicationSettings();
    settings.beginGroup(section);
    const bool stored = !section.isEmpty();  // a window without a section reads only defaults

    if (restoreState && stored) {
        // With nothing stored, the window's present state is the default, so a normal or maximized
        // window stays as it is.
        int state = int(readNumber(settings, settings::kWindowState, stateOf(window)));
        if (state == Minimized)
            state = Normal;
        applyState(window, state);
    }
    // Asks the window itself, so one already maximized is left alone even when restoreState is
    // false.
    if (stateOf(window) != Normal)
        return;

    const QRect frame = window->frameGeometry();
    // What the frame adds around the client area: 816x639 around 800x600 gives 16x39.
    const QSize margins = frame.size() - window->geometry().size();
    QRect outer = frame;
    if (restorePosition && stored) {
        // A missing coordinate reads as 0 and fails the test below, so half a position is never
        // applied.
        const qint64 left = readNumber(settings, settings::kFormLeft, 0);
        const qint64 top = readNumber(settings, settings::kFormTop, 0);
        if (left > 0 && top > 0)
            outer.moveTo(toPixels(left, screen.twipsPerPixelX),
                         toPixels(top, screen.twipsPerPixelY));
    }
    if (restoreSize && stored) {
        const qint64 height = readNumber(settings, settings::kFormHeight, 0);
        const qint64 width = readNumber(settings, settings::kFormWidth, 0);
        if (height > 0 && width > 0) {
            const int heightPixels = toPixels(height, screen.twipsPerPixelY);
            const int widthPixels = toPixels(width, screen.twipsPerPixelX);
            // Each direction is decided by itself: with growOnly, a 400x300 frame and a stored
            // 500x200 give 500x300.
            if (!growOnly || outer.height() < heightPixels)
                outer.setHeight(heightPixels);
            if (!growOnly || outer.width() < widthPixels)
                outer.setWidth(widthPixels);
        }
    }
    // Without a screen the work area is empty, and fitting into it would cut the window to
    // nothing.
    if (!screen.workArea.isEmpty())
        outer = keptInside(outer, screen.workArea);

    // move() takes the frame's corner but resize() the client size, hence the margins come off
    // only below.
    if (outer.topLeft() != frame.topLeft())
        window->move(outer.topLeft());
    if (outer.size() != frame.size())
        window->resize(outer.size() - margins);
}

}  // namespace zanto
