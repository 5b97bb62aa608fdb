// What both real backends do alike with an open serial device: the queue of
// received bytes filled from it, the exchange's write budget, and reads bounded
// by the time-out. How to wait, and what a lost device sets off, each backend
// hands in.
#pragma once

#include "platform/serial.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace serial_port {
constexpr std::size_t queue_size = 512;

struct Port;

// The backend's part; every hook but `queued` is required.
struct Hooks {
    // The backend's clock (clk::now()), which the platform itself does not hold.
    double (*now)();
    // Bytes just taken from the device, before they are queued: the receive tap.
    void (*taken)(Port &p, const std::uint8_t *bytes, int count);
    // The device hung up or failed: the port is to close (release()) and say why.
    void (*lose)(Port &p);
    // A fill left bytes in the queue (a wait may want to know).
    void (*queued)(Port &p);
    // Waits until a byte is queued, the port closes or `deadline` (now()) passes.
    void (*wait_for_byte)(Port &p, double deadline);
    // Waits until the device takes bytes again, the port closes or
    // p.write_deadline passes; whether the device now has room.
    bool (*wait_for_room)(Port &p);
};

// A backend's port record starts with this one.
struct Port {
    int fd = -1;
    std::array<std::uint8_t, queue_size> queue{};
    std::size_t head = 0;
    std::size_t size = 0;
    std::uint64_t dropped = 0;
    double timeout = 10.0;
    // When the writes of the exchange under way stop waiting for room (-1: none
    // has waited yet), and whether one gave up: the exchange has then failed.
    double write_deadline = -1.0;
    bool stalled = false;
    serial::BellCallback bell = nullptr;
    std::string failure;
    // The device as opened.
    std::string path;
};

// True when the device has hung up or failed.
bool hung_up(int fd);
// The device `fd` is open now: a new queue and a new exchange.
void opened(Port &p, int fd);
// Gives the device back; the port then behaves as not open.
void release(Port &p);
// A new exchange: its writes get the whole time-out again.
void start_exchange(Port &p);
void set_timeout(Port &p, double seconds);
// Takes what the device holds into the queue, then hands each bell to the callback gate.
void fill(Port &p, const Hooks &hooks);
// Drops the queue and what the device holds of its input.
void drop_queue(Port &p);
// The writes of serial::write; true when they ended without giving up.
bool write(Port &p, const char *data, int count, const Hooks &hooks);
// serial::read_byte and serial::read on an open port.
int read_byte(Port &p, const Hooks &hooks);
int read(Port &p, char *buffer, int count, const Hooks &hooks);
} // namespace serial_port
