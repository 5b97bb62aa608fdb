// The callback gate shared by both backends.
#include "platform/dispatch.h"

#include <deque>
#include <vector>

namespace {
int depth = 0;
std::deque<void (*)()> pending;
// A bell storm during one long exchange runs at most this many steps after it.
constexpr std::size_t max_pending = 4;
// Held input comes from a person (key repeat at most a few dozen a second),
// so this bound is never reached in use; it only keeps a runaway source from
// growing the queue without end. Past it the oldest input goes: what the user
// did last (a Stop after a storm of other presses) is what must still run.
constexpr std::size_t max_held = 256;
struct Held {
    std::function<void()> fn;
    // Input that came while a transfer polled for its abort is not taken:
    // the transfer acts on its abort alone, and it goes when the poll ends.
    bool during_poll;
};
std::deque<Held> held;
bool polling = false;
std::vector<Ctrl> commits;
std::vector<Item> choices;

void (*defer)(void (*)()) = nullptr;
void (*exit_fn)() = nullptr;
bool exit_ran = false;

void run_next();

// Whatever was kept for later, or came during the exit's own exchange,
// would run after it ("go" after "off"): it is dropped.
bool run_exit()
{
    if (!exit_fn || depth > 0)
        return false;
    auto fn = exit_fn;
    exit_fn = nullptr;
    exit_ran = true;
    held.clear();
    pending.clear();
    ++depth;
    fn();
    --depth;
    held.clear();
    pending.clear();
    return true;
}

void run_held()
{
    while (depth == 0 && !held.empty() && !exit_fn) {
        auto fn = std::move(held.front().fn);
        held.pop_front();
        ++depth;
        fn();
        --depth;
    }
}

// Notifications kept during a callback run once it has ended. With an event
// loop each one runs from the loop, so clicks queued meanwhile (a stop
// button) get their turn between steps; without one they run right away.
void drain()
{
    if (run_exit())
        return;
    run_held();
    if (run_exit())
        return;
    if (pending.empty())
        return;
    if (defer) {
        defer(run_next);
        return;
    }
    while (!pending.empty())
        run_next();
}

void run_next()
{
    if (run_exit() || pending.empty() || depth > 0)
        return;
    auto fn = pending.front();
    pending.pop_front();
    ++depth;
    fn();
    --depth;
    drain();
}
} // namespace

namespace dispatch {
bool busy() { return depth > 0; }

void set_deferrer(void (*later)(void (*fn)())) { defer = later; }

bool run(const std::function<void()> &fn)
{
    if (depth > 0 || exit_ran)
        return false;
    ++depth;
    fn();
    --depth;
    drain();
    return true;
}

void hold(std::function<void()> fn)
{
    if (exit_ran)
        return;
    if (held.size() >= max_held)
        held.pop_front();
    held.push_back({std::move(fn), polling});
    if (depth == 0)
        drain();
}

void run_or_hold(std::function<void()> fn)
{
    if (exit_ran)
        return;
    if (depth > 0) {
        hold(std::move(fn));
        return;
    }
    run(fn);
}

void notify(void (*fn)())
{
    if (exit_ran)
        return;
    // Behind notifications still waiting, in arrival order.
    if (depth > 0 || !pending.empty()) {
        if (pending.size() < max_pending)
            pending.push_back(fn);
        if (depth == 0)
            drain();
        return;
    }
    ++depth;
    fn();
    --depth;
    drain();
}

void notify_once(void (*fn)())
{
    if (exit_ran)
        return;
    if (depth > 0 || !pending.empty()) {
        bool waiting = false;
        for (auto kept : pending)
            waiting = waiting || kept == fn;
        if (!waiting)
            pending.push_back(fn);
        if (depth == 0)
            drain();
        return;
    }
    notify(fn);
}

void request_exit(void (*fn)())
{
    if (exit_ran || exit_fn || !fn)
        return;
    exit_fn = fn;
    if (depth == 0)
        drain();
}

void exit_began()
{
    exit_ran = true;
    exit_fn = nullptr;
    held.clear();
    pending.clear();
}

void reset()
{
    exit_fn = nullptr;
    exit_ran = false;
    held.clear();
    pending.clear();
    polling = false;
    commits.clear();
    choices.clear();
}

void begin_poll()
{
    polling = true;
    commits.clear();
    choices.clear();
}

bool polled(const Ctrl &c)
{
    for (const auto &seen : commits)
        if (seen == c)
            return true;
    return false;
}

int polled_count(const Ctrl &c)
{
    int n = 0;
    for (const auto &seen : commits)
        n += seen == c ? 1 : 0;
    return n;
}

int polled_count(const Item &i)
{
    int n = 0;
    for (const auto &seen : choices)
        n += seen == i ? 1 : 0;
    return n;
}

void end_poll()
{
    std::erase_if(held, [](const Held &h) { return h.during_poll; });
    polling = false;
    commits.clear();
    choices.clear();
}

void record_commit(const Ctrl &c)
{
    if (polling)
        commits.push_back(c);
}

void record_choice(const Item &i)
{
    if (polling)
        choices.push_back(i);
}
} // namespace dispatch
