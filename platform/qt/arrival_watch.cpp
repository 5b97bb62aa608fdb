// The arrival watch's thread: it only waits on the device and stamps the
// first moment it is readable after each arm(); reading stays on the UI thread.
#include "platform/qt/arrival_watch.h"
#include "platform/clock.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace qtb {
namespace {
void poke(int wake)
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake, &one, sizeof one);
}
} // namespace

void ArrivalWatch::start(int fd)
{
    stop();
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0)
        return;
    stopping_ = false;
    armed_ = false;
    try {
        thread_ = std::thread(&ArrivalWatch::run, this, fd);
    } catch (const std::system_error &) {
        ::close(wake_);
        wake_ = -1;
    }
}

void ArrivalWatch::stop()
{
    first_due_ = false;
    if (!thread_.joinable())
        return;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        stopping_ = true;
    }
    poke(wake_);
    thread_.join();
    ::close(wake_);
    wake_ = -1;
}

void ArrivalWatch::arm()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        ++generation_;
        armed_ = true;
        stamp_ = -1;
    }
    first_due_ = true;
    poke(wake_);
}

double ArrivalWatch::arrival(double now)
{
    if (!first_due_)
        return now;
    first_due_ = false;
    double at;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        at = stamp_;
        armed_ = false;
    }
    // Not stamped yet: the UI thread got there first, so it is reading them now.
    return at >= 0 && at <= now ? at : now;
}

void ArrivalWatch::run(int fd)
{
    for (;;) {
        std::uint64_t generation;
        bool armed;
        {
            std::lock_guard<std::mutex> hold(mutex_);
            if (stopping_)
                return;
            generation = generation_;
            armed = armed_;
        }
        // Disarmed, only the wake-up is watched: bytes left unread for the UI
        // thread must not keep this loop turning.
        pollfd watched[2] = {{wake_, POLLIN, 0}, {fd, POLLIN, 0}};
        const int ready = ::poll(watched, armed ? 2 : 1, -1);
        const double at = clk::now();
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (watched[0].revents & POLLIN) {
            std::uint64_t count;
            [[maybe_unused]] const ssize_t n = ::read(wake_, &count, sizeof count);
        }
        // A hang-up counts too: it ends the exchange's wait as bytes would.
        if (armed && watched[1].revents != 0) {
            std::lock_guard<std::mutex> hold(mutex_);
            // An arm() since the poll began is a new exchange: look again.
            if (generation_ == generation && armed_) {
                stamp_ = at;
                armed_ = false;
            }
        }
    }
}
} // namespace qtb
