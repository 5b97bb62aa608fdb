// Pseudo-terminal set-up, symlink handling and raw reads and writes.
#include "link.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

std::string errno_text(const std::string &what) { return what + ": " + std::strerror(errno); }

// Points `path` at `target`, replacing an earlier symlink atomically but
// never a regular file or directory someone else put there.
bool make_symlink(const std::string &path, const std::string &target, std::string &error)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        error = path + " exists and is not a symlink";
        return false;
    }
    std::string temp = path + ".tmp" + std::to_string(getpid());
    unlink(temp.c_str());
    if (symlink(target.c_str(), temp.c_str()) != 0) {
        error = errno_text("symlink " + temp);
        return false;
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        error = errno_text("rename to " + path);
        unlink(temp.c_str());
        return false;
    }
    return true;
}

bool points_at(const std::string &path, const std::string &target)
{
    char buf[PATH_MAX];
    ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
    if (n < 0)
        return false;
    return std::string(buf, static_cast<size_t>(n)) == target;
}

} // namespace

bool open_link(Link &link, const std::string &symlink_path, std::string &error)
{
    char name[PATH_MAX] = {};
    if (openpty(&link.master, &link.slave, name, nullptr, nullptr) != 0) {
        error = errno_text("openpty");
        return false;
    }
    link.slave_path = name;

    // Raw both ways: no echo, no CR/LF translation, no signals from bytes.
    termios tio{};
    if (tcgetattr(link.slave, &tio) == 0) {
        cfmakeraw(&tio);
        cfsetispeed(&tio, B9600);
        cfsetospeed(&tio, B9600);
        tcsetattr(link.slave, TCSANOW, &tio);
    }
    int flags = fcntl(link.master, F_GETFL);
    fcntl(link.master, F_SETFL, flags | O_NONBLOCK);
    fcntl(link.master, F_SETFD, FD_CLOEXEC);
    fcntl(link.slave, F_SETFD, FD_CLOEXEC);

    if (!symlink_path.empty()) {
        if (!make_symlink(symlink_path, link.slave_path, error)) {
            close_link(link);
            return false;
        }
        link.symlink_path = symlink_path;
    }
    return true;
}

void close_link(Link &link)
{
    if (!link.symlink_path.empty() && points_at(link.symlink_path, link.slave_path))
        unlink(link.symlink_path.c_str());
    link.symlink_path.clear();
    if (link.master >= 0)
        close(link.master);
    if (link.slave >= 0)
        close(link.slave);
    link.master = link.slave = -1;
}

namespace {
// One non-blocking transfer: the byte count, 0 when the terminal has nothing
// to give or take just now, -1 on an error. Interrupted calls are retried.
template <typename Transfer> long retrying(Transfer transfer)
{
    for (;;) {
        const ssize_t n = transfer();
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        return -1;
    }
}
} // namespace

long link_read(Link &link, char *buf, unsigned long size)
{
    return retrying([&] { return read(link.master, buf, size); });
}

long link_write(Link &link, const char *data, unsigned long size)
{
    return retrying([&] { return write(link.master, data, size); });
}
