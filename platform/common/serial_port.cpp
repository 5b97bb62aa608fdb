// The received-byte queue, the exchange's write budget and the bounded reads
// of an open serial device, the same in both real backends.
#include "platform/common/serial_port.h"
#include "platform/common/serial_open.h"
#include "platform/dispatch.h"
#include "platform/ports.h"

#include <cerrno>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {
// One fill takes at most this much (a few reads) and returns: a device that
// sends faster than it is read must not keep the caller there.
constexpr int reads_per_fill = 16;

int pop(serial_port::Port &p)
{
    const std::uint8_t byte = p.queue[p.head];
    p.head = (p.head + 1) % serial_port::queue_size;
    --p.size;
    return byte;
}

// The device took no bytes within the time-out. What it still holds of the
// line is dropped, so no half line reaches the board later, glued to the
// next one; the answer read fails at once and says why.
void stall(serial_port::Port &p)
{
    p.stalled = true;
    ::tcflush(p.fd, TCOFLUSH);
    p.failure = ports::stalled_text(p.path);
}
} // namespace

bool serial_port::hung_up(int fd)
{
    pollfd state{fd, POLLIN, 0};
    return ::poll(&state, 1, 0) > 0 && (state.revents & (POLLHUP | POLLERR | POLLNVAL));
}

void serial_port::opened(Port &p, int fd)
{
    p.fd = fd;
    p.dropped = 0;
    start_exchange(p);
}

void serial_port::release(Port &p)
{
    serial_open::release(p.fd);
    p.fd = -1;
    p.head = 0;
    p.size = 0;
    p.bell = nullptr;
    p.write_deadline = -1.0;
    p.stalled = false;
}

void serial_port::start_exchange(Port &p)
{
    p.write_deadline = -1.0;
    p.stalled = false;
    if (p.fd >= 0)
        p.failure.clear();
}

void serial_port::set_timeout(Port &p, double seconds) { p.timeout = seconds > 0 ? seconds : 0.0; }

// Bytes beyond the queue's size are counted and dropped.
void serial_port::fill(Port &p, const Hooks &hooks)
{
    if (p.fd < 0)
        return;
    int bells = 0;
    std::uint8_t buffer[256];
    for (int reads = 0; reads < reads_per_fill; ++reads) {
        const ssize_t n = ::read(p.fd, buffer, sizeof buffer);
        if (n > 0) {
            hooks.taken(p, buffer, int(n));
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
        hooks.lose(p);
        break;
    }
    if (p.size > 0 && hooks.queued)
        hooks.queued(p);
    // The watch may be removed by the very callback a bell runs.
    for (int i = 0; i < bells && p.bell; ++i)
        dispatch::notify(p.bell);
}

void serial_port::drop_queue(Port &p)
{
    ::tcflush(p.fd, TCIFLUSH);
    p.head = 0;
    p.size = 0;
}

// While the device has no room the write waits as an answer does, and all
// writes of one exchange together wait at most the port's time-out.
bool serial_port::write(Port &p, const char *data, int count, const Hooks &hooks)
{
    if (!data || count <= 0 || p.stalled)
        return false;
    int done = 0;
    while (done < count && p.fd >= 0) {
        const ssize_t n = ::write(p.fd, data + done, std::size_t(count - done));
        if (n > 0) {
            done += int(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            hooks.lose(p);
            return false;
        }
        if (p.write_deadline < 0)
            p.write_deadline = hooks.now() + p.timeout;
        if (!hooks.wait_for_room(p)) {
            if (p.fd >= 0)
                stall(p);
            return false;
        }
    }
    return true;
}

int serial_port::read_byte(Port &p, const Hooks &hooks)
{
    // A line that did not go out whole has no answer, whatever is queued.
    if (p.stalled)
        return -1;
    fill(p, hooks);
    if (p.size == 0)
        hooks.wait_for_byte(p, hooks.now() + p.timeout);
    if (p.fd < 0 || p.size == 0)
        return -1;
    return pop(p);
}

int serial_port::read(Port &p, char *buffer, int count, const Hooks &hooks)
{
    if (!buffer || count <= 0 || p.stalled)
        return 0;
    const double deadline = hooks.now() + p.timeout;
    int got = 0;
    for (;;) {
        fill(p, hooks);
        while (got < count && p.size > 0)
            buffer[got++] = static_cast<char>(pop(p));
        if (got == count || p.fd < 0 || hooks.now() >= deadline)
            return got;
        hooks.wait_for_byte(p, deadline);
    }
}
