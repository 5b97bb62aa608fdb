// The real serial port and clock without an event loop: one device, read into
// a queue while the program waits (pauses, answer reads, a table run), bells
// handed to the callback gate, a hang-up seen at once.
#include "platform/serial.h"
#include "platform/cli/cli_backend.h"
#include "platform/clock.h"
#include "platform/dispatch.h"
#include "platform/serial_open.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {
constexpr std::size_t queue_size = 512;
constexpr int reads_per_fill = 16;

struct Port {
    int fd = -1;
    std::array<std::uint8_t, queue_size> queue{};
    std::size_t head = 0;
    std::size_t size = 0;
    std::uint64_t dropped = 0;
    double timeout = 10.0;
    double write_deadline = -1.0;
    bool stalled = false;
    bool lost = false;
    serial::BellCallback bell = nullptr;
    std::string failure;
    ports::OpenError open_error = ports::OpenError::other;
    bool open_failed = false;
    std::string path;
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

int pop(Port &p)
{
    const std::uint8_t byte = p.queue[p.head];
    p.head = (p.head + 1) % queue_size;
    --p.size;
    return byte;
}

void release(Port &p)
{
    serial_open::release(p.fd);
    p.fd = -1;
    p.head = 0;
    p.size = 0;
    p.bell = nullptr;
    p.write_deadline = -1.0;
    p.stalled = false;
}

void lose(Port &p)
{
    release(p);
    p.failure = ports::unplugged_text(p.path);
    p.lost = true;
}

bool hung_up(int fd)
{
    pollfd state{fd, POLLIN, 0};
    return ::poll(&state, 1, 0) > 0 && (state.revents & (POLLHUP | POLLERR | POLLNVAL));
}

// What the device holds goes into the queue (bytes past its size are counted
// and dropped); each bell goes to the callback gate.
void fill(Port &p)
{
    if (p.fd < 0)
        return;
    int bells = 0;
    std::uint8_t buffer[256];
    for (int reads = 0; reads < reads_per_fill; ++reads) {
        const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
        if (n > 0) {
            if (receive_tap)
                receive_tap(p.number, buffer, int(n), clk::now());
            for (ssize_t i = 0; i < n; ++i) {
                if (p.size < queue_size) {
                    p.queue[(p.head + p.size) % queue_size] = buffer[i];
                    ++p.size;
                } else {
                    ++p.dropped;
                }
                if (buffer[i] == 0x07 && p.bell)
                    ++bells;
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n == 0 && !hung_up(p.fd))
            break;
        lose(p);
        break;
    }
    for (int i = 0; i < bells && p.bell; ++i)
        dispatch::notify(p.bell);
}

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
        fill(the_port);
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
    dispatch::set_deferrer(later);
}

int signal_caught() { return caught; }

void wait_until(double deadline, const std::function<bool()> &done)
{
    fill(the_port);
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
    the_port.fd = fd;
    the_port.dropped = 0;
    the_port.lost = false;
    the_port.write_deadline = -1.0;
    the_port.stalled = false;
}

void set_timeout(int, double seconds) { the_port.timeout = seconds > 0 ? seconds : 0.0; }

// Drops what was received and not yet read; the exchange's write budget runs on.
void drop_waiting_input(int)
{
    Port *p = open_port();
    if (!p)
        return;
    // The record sees what is dropped.
    fill(*p);
    if (p->fd < 0)
        return;
    ::tcflush(p->fd, TCIFLUSH);
    p->head = 0;
    p->size = 0;
}

void flush_input(int port)
{
    drop_waiting_input(port);
    Port *p = open_port();
    if (!p || p->fd < 0)
        return;
    p->write_deadline = -1.0;
    p->stalled = false;
    p->failure.clear();
}

// All writes of one exchange wait at most the time-out for the device to take
// them; after that the exchange has failed and its remaining bytes are dropped.
void write(int, const char *data, int count)
{
    Port *p = open_port();
    if (!p || !data || count <= 0 || p->stalled)
        return;
    int done = 0;
    while (done < count && p->fd >= 0) {
        const ssize_t n = ::write(p->fd, data + done, std::size_t(count - done));
        if (n > 0) {
            done += int(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return lose(*p);
        if (p->write_deadline < 0)
            p->write_deadline = clk::now() + p->timeout;
        while (p->fd >= 0 && !room_to_write(p->fd) && clk::now() < p->write_deadline)
            wait_once(ms_until(p->write_deadline), true);
        if (p->fd >= 0 && !room_to_write(p->fd)) {
            p->stalled = true;
            ::tcflush(p->fd, TCOFLUSH);
            p->failure = ports::stalled_text(p->path);
            return;
        }
    }
}

void write_byte(int port, std::uint8_t byte)
{
    const char c = static_cast<char>(byte);
    write(port, &c, 1);
}

int read_byte(int)
{
    Port *p = open_port();
    if (!p || p->stalled)
        return -1;
    fill(*p);
    const double deadline = clk::now() + p->timeout;
    while (p->fd >= 0 && p->size == 0 && clk::now() < deadline)
        wait_once(ms_until(deadline));
    if (p->fd < 0 || p->size == 0)
        return -1;
    return pop(*p);
}

int read(int, char *buffer, int count)
{
    Port *p = open_port();
    if (!p)
        return -1;
    if (!buffer || count <= 0 || p->stalled)
        return 0;
    const double deadline = clk::now() + p->timeout;
    int got = 0;
    for (;;) {
        fill(*p);
        while (got < count && p->size > 0)
            buffer[got++] = static_cast<char>(pop(*p));
        if (got == count || p->fd < 0 || clk::now() >= deadline)
            return got;
        wait_once(ms_until(deadline));
    }
}

void close(int)
{
    if (the_port.fd >= 0)
        release(the_port);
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
