// Unplug and replug of the simulated adapter (--unplug-after, --replug-after, SIGUSR2).
#include "plug.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/ioctl.h>

namespace {
// An answer still in the terminal when the line hangs up is lost with it, so
// the unplug waits for the program to read it, but not for ever.
constexpr double drain_limit = 1.0;
constexpr int drain_poll_ms = 5;
// And a moment more, so the program has taken it off its own queue too.
constexpr double drain_settle = 0.02;

bool answer_unread(const Sim &sim, const Link &link)
{
    if (!sim.pacer.tx.empty())
        return true;
    int waiting = 0;
    return link.slave >= 0 && ::ioctl(link.slave, FIONREAD, &waiting) == 0 && waiting > 0;
}

void unplug(Plug &plug, Sim &sim, Link &link, double now)
{
    // Closing both ends hangs up the program's side; the link name goes too.
    close_link(link);
    sim.pacer.rx.clear();
    sim.pacer.tx.clear();
    sim.line.clear();
    plug.plugged = false;
    plug.unplug_due = false;
    if (sim.opt.replug_after_ms >= 0)
        plug.replug_at = now + sim.opt.replug_after_ms / 1000.0;
    std::fputs("gyrovan-board: unplugged\n", stderr);
    std::fflush(stderr);
}

bool replug(Plug &plug, Sim &sim, Link &link, double now, std::string &error)
{
    plug.replug_at = std::numeric_limits<double>::infinity();
    if (!open_link(link, sim.opt.link_path, error))
        return false;
    // Bytes the board queued meanwhile went nowhere; the line starts quiet.
    sim.pacer.rx_free = sim.pacer.tx_free = now;
    plug.plugged = true;
    std::fprintf(stderr, "gyrovan-board: plugged in: %s\n", link.slave_path.c_str());
    std::fflush(stderr);
    return true;
}
} // namespace

void plug_count_lines(Plug &plug, const Sim &sim, double now)
{
    if (plug.count_done || sim.opt.unplug_after < 0 || sim.board.lines < sim.opt.unplug_after)
        return;
    plug.count_done = true;
    if (!plug.plugged)
        return;
    plug.unplug_due = true;
    plug.due_since = now;
}

void plug_toggle(Plug &plug)
{
    if (plug.plugged) {
        plug.unplug_due = true;
        // Straight away: a signal does not wait for answers.
        plug.due_since = -drain_limit;
    } else {
        plug.replug_at = 0;
    }
}

bool plug_step(Plug &plug, Sim &sim, Link &link, double now, std::string &error)
{
    if (plug.plugged && plug.unplug_due) {
        const double waited = now - plug.due_since;
        if ((!answer_unread(sim, link) && waited >= drain_settle) || waited >= drain_limit)
            unplug(plug, sim, link, now);
        return true;
    }
    if (!plug.plugged) {
        // The board runs on without its line: what it sends is lost.
        sim.pacer.tx.clear();
        if (now >= plug.replug_at)
            return replug(plug, sim, link, now, error);
    }
    return true;
}

int plug_timeout_ms(const Plug &plug, double now)
{
    if (plug.plugged && plug.unplug_due)
        return drain_poll_ms;
    if (!plug.plugged && std::isfinite(plug.replug_at))
        return static_cast<int>(std::clamp(std::ceil((plug.replug_at - now) * 1000.0), 0.0, 1e6));
    return -1;
}
