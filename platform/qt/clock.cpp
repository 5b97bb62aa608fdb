// Time, pauses and waits: the window keeps painting while no input can start
// another exchange.
#include "platform/clock.h"
#include "platform/qt/qt_internal.h"
#include "platform/ui.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

double clk::now()
{
    using namespace std::chrono;
    static const steady_clock::time_point start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count();
}

double clk::wall_time()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void clk::pause(double seconds) { qtb::wait_until(now() + seconds); }

void ui::poll_input() { QCoreApplication::processEvents(); }

namespace {
// The waits running now, innermost last; an arriving byte ends them all, and
// each one checks again what it waits for.
std::vector<QEventLoop *> waits;

// Once told to end, work under way gets this long to finish its exchange,
// and then the exit this long for "off" and its acknowledge: with the save
// it all fits in two seconds.
constexpr double ending_grace = 1.0;
constexpr double exit_grace = 0.7;
double ending_at = std::numeric_limits<double>::infinity();
} // namespace

namespace qtb {
void begin_ending()
{
    if (!ending())
        ending_at = clk::now() + ending_grace;
    wake_waits();
}

void give_exit_its_time()
{
    ending_at = clk::now() + exit_grace;
    wake_waits();
}

bool ending() { return ending_at != std::numeric_limits<double>::infinity(); }

void wake_waits()
{
    for (QEventLoop *loop : waits)
        loop->quit();
}

void wait_until(double deadline, const std::function<bool()> &done)
{
    // A nested event loop that leaves user input queued: paint, timers and
    // serial notifiers run, clicks and keys wait until it ends. (A plain
    // processEvents() loop with the same flag can lose that input with the
    // glib event dispatcher.) The deadline is checked after every wake-up,
    // so a stream of events cannot stretch the wait.
    while (!(done && done())) {
        const double left = std::min(deadline, ending_at) - clk::now();
        if (left <= 0)
            return;
        if (!QCoreApplication::instance() || QCoreApplication::closingDown()) {
            std::this_thread::sleep_for(std::chrono::duration<double>(std::min(left, 0.005)));
            continue;
        }
        QEventLoop loop;
        QTimer wake;
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        QObject::connect(&wake, &QTimer::timeout, &loop, &QEventLoop::quit);
        wake.start(static_cast<int>(std::ceil(left * 1000.0)));
        waits.push_back(&loop);
        const int ended = loop.exec(QEventLoop::ExcludeUserInputEvents);
        waits.pop_back();
        // -1: the program is ending and no loop may run any more; sleep out
        // the rest in small steps.
        if (ended < 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(std::min(left, 0.005)));
    }
}
} // namespace qtb
