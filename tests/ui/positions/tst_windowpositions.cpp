// A window's state, position and size kept per user, and the window put back inside the work
// area the next time it opens.

#include <QApplication>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "core/settings/SettingsKeys.h"
#include "ui/positions/WindowPositions.h"

using namespace zanto;

namespace {

using Stored = QMap<QString, QString>;

// "WindowState=2;FormLeft=4500" as the section's keys and values.
Stored parse(const QString& text) {
    // Text without pairs gives an empty map, because empty parts are skipped. The map sorts by
    // key, so the order of the pairs in a test row plays no part when two maps are compared.
    Stored stored;
    for (const QString& pair : text.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        stored.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    return stored;
}

// Replaces the whole section, so that afterwards it holds exactly the given values. An empty map
// leaves no section at all, which is how the rows with "" set up a window that was never saved.
void store(const QString& section, const Stored& values) {
    QSettings s = settings::applicationSettings();
    // Removed before the group is opened, because the name is taken relative to the current group.
    // Without this step, keys from an earlier call in the same test would survive, as in
    // windowsOwnScreen, which saves a window and then stores only a left and a top.
    s.remove(section);
    s.beginGroup(section);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        s.setValue(it.key(), it.value());
}

// Reads the section back as strings, so that the result compares directly with what parse returns.
// A section that does not exist gives an empty map.
Stored read(const QString& section) {
    QSettings s = settings::applicationSettings();
    s.beginGroup(section);
    Stored values;
    for (const QString& key : s.childKeys())
        values.insert(key, s.value(key).toString());
    return values;
}

// A shown editor window whose outer frame is at the given place.
class Window : public QWidget {
public:
    explicit Window(const QRect& outer) {
        // The tests find this window's values in section "Edit", so this name and the section name
        // used in store and read belong together.
        setObjectName(QStringLiteral("frmEdit"));
        // Shown and exposed before it is placed, because the window system's frame is not known
        // until then and place needs its size.
        show();
        QVERIFY(QTest::qWaitForWindowExposed(this));
        place(outer);
    }
    // Moves and sizes the window by its outer frame, the rectangle that the expected values are
    // written in.
    void place(const QRect& outer) {
        // move takes the frame's corner but resize takes the size inside the frame, so the frame
        // has to be subtracted. With a frame adding 4 across and 30 down, an outer size of 700 x
        // 400 means resize(696, 370).
        const QSize margins = frameGeometry().size() - geometry().size();
        move(outer.topLeft());
        resize(outer.size() - margins);
        QCOMPARE(frameGeometry(), outer);
    }
};

// A twip is 1/1440 inch, so at 96 dots per inch a pixel is 1440 / 96 = 15 twips.
const ScreenArea k96Dpi{QRect(0, 0, 1280, 984), 15.0, 15.0};  // taskbar of 40 at the bottom

}  // namespace

class WindowPositionsTest : public QObject {
    Q_OBJECT

    QTemporaryDir configDir;

private slots:
    void initTestCase() {
        QVERIFY(configDir.isValid());
        // setPath affects only QSettings objects created later, so it is called here, before init
        // opens the settings for the first time.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configDir.path());
    }

    // Qt Test calls this before every test function and again before every data row, so no row
    // sees what the previous one saved.
    void init() { settings::applicationSettings().clear(); }

    void save_data() {
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<int>("state");
        QTest::addColumn<double>("twipsPerPixel");
        QTest::addColumn<QString>("expected");
        const QString earlier = QStringLiteral(
            "WindowState=0;FormLeft=1500;FormTop=1500;FormHeight=7200;FormWidth=9600");
        // The window in save() has its frame at 300, 200 with size 700 x 400. Times 15 that gives
        // left 4500, top 3000, height 6000 and width 10500, replacing all the earlier values.
        QTest::newRow("normal window writes state, position and size in twips")
            << earlier << int(Qt::WindowNoState) << 15.0
            << "WindowState=0;FormLeft=4500;FormTop=3000;FormHeight=6000;FormWidth=10500";
        // 1440 / 120 = 12 twips per pixel, so the same window gives 300 * 12 = 3600 for left and
        // 700 * 12 = 8400 for width.
        QTest::newRow("twips at 120 dots per inch")
            << "" << int(Qt::WindowNoState) << 12.0
            << "WindowState=0;FormLeft=3600;FormTop=2400;FormHeight=4800;FormWidth=8400";
        // Only WindowState changes, to 2. The maximized frame must not overwrite the place the
        // window goes back to.
        QTest::newRow("maximized window keeps the normal position saved before")
            << earlier << int(Qt::WindowMaximized) << 15.0
            << "WindowState=2;FormLeft=1500;FormTop=1500;FormHeight=7200;FormWidth=9600";
        QTest::newRow("minimized window keeps everything saved before")
            << earlier << int(Qt::WindowMinimized) << 15.0 << earlier;
        QTest::newRow("minimized window never saved writes nothing")
            << "" << int(Qt::WindowMinimized) << 15.0 << "";
    }

    void save() {
        QFETCH(QString, earlier);
        QFETCH(int, state);
        QFETCH(double, twipsPerPixel);
        QFETCH(QString, expected);
        store(QStringLiteral("Edit"), parse(earlier));
        Window window(QRect(300, 200, 700, 400));
        // Set after the constructor has placed the window, so that it has a normal position behind
        // the maximized or minimized state.
        window.setWindowState(Qt::WindowStates(state));
        SaveWindowPosition(&window, ScreenArea{k96Dpi.workArea, twipsPerPixel, twipsPerPixel});
        // Compares the whole section, so a missing key or an extra one fails as well as a wrong
        // value.
        QCOMPARE(read(QStringLiteral("Edit")), parse(expected));
    }

    void restore_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QRect>("designed");
        QTest::addColumn<QRect>("workArea");
        QTest::addColumn<double>("twipsPerPixel");
        QTest::addColumn<bool>("restoreState");
        QTest::addColumn<bool>("restoreSize");
        QTest::addColumn<bool>("growOnly");
        QTest::addColumn<QRect>("expected");
        const QRect designed(50, 60, 640, 480);
        const QRect screen = k96Dpi.workArea;
        const QString at300x200 = QStringLiteral("WindowState=0;FormLeft=4500;FormTop=3000");
        QTest::newRow("saved position restored") << at300x200 << designed << screen << 15.0 << true
                                                 << false << false << QRect(300, 200, 640, 480);
        QTest::newRow("nothing saved keeps the designed place")
            << "" << designed << screen << 15.0 << true << false << false << designed;
        // Left and top count only as a pair: with left 0 the saved top of 200 pixels is not used
        // either, and the window stays at 50, 60.
        QTest::newRow("saved left 0 is not restored")
            << "FormLeft=0;FormTop=3000" << designed << screen << 15.0 << true << false << false
            << designed;
        QTest::newRow("saved top 0 is not restored")
            << "FormLeft=4500;FormTop=0" << designed << screen << 15.0 << true << false << false
            << designed;
        // Text that is not a number converts to 0, so this ends like the row with a saved left of
        // 0.
        QTest::newRow("non-numeric saved left reads as none")
            << "FormLeft=left;FormTop=3000" << designed << screen << 15.0 << true << false << false
            << designed;
        QTest::newRow("twips at 120 dots per inch")
            << "FormLeft=3600;FormTop=2400" << designed << screen << 12.0 << true << false << false
            << QRect(300, 200, 640, 480);
        QTest::newRow("saved minimized opens normal at its place")
            << "WindowState=1;FormLeft=4500;FormTop=3000" << designed << screen << 15.0 << true
            << false << false << QRect(300, 200, 640, 480);
        // 22500 / 15 = 1500 and 15000 / 15 = 1000 lie outside 1024 x 728. The window moves back
        // until its far edges touch: 1024 - 640 = 384 and 728 - 480 = 248.
        QTest::newRow("position beyond a smaller screen goes against right and bottom")
            << "FormLeft=22500;FormTop=15000" << designed << QRect(0, 0, 1024, 728) << 15.0 << true
            << false << false << QRect(384, 248, 640, 480);
        // The size is cut first, from 1100 x 800 to 1024 x 728. That leaves no room for an offset
        // of 10, so the window ends at 0, 0.
        QTest::newRow("window larger than the work area is cut to it")
            << "" << QRect(10, 10, 1100, 800) << QRect(0, 0, 1024, 728) << 15.0 << true << false
            << false << QRect(0, 0, 1024, 728);
        QTest::newRow("taskbar at the top moves a saved top of 10 below it")
            << "FormLeft=1500;FormTop=150" << designed << QRect(0, 30, 1280, 994) << 15.0 << true
            << false << false << QRect(100, 30, 640, 480);
        QTest::newRow("taskbar on the left moves a saved left of 10 beside it")
            << "FormLeft=150;FormTop=1500" << designed << QRect(60, 0, 1220, 1024) << 15.0 << true
            << false << false << QRect(60, 100, 640, 480);
        // The saved left is 15000 / 15 = 1000, but the work area ends at 1220, so left becomes
        // 1220 - 640 = 580. The top of 100 fits and is kept.
        QTest::newRow("taskbar on the right keeps the window left of it")
            << "FormLeft=15000;FormTop=1500" << designed << QRect(0, 0, 1220, 1024) << 15.0 << true
            << false << false << QRect(580, 100, 640, 480);
        // The limits hold for a designed place too, with nothing saved: 2000 comes back to 1280 -
        // 640 = 640, and -50 becomes 0.
        QTest::newRow("designed place off the screen is brought in")
            << "" << QRect(2000, -50, 640, 480) << screen << 15.0 << true << false << false
            << QRect(640, 0, 640, 480);
        QTest::newRow("editor keeps its designed size")
            << at300x200 + ";FormHeight=10500;FormWidth=13500" << designed << screen << 15.0 << true
            << false << false << QRect(300, 200, 640, 480);
        QTest::newRow("saved size restored")
            << at300x200 + ";FormHeight=4500;FormWidth=6000" << designed << screen << 15.0 << true
            << true << false << QRect(300, 200, 400, 300);
        // Each side is judged by itself. The saved width 12000 / 15 = 800 exceeds 640 and is
        // taken; the saved height 4500 / 15 = 300 is below 480, so 480 stays.
        QTest::newRow("grow only takes only the larger side")
            << at300x200 + ";FormHeight=4500;FormWidth=12000" << designed << screen << 15.0 << true
            << true << true << QRect(300, 200, 800, 480);
        // A height of 0 discards the width of 800 as well, so the designed 640 x 480 remains.
        QTest::newRow("saved size needs height and width")
            << at300x200 + ";FormHeight=0;FormWidth=12000" << designed << screen << 15.0 << true
            << true << false << QRect(300, 200, 640, 480);
        QTest::newRow("saved size larger than the work area is cut")
            << at300x200 + ";FormHeight=15000;FormWidth=30000" << designed << QRect(0, 0, 1024, 728)
            << 15.0 << true << true << false << QRect(0, 0, 1024, 728);
        QTest::newRow("saved maximized ignored without restore state")
            << "WindowState=2;FormLeft=4500;FormTop=3000" << designed << screen << 15.0 << false
            << false << false << QRect(300, 200, 640, 480);
    }

    void restore() {
        QFETCH(QString, stored);
        QFETCH(QRect, designed);
        QFETCH(QRect, workArea);
        QFETCH(double, twipsPerPixel);
        QFETCH(bool, restoreState);
        QFETCH(bool, restoreSize);
        QFETCH(bool, growOnly);
        QFETCH(QRect, expected);
        store(QStringLiteral("Edit"), parse(stored));
        Window window(designed);
        RestoreWindowPosition(&window, false, restoreState, true, restoreSize, growOnly,
                              ScreenArea{workArea, twipsPerPixel, twipsPerPixel});
        // Every row expects a normal window, including those with a saved state of 1 or 2, so the
        // frame compared next is its normal frame.
        QCOMPARE(window.windowState(), Qt::WindowStates(Qt::WindowNoState));
        QCOMPARE(window.frameGeometry(), expected);
        QVERIFY(window.isVisible());
    }

    void maximizedReopensMaximizedAndNotMoved() {
        const QRect designed(50, 60, 640, 480);
        {
            Window window(QRect(300, 200, 700, 400));
            // Saved twice: first as a normal window, which stores a position, then maximized. The
            // reopened window therefore has both a saved place and a saved state of 2 to choose
            // from.
            SaveWindowPosition(&window, k96Dpi);
            window.showMaximized();
            SaveWindowPosition(&window, k96Dpi);
        }
        QCOMPARE(read(QStringLiteral("Edit")).value(QStringLiteral("WindowState")),
                 QStringLiteral("2"));
        Window window(designed);
        // Taken without the frame, because normalGeometry, compared below, leaves the frame out
        // too.
        const QRect normal = window.geometry();
        RestoreWindowPosition(&window, false, true, true, false, false, k96Dpi);
        QVERIFY(window.isMaximized());
        // Back to normal, the window is where it was designed, not at the saved place.
        QCOMPARE(window.normalGeometry(), normal);
    }

    void windowsOwnScreen() {
        // Without a given area, the window's screen supplies the work area and twips per pixel.
        Window window(QRect(120, 90, 300, 200));
        QScreen* screen = window.screen();
        QVERIFY(screen);
        const ScreenArea area = ScreenAreaOf(&window);
        QCOMPARE(area.workArea, screen->availableGeometry());
        QCOMPARE(area.twipsPerPixelX, 1440.0 / screen->logicalDotsPerInchX());
        QCOMPARE(area.twipsPerPixelY, 1440.0 / screen->logicalDotsPerInchY());
        SaveWindowPosition(&window);
        const Stored saved = read(QStringLiteral("Edit"));
        // At 15 twips per pixel this is 120 * 15 = 1800. The factor comes from the screen, so the
        // check also holds on a display with another density.
        QCOMPARE(saved.value(QStringLiteral("FormLeft")).toInt(),
                 qRound(120 * area.twipsPerPixelX));
        QCOMPARE(saved.value(QStringLiteral("FormHeight")).toInt(),
                 qRound(200 * area.twipsPerPixelY));

        // Opened at 10, 10 so that a restore which did nothing could not pass.
        Window reopened(QRect(10, 10, 300, 200));
        RestoreWindowPosition(&reopened, false, true, true, false, false);
        QCOMPARE(reopened.frameGeometry(), QRect(120, 90, 300, 200));

        // Saved far beyond this screen, the window comes back against its right and bottom.
        const QRect work = area.workArea;
        // At 15 twips per pixel 300000 is 20000 pixels, far to the right of and below the screen.
        store(QStringLiteral("Edit"), {{QStringLiteral("FormLeft"), QStringLiteral("300000")},
                                       {QStringLiteral("FormTop"), QStringLiteral("300000")}});
        Window far(QRect(10, 10, 300, 200));
        RestoreWindowPosition(&far, false, true, true, false, false);
        // Uses x + width because QRect::right() is one pixel less, x + width - 1, and likewise for
        // bottom().
        QCOMPARE(far.frameGeometry(),
                 QRect(work.x() + work.width() - 300, work.y() + work.height() - 200, 300, 200));
    }

    // With the second argument true the window is hidden and nothing else happens, although the
    // saved state of 2 and the place at 300, 200 are there and the call asks for state and size.
    void hideInsteadOnlyHides() {
        store(QStringLiteral("Edit"),
              parse(QStringLiteral("WindowState=2;FormLeft=4500;FormTop=3000")));
        const QRect designed(50, 60, 640, 480);
        Window window(designed);
        RestoreWindowPosition(&window, true, true, true, true, false, k96Dpi);
        QVERIFY(!window.isVisible());
        QVERIFY(!window.isMaximized());
        QCOMPARE(window.frameGeometry(), designed);
    }
};

int main(int argc, char** argv) {
    // Set before QApplication is constructed, since that is when the platform plugin is loaded. A
    // platform already chosen in the environment is kept, so the tests can also run on a real
    // desktop.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    WindowPositionsTest tc;
    // qExec returns the number of failed tests, so the exit code is 0 only when none failed.
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_windowpositions.moc"
