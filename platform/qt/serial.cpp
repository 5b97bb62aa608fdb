// Serial ports COMn on termios devices: raw 9600 8N1, received bytes queued as
// they arrive, reads bounded by the port's time-out.
#include "platform/serial.h"
#include "platform/clock.h"
#include "platform/common/serial_open.h"
#include "platform/common/serial_port.h"
#include "platform/dispatch.h"
#include "platform/ports.h"
#include "platform/qt/arrival_watch.h"
#include "platform/qt/qt_internal.h"

#include <QSocketNotifier>
#include <QTimer>

#include <array>
#include <filesystem>
#include <poll.h>
#include <unistd.h>

namespace {
constexpr int first_port = 1;
constexpr int last_port = 4;
// How often an open port's device node is checked, and a lost one looked for:
// cheap (a stat or two), and quiet when no port is open or awaited.
constexpr int device_check_ms = 500;
constexpr const char *by_id_dir = "/dev/serial/by-id";

struct Port : serial_port::Port {
    QSocketNotifier *notifier = nullptr;
    // Enabled only while a write waits for room in the device.
    QSocketNotifier *writable = nullptr;
    // The device's stable USB name (if any), and what became of it.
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

void tap(serial_port::Port &port, const std::uint8_t *bytes, int count)
{
    if (count <= 0)
        return;
    auto &p = static_cast<Port &>(port);
    const double arrived = p.arrivals.arrival(clk::now());
    if (receive_tap)
        receive_tap(number_of(p), bytes, count, arrived);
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

void drop_notifier(QSocketNotifier *&notifier)
{
    if (!notifier)
        return;
    notifier->setEnabled(false);
    notifier->disconnect();
    notifier->deleteLater();
    notifier = nullptr;
}

// Stops using the port's device; the notifiers may be the caller, so they go later.
void release(Port &p)
{
    drop_notifier(p.notifier);
    drop_notifier(p.writable);
    p.arrivals.stop();
    serial_port::release(p);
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
void lose(serial_port::Port &port)
{
    auto &p = static_cast<Port &>(port);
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
            if (serial_port::hung_up(p.fd) || ::access(p.path.c_str(), F_OK) != 0)
                lose(p);
        } else if (p.device == serial::Device::lost && (usable(p.path) || usable(p.by_id))) {
            p.device = serial::Device::back;
            tell_device_changed();
        }
    }
    update_device_timer();
}

bool awaited(const Port &p) { return p.fd < 0 || p.size > 0; }

bool room_to_write(int fd)
{
    pollfd state{fd, POLLOUT, 0};
    return ::poll(&state, 1, 0) > 0;
}

void wake(serial_port::Port &) { qtb::wake_waits(); }
void wait_for_byte(serial_port::Port &p, double deadline);
bool wait_for_room(serial_port::Port &p);

// The shared port machinery, waiting in the event loop so the window paints.
const serial_port::Hooks hooks{clk::now, tap, lose, wake, wait_for_byte, wait_for_room};

// Takes what the device holds, a few KB at most: a device that sends faster
// than this is read must not keep the event loop here.
void fill(Port &p) { serial_port::fill(p, hooks); }

// Waits, with the window painting and bytes still coming in, until the device
// takes bytes again or the exchange's writes run out of time. A hang-up or an
// error also ends the wait: the next write says which.
bool wait_for_room(serial_port::Port &port)
{
    auto &p = static_cast<Port &>(port);
    if (p.writable)
        p.writable->setEnabled(true);
    qtb::wait_until(p.write_deadline, [&p] { return p.fd < 0 || room_to_write(p.fd); });
    if (p.writable)
        p.writable->setEnabled(false);
    return p.fd >= 0 && room_to_write(p.fd);
}

void wait_for_byte(serial_port::Port &port, double deadline)
{
    auto &p = static_cast<Port &>(port);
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
    serial_port::opened(*p, fd);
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
    update_device_timer();
}

void set_timeout(int port, double seconds)
{
    if (Port *p = port_at(port))
        serial_port::set_timeout(*p, seconds);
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
            tap(*p, buffer, int(n));
    }
    serial_port::drop_queue(*p);
}

void flush_input(int port)
{
    Port *p = open_port(port);
    if (!p)
        return;
    drop_waiting_input(port);
    // Every exchange starts with this flush.
    serial_port::start_exchange(*p);
}

// The device never blocks the thread: while it has no room the write waits
// as an answer does, and all writes of one exchange together wait at most the
// port's time-out. After that the exchange has failed and the rest of its
// bytes are dropped.
void write(int port, const char *data, int count)
{
    Port *p = open_port(port);
    // What comes next answers these bytes.
    if (p && serial_port::write(*p, data, count, hooks))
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
    return p ? serial_port::read_byte(*p, hooks) : -1;
}

int read(int port, char *buffer, int count)
{
    Port *p = open_port(port);
    return p ? serial_port::read(*p, buffer, count, hooks) : -1;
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
