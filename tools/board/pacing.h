// Line-rate pacing of both directions, and the timed events of the board.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string_view>

// Seconds on a monotonic clock.
double clock_now();

struct TimedByte {
    double due;
    char byte;
};

// Each byte occupies the line for 10 bit times, so a byte the program wrote
// is taken in, and a byte the board sends reaches the program, only once the
// line has carried it.
struct Pacer {
    double byte_time = 0; // seconds a byte occupies the line; 0: no pacing
    double rx_free = 0;   // when the receive line is next free
    double tx_free = 0;   // when the send line is next free
    std::deque<TimedByte> rx;
    std::deque<TimedByte> tx;
};

void pacer_init(Pacer &p, long baud);

// Most received bytes held in the queue; beyond that they stay in the
// terminal, so a fast writer is held back as a real line would hold it.
constexpr unsigned long rx_window = 64;

void pacer_received(Pacer &p, const char *data, unsigned long size, double now);
// Queues bytes to send, starting no earlier than `at`.
void pacer_send(Pacer &p, std::string_view bytes, double at);

// Due time of the next received byte, or of the next byte to send; +inf when none.
double pacer_next_rx(const Pacer &p);
double pacer_next_tx(const Pacer &p);

// Timed events: bells, late acknowledgements, the end of a move.
struct Schedule {
    std::multimap<double, std::function<void(double)>> events;
};

void schedule_at(Schedule &s, double at, std::function<void(double)> fn);
double schedule_next(const Schedule &s);
// Runs the earliest event, handing it its due time.
void schedule_run_next(Schedule &s);
