#pragma once

#include <functional>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace quarnel::test {

// Runs the event loop until `done` holds or the time is up; says whether it holds.
inline bool WaitUntil(const std::function<bool()>& done, int milliseconds)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return done();
}

// Runs the event loop for `milliseconds`, whatever happens meanwhile.
inline void Pass(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace quarnel::test
