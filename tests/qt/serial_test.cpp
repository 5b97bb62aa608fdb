// Serial ports of the real backend against a pseudo-terminal pair: reads
// bounded by the time-out, the input queue, bell notification, open failures.
#include "backend.h"

#include "link/link.h"
#include "platform/clock.h"
#include "platform/dispatch.h"
#include "platform/serial.h"
#include "shared/shared.h"

#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
constexpr int port = 1;
int bells = 0;
void count_bell() { ++bells; }

// The far end of COM1: a pseudo-terminal whose device the port opens.
class Serial : public ::testing::Test {
  protected:
    int board = -1;
    int device = -1;
    std::string path;

    void SetUp() override
    {
        ASSERT_TRUE(backend::load_all());
        char name[256] = {};
        ASSERT_EQ(::openpty(&board, &device, name, nullptr, nullptr), 0);
        path = name;
        ::setenv("GYROVAN_COM1", path.c_str(), 1);
        serial::open(port);
        ASSERT_TRUE(serial::is_open(port)) << serial::open_failure(port);
        bells = 0;
    }
    void TearDown() override
    {
        serial::unwatch_bell(port);
        serial::close(port);
        ::unsetenv("GYROVAN_COM1");
        ::close(device);
        ::close(board);
    }

    void send(const std::string &bytes)
    {
        ASSERT_EQ(::write(board, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    std::string received(std::size_t count)
    {
        std::string got;
        char c;
        while (got.size() < count && ::read(board, &c, 1) == 1)
            got += c;
        return got;
    }
};

TEST_F(Serial, ReadByteTimesOutThenReturnsWhatArrives)
{
    serial::set_timeout(port, 0.2);
    const double start = clk::now();
    EXPECT_EQ(serial::read_byte(port), -1);
    const double waited = clk::now() - start;
    EXPECT_GE(waited, 0.19);
    EXPECT_LT(waited, 2.0);

    serial::set_timeout(port, 5.0);
    send("\x06z");
    EXPECT_EQ(serial::read_byte(port), 0x06);
    EXPECT_EQ(serial::read_byte(port), 'z');

    char buffer[8];
    send("ab");
    serial::set_timeout(port, 0.3);
    EXPECT_EQ(serial::read(port, buffer, 8), 2) << "what came within the time-out";
    EXPECT_EQ(std::string(buffer, 2), "ab");
    EXPECT_EQ(serial::read(port, buffer, 8), 0);
}

TEST_F(Serial, WritesReachTheDeviceRaw)
{
    serial::write(port, "go\r\n\x11", 5);
    serial::write_byte(port, 0x0D);
    EXPECT_EQ(received(6), std::string("go\r\n\x11\r"));
}

TEST_F(Serial, FlushDropsWhatArrivedAndTheQueueHolds512Bytes)
{
    serial::set_timeout(port, 2.0);
    send("wxyz");
    EXPECT_EQ(serial::read_byte(port), 'w');
    clk::pause(0.05); // the rest lands in the queue
    serial::flush_input(port);
    serial::set_timeout(port, 0.05);
    EXPECT_EQ(serial::read_byte(port), -1);

    const std::string burst(600, 'q');
    send(burst);
    clk::pause(0.1);
    char buffer[1000];
    EXPECT_EQ(serial::read(port, buffer, 1000), 512);
    // the rest was counted as it was dropped, and a new open counts afresh
    EXPECT_EQ(serial::dropped_input(port), 88u);
    serial::open(port);
    EXPECT_EQ(serial::dropped_input(port), 0u);
}

// A board that never stops sending cannot hold a read past its time-out.
TEST_F(Serial, FloodDoesNotStretchTheTimeout)
{
    ::fcntl(board, F_SETFL, ::fcntl(board, F_GETFL) | O_NONBLOCK);
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        const std::string chunk(64, 'f');
        while (flooding)
            if (::write(board, chunk.data(), chunk.size()) < 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
    serial::set_timeout(port, 0.3);
    static char buffer[1 << 20];
    const double start = clk::now();
    const int got = serial::read(port, buffer, sizeof buffer);
    const double waited = clk::now() - start;
    flooding = false;
    flood.join();
    EXPECT_GT(got, 0);
    EXPECT_LT(waited, 1.3);
    // the port still reads after the flood (the reader may have drained it all)
    send("f");
    EXPECT_EQ(serial::read_byte(port), 'f');
}

// A device that stops taking bytes (a jammed receiver, a USB device that no
// longer drains) costs one exchange its time-out, never the thread: the wait
// runs the event loop, the bytes after it are dropped without waiting, and
// the exchange fails although an acknowledge byte is queued.
TEST_F(Serial, AWriteTheDeviceDoesNotTakeFailsTheExchangeWithinItsTimeout)
{
    serial::set_timeout(port, 0.3);
    serial::flush_input(port);
    send("\x06");
    bool events_ran = false;
    QTimer::singleShot(0, [&] { events_ran = true; });
    // Far more than the terminal holds, byte by byte as the download writes.
    constexpr int bytes = 200000;
    const double start = clk::now();
    for (int i = 0; i < bytes; ++i)
        serial::write_byte(port, 'x');
    const double took = clk::now() - start;
    EXPECT_LT(took, 5.0) << "one time-out of 0.3 s for the whole exchange";
    EXPECT_TRUE(events_ran) << "the wait for room ran the event loop";
    EXPECT_TRUE(serial::is_open(port));
    EXPECT_EQ(serial::open_failure(port),
              "the device stopped taking bytes (" + path + "); the line was not sent whole");

    serial::set_timeout(port, 5.0);
    const double read_start = clk::now();
    EXPECT_EQ(serial::read_byte(port), -1) << "the queued acknowledge is not this line's";
    char buffer[4];
    EXPECT_EQ(serial::read(port, buffer, 4), 0);
    EXPECT_LT(clk::now() - read_start, 2.0) << "no wait for an answer that cannot come";

    // The device drains; what it still held of the failed exchange does not
    // precede the next line, which goes through whole and is answered.
    ::fcntl(board, F_SETFL, ::fcntl(board, F_GETFL) | O_NONBLOCK);
    char drained[4096];
    std::size_t held = 0;
    for (ssize_t n; (n = ::read(board, drained, sizeof drained)) > 0;)
        held += std::size_t(n);
    EXPECT_LT(held, std::size_t(bytes));
    ::fcntl(board, F_SETFL, ::fcntl(board, F_GETFL) & ~O_NONBLOCK);
    serial::flush_input(port);
    EXPECT_EQ(serial::open_failure(port), "");
    serial::write(port, "go\r", 3);
    EXPECT_EQ(received(3), "go\r");
    send("\x06");
    EXPECT_EQ(serial::read_byte(port), 0x06);
}

// commands.log holds the lines that went out: one whose device went away
// while it was written is not logged.
TEST_F(Serial, ALineWhoseDeviceWentAwayIsNotLogged)
{
    std::FILE *log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    std::FILE *const kept = commands_log_file;
    commands_log_file = log;
    com_port = port;
    serial::set_timeout(port, 0.3);
    send("\x06");
    tx_cmd("stop");
    // The adapter is pulled out before the next line: its writes fail.
    ::close(board);
    board = -1;
    tx_cmd("go");
    EXPECT_FALSE(serial::is_open(port));

    std::rewind(log);
    std::string logged;
    for (int c; (c = std::fgetc(log)) != EOF;)
        logged += static_cast<char>(c);
    commands_log_file = kept;
    std::fclose(log);
    EXPECT_NE(logged.find("stop"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("go"), std::string::npos) << logged;
}

// A device that is slow but drains: the write waits for room and nothing is lost.
TEST_F(Serial, AWriteWaitsForRoomWhileTheDeviceDrains)
{
    serial::set_timeout(port, 5.0);
    serial::flush_input(port);
    std::string sent(100000, '\0');
    for (std::size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<char>('a' + i % 26);
    std::string got;
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        got = received(sent.size());
    });
    serial::write(port, sent.data(), int(sent.size()));
    reader.join();
    EXPECT_EQ(got, sent);
    EXPECT_EQ(serial::open_failure(port), "");
    send("\x06");
    EXPECT_EQ(serial::read_byte(port), 0x06);
}

std::uint64_t tapped = 0;
void count_tapped(int, const std::uint8_t *, int count, double) { tapped += std::uint64_t(count); }

// A board that sends faster than the program reads: each pass of the event
// loop takes a few KB at most and goes on to the window's own events; what
// does not fit the queue is counted and dropped, never kept.
TEST_F(Serial, FloodIsTakenAFewKilobytesAPassAndTheExcessCounted)
{
    ::fcntl(board, F_SETFL, ::fcntl(board, F_GETFL) | O_NONBLOCK);
    serial::set_receive_tap(count_tapped);
    tapped = 0;
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        const std::string chunk(4096, 'f');
        while (flooding)
            if (::write(board, chunk.data(), chunk.size()) < 0)
                std::this_thread::yield();
    });
    // Passes until 256 KB came in (five seconds at most, a generous bound).
    constexpr std::uint64_t enough = 256 * 1024;
    std::uint64_t most = 0;
    const double start = clk::now();
    while (tapped < enough && clk::now() - start < 5.0) {
        const std::uint64_t before = tapped;
        QCoreApplication::processEvents();
        most = std::max(most, tapped - before);
    }
    flooding = false;
    flood.join();
    serial::set_receive_tap(nullptr);
    EXPECT_GE(tapped, enough);
    EXPECT_LE(most, 4096u);
    EXPECT_EQ(serial::dropped_input(port), tapped - 512);
}

std::vector<std::pair<std::string, double>> taps;
void record_tap(int, const std::uint8_t *bytes, int count, double arrived)
{
    taps.emplace_back(std::string(reinterpret_cast<const char *>(bytes), std::size_t(count)),
                      arrived);
}

// The answer to a line is stamped when it reaches the device, not when the UI
// thread, held by a long paint, gets to read it, so the latency shown is the
// board's; bytes that follow without a new write are stamped when taken.
TEST_F(Serial, TheAnswerToAWriteIsStampedWhenItArrivesThoughTheThreadIsBusy)
{
    serial::set_receive_tap(record_tap);
    taps.clear();
    serial::set_timeout(port, 2.0);
    serial::flush_input(port);
    serial::write(port, "go\r", 3);
    EXPECT_EQ(received(3), "go\r");
    const double answered = clk::now();
    send("\x06");
    // Far longer than the watch needs to see the byte.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double busy_until = clk::now();
    EXPECT_EQ(serial::read_byte(port), 0x06);
    send("z");
    EXPECT_EQ(serial::read_byte(port), 'z');
    serial::set_receive_tap(nullptr);

    ASSERT_EQ(taps.size(), 2u);
    EXPECT_EQ(taps[0].first, "\x06");
    EXPECT_GE(taps[0].second, answered);
    EXPECT_LT(taps[0].second, busy_until) << "stamped while the thread was held";
    EXPECT_EQ(taps[1].first, "z");
    EXPECT_GE(taps[1].second, busy_until);
}

TEST_F(Serial, BellDuringACallbackIsDeliveredAfterItAndStaysQueued)
{
    serial::watch_bell(port, count_bell);
    int during = -1;
    dispatch::run([&] {
        send("\x07");
        clk::pause(0.1);
        during = bells;
    });
    EXPECT_EQ(during, 0);
    // it runs from the event loop once the callback is over
    EXPECT_TRUE(backend::settle([] { return bells == 1; }));
    serial::set_timeout(port, 1.0);
    EXPECT_EQ(serial::read_byte(port), 0x07);

    // arriving while idle, it runs at once
    send("\x07");
    EXPECT_TRUE(backend::settle([] { return bells == 2; }));

    serial::unwatch_bell(port);
    send("\x07");
    clk::pause(0.05);
    QCoreApplication::processEvents();
    EXPECT_EQ(bells, 2);
}

TEST_F(Serial, ReopeningStartsAfresh)
{
    send("old");
    clk::pause(0.05);
    serial::open(port);
    ASSERT_TRUE(serial::is_open(port));
    EXPECT_EQ(serial::open_failure(port), "");
    serial::set_timeout(port, 0.05);
    EXPECT_EQ(serial::read_byte(port), -1);
    serial::close(port);
    EXPECT_FALSE(serial::is_open(port));
}

TEST(SerialPaths, NamesComeFromTheEnvironmentOrTheSystemDefault)
{
    // no mapping file of the user's counts here
    QTemporaryDir config;
    ::setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    ::unsetenv("GYROVAN_COM2");
    EXPECT_EQ(serial::device_path(2), "/dev/ttyS1");
    ::setenv("GYROVAN_COM2", "/dev/ttyUSB0", 1);
    EXPECT_EQ(serial::device_path(2), "/dev/ttyUSB0");
    ::unsetenv("GYROVAN_COM2");
    EXPECT_EQ(serial::device_path(0), "");
    ::unsetenv("XDG_CONFIG_HOME");
}

// Why an open failed, in the words shown to the user; the port then acts as
// not open, at once.
TEST(SerialFailures, PortThatCannotOpenSaysWhyAndActsClosed)
{
    ASSERT_TRUE(backend::load_all());
    QTemporaryDir dir;
    const std::string plain = dir.filePath("plain.txt").toStdString();
    FILE *f = std::fopen(plain.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    int holder_master = -1, holder_slave = -1;
    char pty_name[256] = {};
    ASSERT_EQ(::openpty(&holder_master, &holder_slave, pty_name, nullptr, nullptr), 0);
    const int holder = ::open(pty_name, O_RDWR | O_NOCTTY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    struct Case {
        std::string device;
        std::string reason;
    };
    const Case cases[] = {
        {"/nonexistent/gyrovan-port",
         "COM3 (/nonexistent/gyrovan-port): no such device; plug it in, or choose another in "
         "Connection › Ports…"},
        {plain, "COM3 (" + plain + "): not a serial port"},
        {pty_name, "COM3 (" + std::string(pty_name) + "): busy; another program holds it"},
    };
    for (const Case &c : cases) {
        ::setenv("GYROVAN_COM3", c.device.c_str(), 1);
        serial::open(3);
        EXPECT_FALSE(serial::is_open(3)) << c.device;
        EXPECT_EQ(serial::open_failure(3), c.reason);
        serial::set_timeout(3, 5.0);
        const double start = clk::now();
        EXPECT_EQ(serial::read_byte(3), -1);
        char buffer[4];
        EXPECT_LT(serial::read(3, buffer, 4), 0);
        EXPECT_LT(clk::now() - start, 1.0) << "a closed port does not wait";
        serial::write(3, "go\r", 3);
    }
    EXPECT_EQ(serial::open_failure(7), "no such port COM7");
    ::unsetenv("GYROVAN_COM3");
    ::close(holder);
    ::close(holder_slave);
    ::close(holder_master);
}
} // namespace
