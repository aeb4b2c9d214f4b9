#pragma once
// Driving the keypad's entry from a test: the entry holds its caller in a
// nested event loop, so what the user does in it runs from that loop.
#include <QPoint>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

#include "controls/keybd.h"

namespace vidrex {

// What the keypad showed when the entry began.
struct keypadvisit {
    bool shown = false;                    // whether a keypad waited at all
    QPoint place;                          // where it stood
    std::string proposed = "(no keypad)";  // the time its display proposed
};

// Runs `ask`, which opens the keypad's entry; once the keypad waits, notes
// what it shows and runs `user` on it, which ends the entry. When no keypad
// waits, `user` is never run.
inline keypadvisit duringentry(const std::function<void()>& ask, const std::function<void(keybd&)>& user)
{
    keypadvisit seen;
    QObject context;  // the step is dropped if no keypad ever waits
    QTimer::singleShot(0, &context, [&] {
        auto pad = keybd::touch();
        seen.shown = pad->isVisible();
        if (!seen.shown)
            return;
        seen.place = {pad->left(), pad->top()};
        seen.proposed = pad->poz.tcstr;
        user(*pad);
    });
    ask();
    return seen;
}

// The user leaves `typed` in the display and ends the entry with `key`
// (Return confirms, Escape aborts).
inline void typeandend(keybd& pad, const std::string& typed, Qt::Key key)
{
    pad.poz.tcstr = typed;
    QTest::keyClick(&pad, key);
}

}  // namespace vidrex
