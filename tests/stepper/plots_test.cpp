// Profile plots: the four 100-point arrays and the curves drawn from them.
#include "tests/stepper/profile_inputs.h"
#include "tests/support/fixture.h"

#include "stepper/stepper.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using headless::control;

constexpr std::uint32_t blue = 0x0000FF;
constexpr std::uint32_t red = 0xFF0000;

struct PlotsTest : ProfileInputsTest {

    static std::vector<double> array(const double (&a)[100]) { return {a, a + 100}; }

    // Both graphs hold exactly the arrays: speed in blue first, current in red.
    static void expect_drawn()
    {
        const auto &accel = headless::curves(ctl::accel_graph);
        ASSERT_EQ(accel.size(), 2u);
        EXPECT_EQ(accel[0].color, blue);
        EXPECT_EQ(accel[0].values, array(accel_graph));
        EXPECT_EQ(accel[1].color, red);
        EXPECT_EQ(accel[1].values, array(torque_accel_graph));
        const auto &decel = headless::curves(ctl::decel_graph);
        ASSERT_EQ(decel.size(), 2u);
        EXPECT_EQ(decel[0].color, blue);
        EXPECT_EQ(decel[0].values, array(decel_graph));
        EXPECT_EQ(decel[1].color, red);
        EXPECT_EQ(decel[1].values, array(torque_decel_graph));
    }
};

// The worked example of the plot design: speed 300, accel 600 (0.5 s, N = 50),
// decel 1200 (0.25 s, M = 25); levels high, low, medium.
TEST_F(PlotsTest, WorkedExampleHalfAndQuarterSecond)
{
    type(300, 600, 1200);
    levels(3, 1, 2);

    refresh_graph();

    std::vector<double> speed_up, current_up, speed_down, current_down;
    for (int i = 0; i < 100; ++i) {
        // 7, 13, 19, ..., 301 then flat at 300
        speed_up.push_back(i < 50 ? 6 * (i + 1) + 1 : 300);
        current_up.push_back(i < 50 ? 10000 : 3300);
        // flat at 300, then 301, 289, ..., 13
        speed_down.push_back(i < 75 ? 300 : 12 * (100 - i) + 1);
        current_down.push_back(i < 75 ? 3300 : 6600);
    }
    EXPECT_EQ(array(accel_graph), speed_up);
    EXPECT_EQ(array(torque_accel_graph), current_up);
    EXPECT_EQ(array(decel_graph), speed_down);
    EXPECT_EQ(array(torque_decel_graph), current_down);
    EXPECT_EQ(accel_graph[49], 301);
    EXPECT_EQ(decel_graph[75], 301);
    EXPECT_EQ(decel_graph[99], 13);
    expect_drawn();
}

struct RampCase {
    const char *name;
    int speed, accel, decel;
    // (point, value) pairs of the speed curves
    std::vector<std::pair<int, double>> accel_points, decel_points;
    int accel_ramp, decel_ramp; // points at the ramp current (first / last)
};

void PrintTo(const RampCase &c, std::ostream *os) { *os << c.name; }

// Values from the plot design's examples and edge cases. Ramp point i of the
// acceleration is (i + 1) × speed / N + 1, of the deceleration
// (100 - i) × speed / M + 1, with integer division.
const RampCase ramp_cases[] = {
    // 250 / 300 = 0.8333 s: N = 83, first point 250 / 83 + 1 = 4
    {"n_83",
     250,
     300,
     250,
     {{0, 4}, {1, 7}, {2, 10}, {82, 251}, {83, 250}, {99, 250}},
     {},
     83,
     100},
    // 1.25 s: all 100 points ramp and the flat part is never reached
    {"n_125", 100, 80, 80, {{0, 1}, {99, 81}}, {{0, 81}, {99, 1}}, 100, 100},
    // 0.004 s: no ramp at all, flat at speed with the running current
    {"n_0", 4, 1000, 1000, {{0, 4}, {99, 4}}, {{0, 4}, {99, 4}}, 0, 0},
    // 0.006 s: one ramp point of speed + 1
    {"n_1", 6, 1000, 1000, {{0, 7}, {1, 6}, {99, 6}}, {{98, 6}, {99, 7}}, 1, 1},
    // 0.125 s is exactly 12.5 points: halves round away from zero, N = 13
    {"half_rounds_up", 5, 40, 40, {{11, 5}, {12, 6}, {13, 5}}, {{86, 5}, {87, 6}, {88, 5}}, 13, 13},
    // a deceleration of 1.25 s starts below speed + 1: it divides by 125
    {"decel_longer_than_graph",
     100,
     1000,
     80,
     {{0, 11}, {9, 101}, {10, 100}},
     {{0, 81}, {99, 1}},
     10,
     100},
};

struct RampTest : PlotsTest, ::testing::WithParamInterface<RampCase> {};

TEST_P(RampTest, PointsAndCurrents)
{
    const RampCase &c = GetParam();
    type(c.speed, c.accel, c.decel);
    levels(3, 1, 2);

    refresh_graph();

    for (auto [point, value] : c.accel_points)
        EXPECT_EQ(accel_graph[point], value) << "acceleration point " << point;
    for (auto [point, value] : c.decel_points)
        EXPECT_EQ(decel_graph[point], value) << "deceleration point " << point;
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(torque_accel_graph[i], i < c.accel_ramp ? 10000 : 3300) << "point " << i;
        EXPECT_EQ(torque_decel_graph[i], i >= 100 - c.decel_ramp ? 6600 : 3300) << "point " << i;
        // the ramps never overshoot speed + 1 and flat parts sit at speed
        EXPECT_LE(accel_graph[i], c.speed + 1);
        EXPECT_LE(decel_graph[i], c.speed + 1);
        if (i >= c.accel_ramp) {
            EXPECT_EQ(accel_graph[i], c.speed);
        }
        if (i < 100 - c.decel_ramp) {
            EXPECT_EQ(decel_graph[i], c.speed);
        }
    }
    expect_drawn();
}

INSTANTIATE_TEST_SUITE_P(Plots, RampTest, ::testing::ValuesIn(ramp_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// A rate of 0 (only from a settings file) makes the time infinite: the ramp
// is taken as far longer than the graph, so it stays at standstill speed.
TEST_F(PlotsTest, RateZeroDrawsAnEndlessRamp)
{
    type(300, 0, 0);
    levels(3, 1, 2);

    refresh_graph();

    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(accel_graph[i], 1) << "point " << i;
        EXPECT_EQ(decel_graph[i], 1) << "point " << i;
        EXPECT_EQ(torque_accel_graph[i], 10000);
        EXPECT_EQ(torque_decel_graph[i], 6600);
    }
    expect_drawn();
}

// Negative rates give negative times: no ramp, as for a very short one.
TEST_F(PlotsTest, NegativeRateDrawsNoRamp)
{
    type(300, -600, -1200);
    levels(3, 1, 2);

    refresh_graph();

    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(accel_graph[i], 300);
        EXPECT_EQ(decel_graph[i], 300);
        EXPECT_EQ(torque_accel_graph[i], 3300);
        EXPECT_EQ(torque_decel_graph[i], 3300);
    }
}

// A settings file can load a speed far beyond the input's 10000; the ramp
// products must not overflow. 2e9 at rate 1 is 2e9 s, an endless ramp.
TEST_F(PlotsTest, HugeSpeedDoesNotOverflow)
{
    type(2000000000, 1, 1);

    refresh_graph();

    // (i + 1) × 2e9 / 1e6 + 1 with the ramp taken as 1e6 points
    EXPECT_EQ(accel_graph[0], 2001);
    EXPECT_EQ(accel_graph[99], 200001);
    EXPECT_EQ(decel_graph[0], 200001);
    EXPECT_EQ(decel_graph[99], 2001);
}

TEST_F(PlotsTest, EveryHeightIsOneOfFour)
{
    const double heights[] = {0, 3300, 6600, 10000};
    type(300, 600, 1200);
    for (int level = 0; level < 4; ++level) {
        levels(level, level, level);
        refresh_graph();
        for (int i = 0; i < 100; ++i) {
            EXPECT_EQ(torque_accel_graph[i], heights[level]);
            EXPECT_EQ(torque_decel_graph[i], heights[level]);
        }
    }
}

TEST_F(PlotsTest, ReReadsThePanelFirst)
{
    type(300, 600, 1200);
    speed = 9;
    accel_time = 5.0;

    refresh_graph();

    EXPECT_EQ(speed, 300);
    EXPECT_EQ(accel_time, 0.5);
    EXPECT_EQ(accel_graph[99], 300);
}

TEST_F(PlotsTest, RedrawReplacesTheCurves)
{
    type(300, 600, 1200);
    refresh_graph();
    type(200, 600, 1200);
    refresh_graph();

    expect_drawn();
    EXPECT_EQ(headless::curves(ctl::accel_graph)[0].values[99], 200);
}

// A level button redraws with new heights; the speeds stay as they were.
TEST_F(PlotsTest, LevelChangeKeepsTheSpeeds)
{
    connect_board();
    type(300, 600, 1200);
    levels(3, 1, 2);
    refresh_graph();
    const std::vector<double> up = array(accel_graph), down = array(decel_graph);

    headless::fire(ctl::torque_buttons[1][3]);

    EXPECT_EQ(array(accel_graph), up);
    EXPECT_EQ(array(decel_graph), down);
    EXPECT_EQ(torque_accel_graph[99], 10000);
    EXPECT_EQ(torque_decel_graph[0], 10000);
    expect_drawn();
}

} // namespace
