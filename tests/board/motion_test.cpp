// The simulator's stepper bells, ADC sample and DC/stepper state file.
#include "tests/board/fixture.h"

namespace {

const std::string ack = "\x06";
const std::string bell = "\x07";

using MotionTest = BoardProcess;

TEST_F(MotionTest, BellAfterTheFixedDelay)
{
    // The wait of 0 set by the next line leaves 50 ms as the delay between the acknowledgement and
    // the bell.
    start({"--bell-delay", "50"});
    send("w 0");
    ASSERT_EQ(read_bytes(1), ack);
    send("m 100");
    EXPECT_EQ(read_bytes(2), ack + bell);
}

TEST_F(MotionTest, BellWhenTheModelledMoveEndsAndThePositionMoved)
{
    start({"--state", path("state")});
    // 200 steps at up to 1000 steps/s with ramps of 4000 steps/s^2: a
    // trapezoid of about 0.45 s, after a 10 ms wait.
    for (const char *line : {"accel 4000", "decel 4000", "speed 1000", "rev", "w 10"}) {
        // Each acknowledgement is read before the next line goes out, so the reads after "m 200"
        // see only that move's bytes.
        send(line);
        ASSERT_EQ(read_bytes(1), ack) << line;
    }
    send("m 200");
    ASSERT_EQ(read_bytes(1), ack);
    // Half of the 200 steps at 4000 steps/s^2 takes sqrt(2 * 100 / 4000) = 0.224 s, so the move
    // lasts about 0.45 s and its speed peaks near 894. The state must be read within that time,
    // between acknowledgement and bell.
    EXPECT_EQ(state("stepper.running"), "1");
    EXPECT_EQ(read_bytes(1), bell);
    EXPECT_EQ(state("stepper.running"), "0");
    // "rev" makes the position count down, so 200 steps from 0 end at -200.
    EXPECT_EQ(state("stepper.position"), "-200");
}

TEST_F(MotionTest, LostBellAndBellStorm)
{
    start({"--bell-delay", "20", "--lose-bell", "1", "--bell-storm", "3"});
    // The first move's bell never comes; the second's comes three times.
    send("m 10");
    ASSERT_EQ(read_bytes(1), ack);
    send("m 10");
    // Asks for more than the four bytes due, so a late bell of the first move or a fourth one of
    // the storm would show.
    EXPECT_EQ(read_bytes(8, 1000), ack + bell + bell + bell);
}

TEST_F(MotionTest, StopDropsTheBellOfTheMoveInProgress)
{
    start({"--bell-delay", "300"});
    send("m 10");
    ASSERT_EQ(read_bytes(1), ack);
    send("stop");
    // Reads on past the 300 ms at which the dropped bell was due. The one byte expected is the
    // acknowledgement of "stop".
    EXPECT_EQ(read_bytes(4, 300 + quiet_ms), ack);
}

TEST_F(MotionTest, AdcSendsOneSampleByteAfterTheAcknowledgement)
{
    start({});
    for (int i = 0; i < 2; ++i) {
        send("adc 1");
        // The sample's value is left open and only the count is checked. Asking for three bytes
        // shows a surplus one.
        EXPECT_EQ(read_bytes(3, quiet_ms).size(), 2u);
    }
}

TEST_F(MotionTest, StateFileFollowsDcAndStepperLinesAndReset)
{
    start({"--state", path("state")});
    // A failed ASSERT inside the lambda leaves the lambda only, and the test goes on with its next
    // line.
    auto line = [this](const char *text) {
        send(text);
        ASSERT_EQ(read_bytes(1), ack) << text;
    };
    for (const char *text : {"ona", "dca 50", "dira 1", "ilima 2", "dcb 7", "speed 300", "half"})
        line(text);
    EXPECT_EQ(state("a.on"), "1");
    EXPECT_EQ(state("a.voltage"), "50");
    EXPECT_EQ(state("a.dir"), "1");
    EXPECT_EQ(state("a.limit"), "2");
    EXPECT_EQ(state("b.on"), "0");
    EXPECT_EQ(state("b.voltage"), "7");
    EXPECT_EQ(state("stepper.speed"), "300");
    EXPECT_EQ(state("stepper.step_mode"), "half");

    line("offa");
    EXPECT_EQ(state("a.on"), "0");
    // Switching off keeps the set voltage. Only "reset" clears it.
    EXPECT_EQ(state("a.voltage"), "50");

    // Power-on values come back with "reset".
    line("reset");
    EXPECT_EQ(state("a.voltage"), "0");
    EXPECT_EQ(state("a.limit"), "1");
    EXPECT_EQ(state("b.voltage"), "0");
    EXPECT_EQ(state("stepper.speed"), "500");
    EXPECT_EQ(state("stepper.step_mode"), "full");
    // Seven set-up lines, "offa" and "reset" make nine, so "reset" does not clear this counter.
    EXPECT_EQ(state("lines.received"), "9");
}

} // namespace
