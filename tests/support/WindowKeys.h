#pragma once

#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace zanto::test {

// Keys as a user presses them: sent to the window, so they reach whichever control has the focus
// (a lookup's entry, a grid's in-cell picker).
inline void press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(w->window()->windowHandle(), key, modifiers);
}

inline void type(QWidget* w, const QString& text) {
    for (QChar c : text)
        QTest::keyClick(w->window()->windowHandle(), c.toLatin1());
}

}  // namespace zanto::test
