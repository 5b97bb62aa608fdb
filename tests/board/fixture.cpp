// Talking to the board simulator over its link for its tests.
#include "tests/board/fixture.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

void BoardProcess::SetUp() { ASSERT_FALSE(dir_.dir().empty()) << "no temp directory"; }

// Also runs after a failed start, so fd_ may still be -1 and board_ empty; both cases pass through
// here. The port is closed before the simulator object goes.
void BoardProcess::TearDown()
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    board_.reset();
}

void BoardProcess::start(const std::vector<std::string> &args)
{
    board_ = std::make_unique<kit::Board>(
        kit::Board::Files{link_path(), path("log"), {}, path("image")});
    ASSERT_TRUE(board_->start(args)) << "the simulator did not bring its link up";
    open_port();
}

void BoardProcess::open_port()
{
    // O_NOCTTY keeps the link from becoming the test's controlling terminal. With O_NONBLOCK,
    // reads and writes return at once, so the waiting is done by poll().
    fd_ = open(link_path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd_, 0) << link_path() << ": " << std::strerror(errno);
    termios tio{};
    ASSERT_EQ(tcgetattr(fd_, &tio), 0);
    // Raw mode turns off echo, line buffering and CR/LF translation, so tests see the exact bytes.
    cfmakeraw(&tio);
    ASSERT_EQ(tcsetattr(fd_, TCSANOW, &tio), 0);
}

void BoardProcess::reopen()
{
    close(fd_);
    fd_ = -1;
    open_port();
}

void BoardProcess::signal(int sig) { ASSERT_EQ(::kill(board_->pid(), sig), 0); }

bool BoardProcess::hung_up(int timeout_ms)
{
    pollfd p{fd_, POLLIN, 0};
    // poll() reports POLLHUP without being asked. Data arriving with no hang-up gives false at
    // once, before the timeout.
    if (poll(&p, 1, timeout_ms) <= 0 || !(p.revents & POLLHUP))
        return false;
    char byte = 0;
    return read(fd_, &byte, 1) <= 0;
}

int BoardProcess::stop(int sig) { return board_->stop(sig); }

void BoardProcess::send(const std::string &line)
{
    std::string bytes = line + "\r";
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        // A full buffer (EAGAIN) is the one failure that is retried, after waiting up to a second
        // for room.
        ASSERT_TRUE(n < 0 && errno == EAGAIN) << std::strerror(errno);
        pollfd p{fd_, POLLOUT, 0};
        poll(&p, 1, 1000);
    }
}

std::string BoardProcess::read_bytes(size_t count, int timeout_ms)
{
    std::string got;
    pollfd p{fd_, POLLIN, 0};
    // The timeout starts afresh for each chunk, so it bounds the silence between chunks and not
    // the whole call.
    while (got.size() < count && poll(&p, 1, timeout_ms) > 0) {
        char buf[256];
        ssize_t n = read(fd_, buf, std::min(sizeof buf, count - got.size()));
        if (n <= 0)
            break;
        got.append(buf, static_cast<size_t>(n));
    }
    return got;
}

std::string BoardProcess::state(const std::string &key) const
{
    std::istringstream in(read_file(path("state")));
    std::string line;
    while (std::getline(in, line)) {
        // Matching the "=" too keeps key "a" from finding "ab=1"; the first match wins.
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return {};
}
