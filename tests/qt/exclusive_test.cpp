// One program per port: while the program holds a port nobody else may open
// it, and a port another program holds exclusively is busy for the program.
#include "backend.h"

#include "platform/serial.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
struct Pty {
    Pty() { ok = ::openpty(&master, &slave, name, nullptr, nullptr) == 0; }
    ~Pty()
    {
        ::close(slave);
        ::close(master);
    }
    bool ok = false;
    int master = -1;
    int slave = -1;
    char name[256] = {};
};

// Whether the terminal is in exclusive mode, asked through an open of our own
// (which root may make even then).
int exclusive(const char *device)
{
    const int fd = ::open(device, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    int on = 0;
    const int asked = ::ioctl(fd, TIOCGEXCL, &on);
    ::close(fd);
    return asked == 0 ? on : -1;
}

// errno of another program's open of `device` (0: it opened). Run as an
// ordinary user, as root may open a terminal in exclusive mode all the same.
int other_program_open(const char *device)
{
    ::chmod(device, 0666);
    int result[2];
    if (::pipe(result) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        int error = 0;
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            error = -1;
        const int fd = error == 0 ? ::open(device, O_RDWR | O_NOCTTY | O_NONBLOCK) : -1;
        if (error == 0)
            error = fd >= 0 ? 0 : errno;
        [[maybe_unused]] auto n = ::write(result[1], &error, sizeof error);
        ::_exit(0);
    }
    int error = -1;
    if (child > 0) {
        [[maybe_unused]] auto n = ::read(result[0], &error, sizeof error);
        ::waitpid(child, nullptr, 0);
    }
    ::close(result[0]);
    ::close(result[1]);
    return error;
}

TEST(ExclusivePort, HeldPortIsExclusiveUntilClosed)
{
    ASSERT_TRUE(backend::load_all());
    Pty pty;
    ASSERT_TRUE(pty.ok);
    // the slave end our own Pty keeps open must not count as a holder
    ::setenv("GYROVAN_COM3", pty.name, 1);
    serial::open(3);
    ASSERT_TRUE(serial::is_open(3)) << serial::open_failure(3);
    EXPECT_EQ(exclusive(pty.name), 1);
    EXPECT_EQ(other_program_open(pty.name), EBUSY);
    serial::close(3);
    EXPECT_EQ(exclusive(pty.name), 0);
    EXPECT_EQ(other_program_open(pty.name), 0);
    ::unsetenv("GYROVAN_COM3");
}

TEST(ExclusivePort, PortHeldByAnotherProgramIsBusy)
{
    ASSERT_TRUE(backend::load_all());
    Pty pty;
    ASSERT_TRUE(pty.ok);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        // another serial program: opens the port exclusively and keeps it
        const int fd = ::open(pty.name, O_RDWR | O_NOCTTY);
        const char ok = fd >= 0 && ::ioctl(fd, TIOCEXCL) == 0 ? 1 : 0;
        [[maybe_unused]] auto n = ::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1);

    ::setenv("GYROVAN_COM3", pty.name, 1);
    serial::open(3);
    EXPECT_FALSE(serial::is_open(3));
    EXPECT_EQ(serial::open_failure(3),
              "COM3 (" + std::string(pty.name) + "): busy; another program holds it");
    // our failed open leaves the other program's hold as it was
    EXPECT_EQ(exclusive(pty.name), 1);

    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // Exclusive mode is the terminal's, not the process's: our Pty keeps the
    // slave open, so the mode outlives the other program; clear it.
    ::ioctl(pty.slave, TIOCNXCL);
    serial::open(3);
    EXPECT_TRUE(serial::is_open(3)) << serial::open_failure(3);
    serial::close(3);
    ::unsetenv("GYROVAN_COM3");
}
} // namespace
