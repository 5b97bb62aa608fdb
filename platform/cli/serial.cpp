// The real serial port and clock without an event loop: one device, read into
// a queue while the program waits (pauses, answer reads, a table run), bells
// handed to the callback gate, a hang-up seen at once.
#include "platform/serial.h"
#include "platform/cli/cli_backend.h"
#include "platform/clock.h"
#include "platform/common/serial_open.h"
#include "platform/common/serial_port.h"
#include "platform/dispatch.h"

#include <chrono>
#include <csignal>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {
struct Port : serial_port::Port {
    bool lost = false;
    ports::OpenError open_error = ports::OpenError::other;
    bool open_failed = false;
    int number = 1;
};

// Every port number opens the one device of this process.
Port the_port;
serial::ReceiveTap receive_tap = nullptr;

// Signals reach the waits through a pipe, so no wait sleeps past one.
int signal_pipe[2] = {-1, -1};
volatile std::sig_atomic_t caught = 0;

void on_signal(int sig)
{
    if (caught == 0)
        caught = sig;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signal_pipe[1], &byte, 1);
}

// Notifications kept during a callback run from the waits of the command,
// one per pass, so it sees the state between them (a table's moves).
std::deque<void (*)()> deferred;
void later(void (*fn)()) { deferred.push_back(fn); }

bool run_deferred()
{
    if (deferred.empty())
        return false;
    auto fn = deferred.front();
    deferred.pop_front();
    fn();
    return true;
}

void lose(serial_port::Port &p)
{
    serial_port::release(p);
    p.failure = ports::unplugged_text(p.path);
    the_port.lost = true;
}

void tap(serial_port::Port &, const std::uint8_t *bytes, int count)
{
    if (receive_tap)
        receive_tap(the_port.number, bytes, count, clk::now());
}

void wait_for_byte(serial_port::Port &p, double deadline);
bool wait_for_room(serial_port::Port &p);

// The shared port machinery, waiting here by poll (no event loop).
const serial_port::Hooks hooks{clk::now, tap, lose, nullptr, wait_for_byte, wait_for_room};

void fill() { serial_port::fill(the_port, hooks); }

void drain_signal_pipe()
{
    char bytes[16];
    while (signal_pipe[0] >= 0 && ::read(signal_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

// One wait of at most `ms` for the device (readable, or writable when asked)
// or a signal.
void wait_once(int ms, bool for_room = false)
{
    pollfd fds[2];
    nfds_t count = 0;
    if (the_port.fd >= 0)
        fds[count++] = {the_port.fd, short(for_room ? POLLOUT : POLLIN), 0};
    if (signal_pipe[0] >= 0)
        fds[count++] = {signal_pipe[0], POLLIN, 0};
    const int ready = ::poll(fds, count, ms);
    if (ready > 0) {
        drain_signal_pipe();
        fill();
    }
}

int ms_until(double deadline)
{
    const double left = deadline - clk::now();
    if (left <= 0)
        return 0;
    return int(left * 1000.0) + 1;
}

bool room_to_write(int fd)
{
    pollfd state{fd, POLLOUT, 0};
    return ::poll(&state, 1, 0) > 0 && (state.revents & POLLOUT);
}

void wait_for_byte(serial_port::Port &p, double deadline)
{
    while (p.fd >= 0 && p.size == 0 && clk::now() < deadline)
        wait_once(ms_until(deadline));
}

bool wait_for_room(serial_port::Port &p)
{
    while (p.fd >= 0 && !room_to_write(p.fd) && clk::now() < p.write_deadline)
        wait_once(ms_until(p.write_deadline), true);
    return p.fd >= 0 && room_to_write(p.fd);
}

Port *open_port() { return the_port.fd >= 0 ? &the_port : nullptr; }
} // namespace

namespace cli_backend {
void set_device(const std::string &path) { the_port.path = path; }
bool open_failed() { return the_port.open_failed; }
ports::OpenError last_open_error() { return the_port.open_error; }
bool device_lost() { return the_port.lost; }

void catch_signals()
{
    if (signal_pipe[0] < 0 && ::pipe2(signal_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        signal_pipe[0] = signal_pipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    // A command's time limit ends it as a signal does.
    ::sigaction(SIGALRM, &action, nullptr);
    dispatch::set_deferrer(later);
}

int signal_caught() { return caught; }

void wait_until(double deadline, const std::function<bool()> &done)
{
    fill();
    for (;;) {
        const bool ran = run_deferred();
        if (done && done())
            return;
        if (ran)
            continue;
        const int ms = ms_until(deadline);
        if (ms == 0 || caught != 0) {
            wait_once(0);
            return;
        }
        wait_once(ms);
    }
}
} // namespace cli_backend

namespace clk {
double now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double wall_time()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// A pause keeps its length; the port is read meanwhile.
void pause(double seconds)
{
    const double deadline = now() + seconds;
    while (now() < deadline)
        wait_once(ms_until(deadline));
}
} // namespace clk

namespace serial {
std::string device_path(int) { return the_port.path; }

void open(int port)
{
    close(port);
    the_port.failure.clear();
    the_port.number = port;
    serial_open::Failure why;
    const int fd = serial_open::open_exclusive(port, the_port.path, why);
    the_port.open_failed = fd < 0;
    if (fd < 0) {
        the_port.failure = std::move(why.text);
        the_port.open_error = why.kind;
        return;
    }
    serial_port::opened(the_port, fd);
    the_port.lost = false;
}

void set_timeout(int, double seconds) { serial_port::set_timeout(the_port, seconds); }

// Drops what was received and not yet read; the exchange's write budget runs on.
void drop_waiting_input(int)
{
    Port *p = open_port();
    if (!p)
        return;
    // The record sees what is dropped.
    fill();
    if (p->fd < 0)
        return;
    serial_port::drop_queue(*p);
}

void flush_input(int port)
{
    drop_waiting_input(port);
    Port *p = open_port();
    if (!p || p->fd < 0)
        return;
    serial_port::start_exchange(*p);
}

// All writes of one exchange wait at most the time-out for the device to take
// them; after that the exchange has failed and its remaining bytes are dropped.
void write(int, const char *data, int count)
{
    if (Port *p = open_port())
        serial_port::write(*p, data, count, hooks);
}

void write_byte(int port, std::uint8_t byte)
{
    const char c = static_cast<char>(byte);
    write(port, &c, 1);
}

int read_byte(int)
{
    Port *p = open_port();
    return p ? serial_port::read_byte(*p, hooks) : -1;
}

int read(int, char *buffer, int count)
{
    Port *p = open_port();
    return p ? serial_port::read(*p, buffer, count, hooks) : -1;
}

void close(int)
{
    if (the_port.fd >= 0)
        serial_port::release(the_port);
}

bool is_open(int) { return the_port.fd >= 0; }
void watch_bell(int, BellCallback cb) { the_port.bell = cb; }
void unwatch_bell(int) { the_port.bell = nullptr; }
void set_receive_tap(ReceiveTap tap) { receive_tap = tap; }
std::uint64_t dropped_input(int) { return the_port.dropped; }
std::string open_failure(int) { return the_port.failure; }
Device device(int) { return the_port.lost ? Device::lost : Device::present; }
void watch_devices(DeviceCallback) {}
} // namespace serial
