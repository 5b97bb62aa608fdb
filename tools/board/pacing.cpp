// Line-rate pacing and the event schedule.
#include "pacing.h"

#include <algorithm>
#include <ctime>
#include <limits>

namespace {

constexpr double never = std::numeric_limits<double>::infinity();

// Bytes waiting to be sent are capped so a program that stops reading
// cannot make the simulator grow without bound; the excess is lost, as on
// a line nobody listens to.
constexpr size_t tx_cap = 65536;

} // namespace

double clock_now()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void pacer_init(Pacer &p, long baud)
{
    p.byte_time = baud > 0 ? 10.0 / static_cast<double>(baud) : 0.0;
    p.rx_free = p.tx_free = 0;
    p.rx.clear();
    p.tx.clear();
}

void pacer_received(Pacer &p, const char *data, unsigned long size, double now)
{
    for (unsigned long i = 0; i < size; ++i) {
        double due = std::max(now, p.rx_free) + p.byte_time;
        p.rx_free = due;
        p.rx.push_back({due, data[i]});
    }
}

void pacer_send(Pacer &p, std::string_view bytes, double at)
{
    for (char c : bytes) {
        if (p.tx.size() >= tx_cap)
            return;
        double due = std::max(at, p.tx_free) + p.byte_time;
        p.tx_free = due;
        p.tx.push_back({due, c});
    }
}

double pacer_next_rx(const Pacer &p) { return p.rx.empty() ? never : p.rx.front().due; }

double pacer_next_tx(const Pacer &p) { return p.tx.empty() ? never : p.tx.front().due; }

void schedule_at(Schedule &s, double at, std::function<void(double)> fn)
{
    s.events.emplace(at, std::move(fn));
}

double schedule_next(const Schedule &s)
{
    return s.events.empty() ? never : s.events.begin()->first;
}

void schedule_run_next(Schedule &s)
{
    auto it = s.events.begin();
    double at = it->first;
    auto fn = std::move(it->second);
    s.events.erase(it);
    fn(at);
}
