#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace zanto::test {

// Keys as a user presses and types them.

// Sent to the window, so they reach whichever control has the focus (a lookup's entry, a grid's
// in-cell picker).
inline void press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(w->window()->windowHandle(), key, modifiers);
}

inline void type(QWidget* w, const QString& text) {
    for (QChar c : text)
        QTest::keyClick(w->window()->windowHandle(), c.toLatin1());
}

// Each key into the widget that has the focus at that moment, so that an entry that moves the
// focus on by itself (a case number from part to part) passes the rest on.
inline void typeWhereFocused(const QString& text) {
    for (QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

// The focus put in the entry first.
inline void typeInto(QWidget* entry, const QString& text) {
    entry->setFocus();
    typeWhereFocused(text);
}

// The entry's old text removed and the new one keyed in: a line edit, or a control holding one
// (a text box, a date).
inline void retype(QWidget* entry, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(entry);
    if (!edit && entry)
        edit = entry->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY2(edit, "no line edit to type into");
    edit->clear();
    QTest::keyClicks(edit, text);
}

}  // namespace zanto::test
