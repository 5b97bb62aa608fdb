// The sampling timer: one "adc 1" per tick, the tick budget, the sample read rule.
#include "tests/support/fixture.h"

#include "firmware/firmware.h"
#include "link/link.h"
#include "sampling/sampling.h"
#include "stepper/stepper.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {
using Lines = std::vector<std::string>;

// An image of `records` S1 records of 16 zero bytes, with valid checksums.
std::string image(int records)
{
    std::string text;
    char line[64];
    for (int r = 0; r < records; ++r) {
        int address = r * 16;
        int sum = 0x13 + (address >> 8) + (address & 0xFF);
        std::snprintf(line, sizeof line, "S113%04X%s%02X\n", address, std::string(32, '0').c_str(),
                      ~sum & 0xFF);
        text += line;
    }
    return text + "S9030000FC\n";
}

struct SamplingTest : GyrovanTest {
    void SetUp() override
    {
        GyrovanTest::SetUp();
        connect_board();
        speed = 1000;
    }
    bool tick() { return headless::fire(ctl::timer, Event::timer_tick); }
};

TEST_F(SamplingTest, SendsOneLinePerTickUpToTheBudget)
{
    for (int i = 0; i < TICK_BUDGET; ++i)
        ASSERT_TRUE(tick());
    EXPECT_EQ(time2, 17281);
    EXPECT_EQ(sent().size(), 17281u);
    EXPECT_EQ(sent().front(), "adc 1");
    EXPECT_EQ(sent().back(), "adc 1");

    // The 17282nd tick and every later one send nothing.
    tick();
    tick();
    EXPECT_EQ(sent().size(), 17281u);
    EXPECT_EQ(time2, 17281);
}

struct ReadCase {
    const char *name;
    int speed;
    int ignore;
    std::string left_in_queue; // what the tick left unread of the board's answer
};

void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.name; }

struct SampleReadTest : SamplingTest, ::testing::WithParamInterface<ReadCase> {};

// The board answers "adc 1" with the acknowledge byte, then the sample 0x5A.
TEST_P(SampleReadTest, ReadsTheSampleOnlyAtFullSpeedWithAnswersRead)
{
    const auto &c = GetParam();
    speed = c.speed;
    ignore_KR4_connection = c.ignore;

    tick();
    // Let any answer the tick did not wait for arrive.
    headless::advance(0.05);

    EXPECT_EQ(sent(), Lines{"adc 1"});
    EXPECT_EQ(headless::queued_bytes(), c.left_in_queue);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SampleReadTest,
    ::testing::Values(ReadCase{"full_speed", 10000, 0, ""},
                      ReadCase{"below_full_speed", 9999, 0, "\x5A"},
                      ReadCase{"full_speed_answers_ignored", 10000, 1, "\x06\x5A"},
                      ReadCase{"below_full_speed_answers_ignored", 9999, 1, "\x06\x5A"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SamplingTest, MissingSampleCostsOnlyTheWait)
{
    speed = 10000;
    headless::board().silent = true;
    double start = headless::now();

    tick();

    // 0.1 s before the acknowledge read, then two reads that time out (0.5 s each).
    EXPECT_NEAR(headless::now() - start, 1.1, 1e-9);
    EXPECT_EQ(time2, 1);
    EXPECT_TRUE(tick());
    EXPECT_EQ(time2, 2);
}

TEST_F(SamplingTest, EventsOtherThanTheTickDoNothing)
{
    for (Event e : {Event::commit, Event::key_press, Event::other})
        headless::fire(ctl::timer, e);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(time2, 0);
}

TEST_F(SamplingTest, NoTickReachesTheBoardDuringAFirmwareTransfer)
{
    write_file("stepper.s19", image(8));
    int ticks_during_transfer = 0;
    headless::on_poll_input([&](int) {
        if (!firmware_transfer_running())
            return;
        ++ticks_during_transfer;
        // The gate would drop a tick here anyway; call the callback itself.
        timer(Event::timer_tick);
    });

    headless::fire(ctl::fw_upgrade);

    EXPECT_GT(ticks_during_transfer, 0);
    for (const auto &l : sent())
        EXPECT_NE(l, "adc 1");
    EXPECT_EQ(time2, 0);

    // Once the transfer is over the timer works again.
    headless::on_poll_input(nullptr);
    tick();
    EXPECT_EQ(sent().back(), "adc 1");
}
} // namespace
