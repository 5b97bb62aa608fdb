// The headless backend's board, clock and bell delivery, which every logic test leans on.
#include "tests/support/fixture.h"

#include "platform/clock.h"
#include "platform/dispatch.h"
#include "platform/serial.h"

#include <string>
#include <vector>

namespace {
using Strings = std::vector<std::string>;

// Port 1 is opened with a 0.5 s read timeout, which the clock checks in the tests below count on.
struct Board : BareTest {
    void SetUp() override
    {
        BareTest::SetUp();
        serial::open(1);
        serial::set_timeout(1, 0.5);
    }
    static void line(const std::string &text)
    {
        serial::write(1, text.data(), static_cast<int>(text.size()));
        serial::write_byte(1, '\r');
    }
    static std::string read_all()
    {
        // Asks for more bytes than a test here queues, so the read gives back what arrived by the
        // timeout; a failed read becomes an empty string.
        char buffer[32] = {};
        int n = serial::read(1, buffer, sizeof buffer);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    }
};

TEST_F(Board, AnswersRevisionAndSampleAfterTheAcknowledge)
{
    line("rv");
    line("adc 1");
    EXPECT_EQ(read_all(), "\x06 2P1 \x06\x5A");
    EXPECT_EQ(headless::line_texts(), (Strings{"rv", "adc 1"}));
}

TEST_F(Board, ReadStopsAtTheTimeoutWithWhatArrived)
{
    headless::board().revision = " 2P";
    line("rv");
    // One byte more than the four that arrive, so the read cannot fill up and the clock moves the
    // full 0.5 s.
    char buffer[5] = {};
    EXPECT_EQ(serial::read(1, buffer, 5), 4); // ack and three reply bytes
    EXPECT_DOUBLE_EQ(headless::now(), 0.5);
}

TEST_F(Board, StopsAcknowledgingAfterFailAfterLines)
{
    headless::board().fail_after = 2;
    for (const char *t : {"a", "b", "c"})
        line(t);
    EXPECT_EQ(read_all(), "\x06\x06");
}

TEST_F(Board, LoaderAcknowledgesImageLinesUntilTheEmptyLine)
{
    headless::board().revision_after_download = " 2P2 ";
    headless::board().loader_fail_after = 5;
    line("ud");
    EXPECT_TRUE(headless::board_in_loader());
    line("S00600004844521B");
    line("S9030000FC");
    line("");
    EXPECT_FALSE(headless::board_in_loader());
    EXPECT_TRUE(headless::board_image_loaded());
    line("rv");
    // Five lines were written but only four acknowledges are expected, the last just before the
    // new revision.
    EXPECT_EQ(read_all(), "\x06\x06\x06\x06 2P2 ");
}

TEST_F(Board, BellDuringACallbackRunsAfterIt)
{
    // Static, so the lambdas reach it without a capture; cleared because it outlives a repeated
    // run of the test.
    static std::vector<std::string> order;
    order.clear();
    serial::watch_bell(1, [] { order.push_back("bell"); });
    headless::board().bell_delay = 0.05;

    dispatch::run([] {
        line("m 200");
        // Outlasts the 0.05 s bell delay, so the bell falls due inside the callback and has to
        // wait for its end.
        clk::pause(0.1);
        order.push_back("callback end");
    });
    EXPECT_EQ(order, (Strings{"callback end", "bell"}));
    // the bell byte itself stays queued behind the acknowledge
    EXPECT_EQ(headless::queued_bytes(), "\x06\x07");

    // idle in the event loop: a bell runs as it arrives
    line("m 10");
    // 0.049 s is just short of the delay; the next 0.002 s makes 0.051 and passes it.
    headless::advance(0.049);
    EXPECT_EQ(order.size(), 2u);
    headless::advance(0.002);
    EXPECT_EQ(order.size(), 3u);
}

TEST_F(Board, ClosedPortDropsWritesAndReadsFailAtOnce)
{
    serial::close(1);
    line("go");
    EXPECT_EQ(headless::wire(), "");
    EXPECT_EQ(serial::read_byte(1), -1);
    char b;
    EXPECT_LT(serial::read(1, &b, 1), 0);
    // The clock has not moved, so neither read waited for the timeout.
    EXPECT_DOUBLE_EQ(headless::now(), 0.0);
}
} // namespace
