// A port's device that hangs up or vanishes, and comes back, in the real
// backend: a pseudo-terminal behind a symlink stands for a USB adapter.
#include "backend.h"

#include "platform/clock.h"
#include "platform/serial.h"

#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <pty.h>
#include <string>
#include <unistd.h>

namespace {
constexpr int port = 1;
int changes = 0;
void count_change() { ++changes; }

class Device : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    std::string link;
    int board = -1;
    int device = -1;

    void SetUp() override
    {
        ASSERT_TRUE(backend::load_all());
        link = dir.filePath("adapter").toStdString();
        ASSERT_TRUE(plug_in());
        ::setenv("GYROVAN_COM1", link.c_str(), 1);
        changes = 0;
        serial::watch_devices(count_change);
        serial::open(port);
        ASSERT_TRUE(serial::is_open(port)) << serial::open_failure(port);
        EXPECT_EQ(serial::device(port), serial::Device::present);
    }
    void TearDown() override
    {
        serial::watch_devices(nullptr);
        serial::close(port);
        ::unsetenv("GYROVAN_COM1");
        pull_out();
        remove_link();
    }

    // A new terminal under the adapter's name, as a replugged adapter gets.
    bool plug_in()
    {
        char name[256] = {};
        if (::openpty(&board, &device, name, nullptr, nullptr) != 0)
            return false;
        // Only the program holds the device end, so closing the board end hangs it up.
        ::close(device);
        device = -1;
        std::error_code error;
        std::filesystem::remove(link, error);
        std::filesystem::create_symlink(name, link, error);
        return !error;
    }
    void pull_out()
    {
        if (board >= 0)
            ::close(board);
        board = -1;
    }
    void remove_link()
    {
        std::error_code error;
        std::filesystem::remove(link, error);
    }

    static bool lost()
    {
        return backend::settle([] { return serial::device(port) == serial::Device::lost; });
    }
    static bool back()
    {
        return backend::settle([] { return serial::device(port) == serial::Device::back; });
    }
};

TEST_F(Device, HangUpClosesThePortAtOnceSaysUnpluggedAndTheSameNameComesBack)
{
    pull_out();
    ASSERT_TRUE(lost());
    // The node goes as a pulled adapter's does; a pseudo-terminal's number
    // may be taken by another test's meanwhile.
    std::filesystem::remove(link);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(serial::is_open(port));
    EXPECT_EQ(serial::open_failure(port), "the adapter was unplugged (" + link + ")");
    serial::set_timeout(port, 5.0);
    const double start = clk::now();
    EXPECT_EQ(serial::read_byte(port), -1);
    EXPECT_LT(clk::now() - start, 1.0) << "a lost device does not wait out the time-out";

    // Still away: looked for now and then, not reported again.
    clk::pause(0.6);
    EXPECT_EQ(serial::device(port), serial::Device::lost);
    EXPECT_EQ(changes, 1);

    ASSERT_TRUE(plug_in());
    ASSERT_TRUE(back());
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(serial::is_open(port));
    serial::open(port);
    ASSERT_TRUE(serial::is_open(port)) << serial::open_failure(port);
    EXPECT_EQ(serial::device(port), serial::Device::present);
    EXPECT_EQ(serial::open_failure(port), "");
}

TEST_F(Device, HangUpDuringARead)
{
    serial::set_timeout(port, 5.0);
    QTimer::singleShot(100, [this] { pull_out(); });
    const double start = clk::now();
    EXPECT_EQ(serial::read_byte(port), -1);
    EXPECT_LT(clk::now() - start, 2.0) << "noticed when it happens, not at the time-out";
    EXPECT_EQ(serial::device(port), serial::Device::lost);
    std::filesystem::remove(link);
}

TEST_F(Device, NodeThatGoesAwayWithoutAHangUpCountsAsUnplugged)
{
    std::filesystem::remove(link);
    ASSERT_TRUE(lost());
    EXPECT_FALSE(serial::is_open(port));
    // a failed open while it is away changes nothing about the wait
    serial::open(port);
    EXPECT_FALSE(serial::is_open(port));
    EXPECT_EQ(serial::device(port), serial::Device::lost);

    pull_out();
    ASSERT_TRUE(plug_in());
    ASSERT_TRUE(back());
}

TEST_F(Device, ClosingThePortItselfIsNoUnplug)
{
    serial::close(port);
    pull_out();
    std::filesystem::remove(link);
    clk::pause(0.6);
    EXPECT_EQ(serial::device(port), serial::Device::present);
    EXPECT_EQ(changes, 0);
}
} // namespace
