// Headless serial ports COM1..COM4; the in-process board sits on the last one opened.
#include "platform/serial.h"
#include "platform/clock.h"
#include "platform/dispatch.h"
#include "platform/headless/headless.h"
#include "platform/headless/internal.h"
#include "platform/ports.h"

#include <array>
#include <deque>
#include <optional>
#include <utility>

namespace {
// As the real ports: what arrives while the queue is full is dropped.
constexpr std::size_t queue_size = 512;

// The state of one port. close() leaves the time-out, the drop count, the failure text and the
// device state in place, so they can still be read afterwards.
struct Port {
    bool open = false;
    // the run-time's default read time-out until the program sets one
    double timeout = 5.0;
    std::deque<char> queue;
    std::uint64_t dropped = 0;
    serial::BellCallback bell = nullptr;
    std::string failure;
    serial::Device device = serial::Device::present;
};

std::array<Port, 5> port_table; // index 1..4
int last_opened = 0;
// Kept after a close, so that replug() still finds the port; 0 until the first successful open,
// which port_at() turns into no port.
int board_port = 0; // last port that opened successfully
double last_timeout = 0.0;
// At most one of open_reason and open_error is set: each fail_open() clears the other.
std::string open_reason; // non-empty: opening fails with it
// set: opening fails with the words of this kind, for the port's device
std::optional<std::pair<ports::OpenError, std::string>> open_error;
std::string written;
// The board's adapter is out: its port hung up and its device is gone.
bool unplugged = false;
serial::DeviceCallback device_changed = nullptr;

void tell_device_changed()
{
    if (device_changed)
        dispatch::notify_once(device_changed);
}
serial::ReceiveTap receive_tap = nullptr;

Port *port_at(int n)
{
    if (n < 1 || n > 4)
        return nullptr;
    return &port_table[static_cast<std::size_t>(n)];
}

Port *open_port(int n)
{
    Port *p = port_at(n);
    return p && p->open ? p : nullptr;
}

// Waits by advancing the clock until a byte is queued or `deadline` passes.
bool wait_for_byte(Port &p, double deadline)
{
    // Hops from one scheduled event to the next instead of straight to the deadline, so the clock
    // stops when the byte comes: with an answer due at 0.002 and a deadline of 5.0, the wait ends
    // at 0.002.
    while (p.queue.empty()) {
        double next = headless::detail::next_event_time();
        // Nothing more is due in time, so the wait uses up the whole time-out on the simulated
        // clock. An event exactly at the deadline still counts.
        if (next < 0.0 || next > deadline) {
            headless::detail::run_until(deadline);
            return !p.queue.empty();
        }
        headless::detail::run_until(next);
        // The event just run may have closed the port, as unplug() does; without this the loop
        // would go on waiting for the deadline.
        if (!p.open)
            return false;
    }
    return true;
}
} // namespace

namespace headless::detail {
void arrive(const std::string &bytes)
{
    Port *p = open_port(board_port);
    if (!p)
        return;
    // The tap gets the whole batch before queueing, so it also sees bytes that a full queue then
    // drops.
    if (receive_tap && !bytes.empty())
        receive_tap(board_port, reinterpret_cast<const std::uint8_t *>(bytes.data()),
                    static_cast<int>(bytes.size()), clk::now());
    for (char b : bytes) {
        // With 510 bytes queued and 4 arriving, 2 are stored and 2 counted as dropped. A bell byte
        // notifies its watcher in either case, and is also queued as input when there is room.
        if (p->queue.size() < queue_size)
            p->queue.push_back(b);
        else
            ++p->dropped;
        if (static_cast<unsigned char>(b) == 0x07 && p->bell)
            dispatch::notify(p->bell);
    }
}

void reset_serial()
{
    port_table = {};
    last_opened = 0;
    board_port = 0;
    last_timeout = 0.0;
    open_reason.clear();
    open_error.reset();
    written.clear();
    unplugged = false;
    device_changed = nullptr;
    receive_tap = nullptr;
}
} // namespace headless::detail

namespace headless {
const std::string &wire() { return written; }
int opened_port() { return last_opened; }
double timeout() { return last_timeout; }
void fail_open(const std::string &reason)
{
    open_error.reset();
    open_reason = reason.empty() ? "cannot open" : reason;
}
void fail_open(ports::OpenError kind, const std::string &detail)
{
    open_reason.clear();
    open_error = std::make_pair(kind, detail);
}
void allow_open()
{
    open_reason.clear();
    open_error.reset();
}

void inject(double at, const std::string &bytes)
{
    // The bytes are copied because the call runs later. They go to the port the board is on at
    // that time, and are lost if it is closed.
    detail::schedule(at, [bytes] { detail::arrive(bytes); });
}

void unplug(double at)
{
    detail::schedule(at, [] {
        unplugged = true;
        Port *p = open_port(board_port);
        // With the port already closed, only the flag is set: later opens fail, but no device is
        // reported lost.
        if (!p)
            return;
        p->open = false;
        p->queue.clear();
        p->bell = nullptr;
        p->failure = ports::unplugged_text(serial::device_path(board_port));
        p->device = serial::Device::lost;
        // Told last, so that a callback asking about the port finds it closed, with its failure
        // text and device state set.
        tell_device_changed();
    });
}

void replug(double at)
{
    detail::schedule(at, [] {
        unplugged = false;
        Port *p = port_at(board_port);
        // Only a loss that was reported is followed by a return. The port stays closed until the
        // program opens it again.
        if (!p || p->device != serial::Device::lost)
            return;
        p->device = serial::Device::back;
        tell_device_changed();
    });
}

std::string queued_bytes()
{
    Port *p = open_port(board_port);
    return p ? std::string(p->queue.begin(), p->queue.end()) : std::string();
}
} // namespace headless

namespace serial {
void open(int port)
{
    last_opened = port;
    Port *p = port_at(port);
    if (!p)
        return;
    // Old input is discarded even if the open then fails. A failed open leaves board_port, the
    // drop count and the device state alone.
    p->queue.clear();
    if (open_error) {
        p->open = false;
        p->failure =
            ports::open_error_text(port, device_path(port), open_error->first, open_error->second);
        return;
    }
    if (!open_reason.empty()) {
        p->open = false;
        p->failure = open_reason;
        return;
    }
    // The unplugged adapter's port has no device to open.
    if (unplugged && port == board_port) {
        p->open = false;
        p->failure = ports::open_error_text(port, device_path(port), ports::OpenError::no_device);
        return;
    }
    p->open = true;
    p->dropped = 0;
    p->failure.clear();
    p->device = serial::Device::present;
    // The board moves to this port. One opened earlier stays open, but write_byte() now ignores
    // what is written to it.
    board_port = port;
}

void set_timeout(int port, double seconds)
{
    last_timeout = seconds;
    // Works on a closed port too, and the value lasts through close() and open() until the next
    // reset.
    if (Port *p = port_at(port))
        p->timeout = seconds;
}

void flush_input(int port)
{
    if (Port *p = open_port(port))
        p->queue.clear();
}

void drop_waiting_input(int port) { flush_input(port); }

void write(int port, const char *data, int count)
{
    for (int i = 0; i < count; ++i)
        write_byte(port, static_cast<std::uint8_t>(data[i]));
}

void write_byte(int port, std::uint8_t byte)
{
    if (!open_port(port) || port != board_port)
        return;
    written.push_back(static_cast<char>(byte));
    headless::detail::board_receive(static_cast<char>(byte));
}

int read_byte(int port)
{
    Port *p = open_port(port);
    if (!p)
        return -1;
    if (!wait_for_byte(*p, headless::now() + p->timeout))
        return -1;
    // The unsigned cast keeps a received 0xFF at 255, apart from the -1 that means time-out or
    // closed port.
    auto b = static_cast<unsigned char>(p->queue.front());
    p->queue.pop_front();
    return b;
}

int read(int port, char *buffer, int count)
{
    Port *p = open_port(port);
    if (!p)
        return -1;
    // One deadline covers the whole call, not each byte: with a time-out of 5 at clock 10, all
    // bytes must come by 15. Otherwise the count read so far is returned, possibly 0; -1 means the
    // port was not open at the start.
    double deadline = headless::now() + p->timeout;
    int n = 0;
    while (n < count) {
        if (!wait_for_byte(*p, deadline))
            break;
        buffer[n++] = p->queue.front();
        p->queue.pop_front();
    }
    return n;
}

void close(int port)
{
    if (Port *p = port_at(port)) {
        p->open = false;
        p->queue.clear();
        p->bell = nullptr;
    }
}

bool is_open(int port) { return open_port(port) != nullptr; }

void watch_bell(int port, BellCallback cb)
{
    // May be set before the port is opened: open() keeps the watcher, while close() and unplugging
    // remove it.
    if (Port *p = port_at(port))
        p->bell = cb;
}

void unwatch_bell(int port)
{
    if (Port *p = port_at(port))
        p->bell = nullptr;
}

void set_receive_tap(ReceiveTap tap) { receive_tap = tap; }

std::uint64_t dropped_input(int port)
{
    const Port *p = port_at(port);
    // Counts since the last successful open, and flushing the input does not change it.
    return p ? p->dropped : 0;
}

std::string open_failure(int port)
{
    Port *p = port_at(port);
    if (!p)
        return "no such port";
    return p->failure;
}

Device device(int port)
{
    Port *p = port_at(port);
    return p ? p->device : Device::present;
}

void watch_devices(DeviceCallback cb) { device_changed = cb; }

// The mapping file counts, the environment does not: tests must not depend on
// the shell they run in.
std::string device_path(int port)
{
    if (port < ports::first_port || port > ports::last_port)
        return {};
    // The mapping is loaded on each call, so an edited one applies from the next call. Port 2 uses
    // entry 1, or "headless:COM2" when that is empty.
    const std::string mapped = ports::load()[static_cast<std::size_t>(port - 1)];
    return mapped.empty() ? "headless:COM" + std::to_string(port) : mapped;
}
} // namespace serial
