#pragma once
// Runs the Qt event loop in tests without spinning: the loop sleeps until an
// event or the next 10 ms check.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace vidrex {

// Runs the event loop until `done()` holds or `limitms` has passed; answers
// whether it holds.
template <class Pred>
bool rununtil(Pred done, int limitms = 3000)
{
    if (done())
        return true;
    QEventLoop loop;
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done() || elapsed.elapsed() >= limitms)
            loop.quit();
    });
    check.start(10);
    loop.exec();
    return done();
}

inline void runfor(int ms)
{
    rununtil([] { return false; }, ms);
}

}  // namespace vidrex
