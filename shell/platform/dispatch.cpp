// The callback gate shared by both backends.
#include "shell/platform/dispatch.h"

#include <deque>
#include <vector>

namespace {
int depth = 0;
std::deque<void (*)()> pending;
// A bell storm during one long exchange runs at most this many steps after it.
constexpr std::size_t max_pending = 4;
bool polling = false;
std::vector<Ctrl> commits;

void drain()
{
    while (!pending.empty()) {
        auto fn = pending.front();
        pending.pop_front();
        ++depth;
        fn();
        --depth;
    }
}
} // namespace

namespace dispatch {
bool busy() { return depth > 0; }

bool run(const std::function<void()> &fn)
{
    if (depth > 0)
        return false;
    ++depth;
    fn();
    --depth;
    drain();
    return true;
}

void notify(void (*fn)())
{
    if (depth > 0) {
        if (pending.size() < max_pending)
            pending.push_back(fn);
        return;
    }
    ++depth;
    fn();
    --depth;
    drain();
}

void begin_poll()
{
    polling = true;
    commits.clear();
}

bool polled(const Ctrl &c)
{
    for (const auto &seen : commits)
        if (seen == c)
            return true;
    return false;
}

void end_poll()
{
    polling = false;
    commits.clear();
}

void record_commit(const Ctrl &c)
{
    if (polling)
        commits.push_back(c);
}
} // namespace dispatch
