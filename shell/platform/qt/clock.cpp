// Time, pauses and waits: the window keeps painting while no input can start
// another exchange.
#include "shell/platform/clock.h"
#include "shell/platform/qt/qt_internal.h"
#include "shell/platform/ui.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <thread>

double clk::now()
{
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count();
}

void clk::pause(double seconds) { qtb::wait_until(now() + seconds); }

void ui::poll_input() { QCoreApplication::processEvents(); }

namespace qtb {
void wait_until(double deadline, const std::function<bool()> &done)
{
    if (!QCoreApplication::instance()) {
        const double left = deadline - clk::now();
        if (left > 0 && !(done && done()))
            std::this_thread::sleep_for(std::chrono::duration<double>(left));
        return;
    }
    // The wake-up timer ends the last wait; anything else that arrives (paint,
    // timers, serial bytes) wakes the loop early, and the deadline is checked
    // again each time, so a stream of events cannot stretch the wait. User
    // input stays queued until the wait is over.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    for (;;) {
        if (done && done())
            return;
        const double left = deadline - clk::now();
        if (left <= 0)
            return;
        wake.start(static_cast<int>(std::ceil(left * 1000.0)));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::WaitForMoreEvents);
    }
}
} // namespace qtb
