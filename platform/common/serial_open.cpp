// Opening a serial device: lock, exclusive mode, raw 9600 8N1, and the reason
// in one line when any of it fails.
#include "platform/common/serial_open.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {
// The group that may open the device, for the permission hint.
std::string group_of(const std::string &path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {};
    const group *g = ::getgrgid(info.st_gid);
    return g && g->gr_name ? g->gr_name : std::string();
}

serial_open::Failure open_error(int port, int error, const std::string &path)
{
    using ports::OpenError;
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return {OpenError::no_device, ports::open_error_text(port, path, OpenError::no_device)};
    case EACCES:
    case EPERM: {
        // A device owned by root's own group says nothing useful.
        std::string group = group_of(path);
        if (group == "root")
            group.clear();
        return {OpenError::permission,
                ports::open_error_text(port, path, OpenError::permission, group)};
    }
    case EBUSY:
    case EWOULDBLOCK:
        return {OpenError::busy, ports::open_error_text(port, path, OpenError::busy)};
    default:
        return {OpenError::other,
                ports::open_error_text(port, path, OpenError::other, std::strerror(error))};
    }
}

// Raw bytes at 9600 baud, 8 data bits, no parity, 1 stop bit, no flow control.
bool configure(int fd)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return false;
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~tcflag_t(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    // With VMIN 1 an empty non-blocking read says EAGAIN; 0 then means hang-up.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        return false;
    ::tcflush(fd, TCIOFLUSH);
    return true;
}

// The exclusive mode is the terminal's: only one we took ourselves is given
// back, never another program's.
int fail(int fd, serial_open::Failure why, serial_open::Failure &out, bool exclusive_ours = false)
{
    if (fd >= 0) {
        if (exclusive_ours)
            ::ioctl(fd, TIOCNXCL);
        ::close(fd);
    }
    out = std::move(why);
    return -1;
}
} // namespace

int serial_open::open_exclusive(int port, const std::string &path, Failure &failure)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(fd, open_error(port, errno, path), failure);
    if (!::isatty(fd))
        return fail(fd,
                    {ports::OpenError::not_serial,
                     ports::open_error_text(port, path, ports::OpenError::not_serial)},
                    failure);
    // Another program that follows the same convention holds the lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return fail(fd, open_error(port, errno, path), failure);
    // Exclusive mode keeps every other program's open out while we hold the
    // port. One that already holds it so is busy for us too, even where the
    // system would let us in (root).
    int exclusive = 0;
    if (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0)
        return fail(fd, open_error(port, EBUSY, path), failure);
    if (::ioctl(fd, TIOCEXCL) != 0)
        return fail(fd, open_error(port, errno, path), failure);
    if (!configure(fd))
        return fail(fd, open_error(port, errno, path), failure, true);
    return fd;
}

void serial_open::release(int fd)
{
    if (fd < 0)
        return;
    // The terminal keeps its exclusive mode past our close on some systems.
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
}
