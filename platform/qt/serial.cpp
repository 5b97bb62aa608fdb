// Serial ports COMn on termios devices: raw 9600 8N1, received bytes queued as
// they arrive, reads bounded by the port's time-out.
#include "platform/serial.h"
#include "platform/clock.h"
#include "platform/dispatch.h"
#include "platform/ports.h"
#include "platform/qt/arrival_watch.h"
#include "platform/qt/qt_internal.h"
#include "platform/serial_open.h"

#include <QSocketNotifier>
#include <QTimer>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {
constexpr int first_port = 1;
constexpr int last_port = 4;
constexpr std::size_t queue_size = 512;
// One read notification takes at most this much (a few reads) and returns to
// the event loop; the notifier comes back at once for the rest.
constexpr int reads_per_fill = 16;
// How often an open port's device node is checked, and a lost one looked for:
// cheap (a stat or two), and quiet when no port is open or awaited.
constexpr int device_check_ms = 500;
constexpr const char *by_id_dir = "/dev/serial/by-id";

struct Port {
    int fd = -1;
    QSocketNotifier *notifier = nullptr;
    // Enabled only while a write waits for room in the device.
    QSocketNotifier *writable = nullptr;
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
    // The device as opened, its stable USB name (if any), and what became of it.
    std::string path;
    std::string by_id;
    serial::Device device = serial::Device::present;
    // When the first bytes after a write came, however busy the window was then.
    qtb::ArrivalWatch arrivals;
};

std::array<Port, last_port + 1> port_table;
serial::DeviceCallback device_changed = nullptr;
QTimer *device_timer = nullptr;

void check_devices();
serial::ReceiveTap receive_tap = nullptr;

int number_of(const Port &p) { return int(&p - port_table.data()); }

void tap(Port &p, const std::uint8_t *bytes, ssize_t count)
{
    if (count <= 0)
        return;
    const double arrived = p.arrivals.arrival(clk::now());
    if (receive_tap)
        receive_tap(number_of(p), bytes, int(count), arrived);
}

Port *port_at(int n)
{
    return n >= first_port && n <= last_port ? &port_table[std::size_t(n)] : nullptr;
}

Port *open_port(int n)
{
    Port *p = port_at(n);
    return p && p->fd >= 0 ? p : nullptr;
}

int pop(Port &p)
{
    const std::uint8_t byte = p.queue[p.head];
    p.head = (p.head + 1) % queue_size;
    --p.size;
    return byte;
}

bool hung_up(int fd)
{
    pollfd state{fd, POLLIN, 0};
    return ::poll(&state, 1, 0) > 0 && (state.revents & (POLLHUP | POLLERR | POLLNVAL));
}

void drop_notifier(QSocketNotifier *&notifier)
{
    if (!notifier)
        return;
    notifier->setEnabled(false);
    notifier->disconnect();
    notifier->deleteLater();
    notifier = nullptr;
}

// A new exchange: its writes get the whole time-out again.
void start_exchange(Port &p)
{
    p.write_deadline = -1.0;
    p.stalled = false;
    if (p.fd >= 0)
        p.failure.clear();
}

// Stops using the port's device; the notifiers may be the caller, so they go later.
void release(Port &p)
{
    drop_notifier(p.notifier);
    drop_notifier(p.writable);
    p.arrivals.stop();
    serial_open::release(p.fd);
    p.fd = -1;
    p.head = 0;
    p.size = 0;
    p.bell = nullptr;
    p.write_deadline = -1.0;
    p.stalled = false;
}

bool watching()
{
    for (const Port &p : port_table)
        if (p.fd >= 0 || p.device == serial::Device::lost)
            return true;
    return false;
}

void update_device_timer()
{
    if (!device_timer) {
        device_timer = new QTimer;
        device_timer->setInterval(device_check_ms);
        QObject::connect(device_timer, &QTimer::timeout, check_devices);
    }
    if (watching() && !device_timer->isActive())
        device_timer->start();
    else if (!watching() && device_timer->isActive())
        device_timer->stop();
}

void tell_device_changed()
{
    if (device_changed)
        dispatch::notify_once(device_changed);
}

// The device hung up or went away: the port closes now, so every read and
// write fails at once instead of waiting out its time-out.
void lose(Port &p)
{
    release(p);
    p.failure = ports::unplugged_text(p.path);
    p.device = serial::Device::lost;
    update_device_timer();
    qtb::wake_waits();
    tell_device_changed();
}

// Only a device that can be opened counts: a node that appears before udev
// has given it its group is not back yet.
bool usable(const std::string &path)
{
    return !path.empty() && ::access(path.c_str(), R_OK | W_OK) == 0;
}

std::string canonical(const std::string &path)
{
    std::error_code error;
    auto real = std::filesystem::canonical(path, error);
    return error ? std::string() : real.string();
}

// The /dev/serial/by-id/ name of a USB adapter, which stays the same in any
// socket and whatever ttyUSB number it gets.
std::string by_id_name(const std::string &path)
{
    if (path.rfind(by_id_dir, 0) == 0)
        return path;
    const std::string real = canonical(path);
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(by_id_dir, error))
        if (!real.empty() && canonical(entry.path().string()) == real)
            return entry.path().string();
    return {};
}

void check_devices()
{
    for (Port &p : port_table) {
        if (p.fd >= 0) {
            // A hang-up the notifier has not reported yet, or a node that
            // went away without one.
            if (hung_up(p.fd) || ::access(p.path.c_str(), F_OK) != 0)
                lose(p);
        } else if (p.device == serial::Device::lost && (usable(p.path) || usable(p.by_id))) {
            p.device = serial::Device::back;
            tell_device_changed();
        }
    }
    update_device_timer();
}

// Takes what the device holds, a few KB at most, into the queue (bytes beyond
// its size are counted and dropped), then hands each bell byte to the
// callback gate. A device that sends faster than this is read must not keep
// the event loop here.
void fill(Port &p)
{
    if (p.fd < 0)
        return;
    int bells = 0;
    std::uint8_t buffer[256];
    for (int reads = 0; reads < reads_per_fill; ++reads) {
        const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
        if (n > 0) {
            tap(p, buffer, n);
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
        // A hang-up, or a read error such as EIO from a device that is gone.
        lose(p);
        break;
    }
    if (p.size > 0)
        qtb::wake_waits();
    // The watch may be removed by the very callback a bell runs.
    for (int i = 0; i < bells && p.bell; ++i)
        dispatch::notify(p.bell);
}

bool awaited(const Port &p) { return p.fd < 0 || p.size > 0; }

bool room_to_write(int fd)
{
    pollfd state{fd, POLLOUT, 0};
    return ::poll(&state, 1, 0) > 0;
}

// Waits, with the window painting and bytes still coming in, until the device
// takes bytes again or the exchange's writes run out of time. A hang-up or an
// error also ends the wait: the next write says which.
bool wait_for_room(Port &p)
{
    if (p.write_deadline < 0)
        p.write_deadline = clk::now() + p.timeout;
    if (p.writable)
        p.writable->setEnabled(true);
    qtb::wait_until(p.write_deadline, [&p] { return p.fd < 0 || room_to_write(p.fd); });
    if (p.writable)
        p.writable->setEnabled(false);
    return p.fd >= 0 && room_to_write(p.fd);
}

// The device took no bytes within the time-out. What it still holds of the
// line is dropped, so no half line reaches the board later, glued to the
// next one; the answer read fails at once and says why.
void stall(Port &p)
{
    p.stalled = true;
    ::tcflush(p.fd, TCOFLUSH);
    p.failure = ports::stalled_text(p.path);
}

void wait_for_byte(Port &p, double deadline)
{
    qtb::wait_until(deadline, [&p] {
        fill(p);
        return awaited(p);
    });
}

} // namespace

namespace serial {
std::string device_path(int port)
{
    if (port < first_port || port > last_port)
        return {};
    return ports::lookup(port).device;
}

void open(int port)
{
    Port *p = port_at(port);
    if (!p)
        return;
    close(port);
    p->failure.clear();
    std::string path = device_path(port);
    // A lost adapter that came back under another ttyUSB number is still
    // found by its stable name, as long as the mapping is the one it had.
    if (p->device != serial::Device::present && path == p->path && usable(p->by_id) &&
        canonical(p->by_id) != canonical(path))
        path = p->by_id;
    serial_open::Failure why;
    const int fd = serial_open::open_exclusive(port, path, why);
    if (fd < 0) {
        p->failure = std::move(why.text);
        return;
    }
    p->fd = fd;
    p->dropped = 0;
    p->path = path;
    p->by_id = by_id_name(path);
    p->device = serial::Device::present;
    p->notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(p->notifier, &QSocketNotifier::activated, p->notifier, [p] { fill(*p); });
    p->writable = new QSocketNotifier(fd, QSocketNotifier::Write);
    p->writable->setEnabled(false);
    // Room again: the waiting write looks once, so the notifier must not
    // fire on and on meanwhile.
    QObject::connect(p->writable, &QSocketNotifier::activated, p->writable, [p] {
        p->writable->setEnabled(false);
        qtb::wake_waits();
    });
    p->arrivals.start(fd);
    start_exchange(*p);
    update_device_timer();
}

void set_timeout(int port, double seconds)
{
    if (Port *p = port_at(port))
        p->timeout = seconds > 0 ? seconds : 0.0;
}

void drop_waiting_input(int port)
{
    Port *p = open_port(port);
    if (!p)
        return;
    // What the device still holds is dropped, but the monitor sees it first
    // (a bounded look: a flood must not hold the flush).
    if (receive_tap) {
        std::uint8_t buffer[256];
        ssize_t n = 0;
        for (int i = 0; i < 16 && (n = ::read(p->fd, buffer, sizeof buffer)) > 0; ++i)
            tap(*p, buffer, n);
    }
    ::tcflush(p->fd, TCIFLUSH);
    p->head = 0;
    p->size = 0;
}

void flush_input(int port)
{
    Port *p = open_port(port);
    if (!p)
        return;
    drop_waiting_input(port);
    // Every exchange starts with this flush.
    start_exchange(*p);
}

// The device never blocks the thread: while it has no room the write waits
// as an answer does, and all writes of one exchange together wait at most the
// port's time-out. After that the exchange has failed and the rest of its
// bytes are dropped.
void write(int port, const char *data, int count)
{
    Port *p = open_port(port);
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
        if (!wait_for_room(*p)) {
            if (p->fd >= 0)
                stall(*p);
            return;
        }
    }
    // What comes next answers these bytes.
    p->arrivals.arm();
}

void write_byte(int port, std::uint8_t byte)
{
    const char c = static_cast<char>(byte);
    write(port, &c, 1);
}

int read_byte(int port)
{
    Port *p = open_port(port);
    // A line that did not go out whole has no answer, whatever is queued.
    if (!p || p->stalled)
        return -1;
    fill(*p);
    if (p->size == 0)
        wait_for_byte(*p, clk::now() + p->timeout);
    if (p->fd < 0 || p->size == 0)
        return -1;
    return pop(*p);
}

int read(int port, char *buffer, int count)
{
    Port *p = open_port(port);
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
        wait_for_byte(*p, deadline);
    }
}

void close(int port)
{
    Port *p = port_at(port);
    if (!p || p->fd < 0)
        return;
    // The notifier may be the one whose bell callback is closing the port.
    release(*p);
    update_device_timer();
}

bool is_open(int port) { return open_port(port) != nullptr; }

void watch_bell(int port, BellCallback cb)
{
    if (Port *p = port_at(port))
        p->bell = cb;
}

void unwatch_bell(int port) { watch_bell(port, nullptr); }

void set_receive_tap(ReceiveTap callback) { receive_tap = callback; }

std::uint64_t dropped_input(int port)
{
    const Port *p = port_at(port);
    return p ? p->dropped : 0;
}

std::string open_failure(int port)
{
    if (!port_at(port))
        return "no such port COM" + std::to_string(port);
    return port_table[std::size_t(port)].failure;
}

Device device(int port)
{
    const Port *p = port_at(port);
    return p ? p->device : Device::present;
}

void watch_devices(DeviceCallback cb) { device_changed = cb; }
} // namespace serial
