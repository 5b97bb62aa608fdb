// Starts a bench's work once the program is up, idle in its own event loop:
// the start-up runs the loop inside a callback for the first paint, and work
// started from there would be refused as a second callback.
#pragma once

#include "platform/dispatch.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <functional>
#include <utility>

inline void once_started(std::function<void()> fn)
{
    QTimer::singleShot(5, qApp, [fn = std::move(fn)]() mutable {
        if (dispatch::busy() || QThread::currentThread()->loopLevel() > 1)
            return once_started(std::move(fn));
        fn();
    });
}
