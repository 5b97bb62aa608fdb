// Simulated clock: pauses advance it and deliver whatever falls due meanwhile.
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/headless/internal.h"

#include <algorithm>
#include <map>

namespace {
double current = 0.0;
std::vector<double> taken;
// Equal times keep their scheduling order (multimap inserts after equal keys).
std::multimap<double, std::function<void()>> due;
} // namespace

namespace headless::detail {
void schedule(double at, std::function<void()> fn) { due.emplace(at, std::move(fn)); }

void run_until(double target)
{
    while (!due.empty() && due.begin()->first <= target) {
        auto it = due.begin();
        current = std::max(current, it->first);
        auto fn = std::move(it->second);
        due.erase(it);
        fn();
    }
    current = std::max(current, target);
}

double next_event_time() { return due.empty() ? -1.0 : due.begin()->first; }

void reset_clock()
{
    current = 0.0;
    taken.clear();
    due.clear();
}
} // namespace headless::detail

namespace headless {
double now() { return current; }
const std::vector<double> &pauses() { return taken; }
void at_time(double at, std::function<void()> fn) { detail::schedule(at, std::move(fn)); }
void advance(double seconds) { detail::run_until(current + seconds); }
} // namespace headless

namespace clk {
void pause(double seconds)
{
    taken.push_back(seconds);
    headless::detail::run_until(current + seconds);
}

double now() { return current; }

// A fixed day, so texts with the time of day are the same in every run:
// 2024-03-01 12:00:00 UTC at clock 0.
double wall_time() { return 1709294400.0 + current; }
} // namespace clk
