// Profile chart scales: round ticks, one range for both charts, the current's
// own axis, the ramp notes, and settings values that must not hide a curve.
#include "tests/stepper/profile_inputs.h"
#include "tests/support/fixture.h"

#include "stepper/scales.h"
#include "stepper/stepper.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using headless::control;

std::vector<double> tick_values(const Axis &a)
{
    std::vector<double> v;
    for (const AxisTick &t : a.ticks)
        v.push_back(t.value);
    return v;
}

std::vector<std::string> tick_labels(const Axis &a)
{
    std::vector<std::string> v;
    for (const AxisTick &t : a.ticks)
        v.push_back(t.label);
    return v;
}

// Expected ticks worked out by hand: the smallest step of 1, 2, 2.5 or 5
// times a power of ten that reaches the values in at most six intervals,
// a value at most 0.5 % past a tick keeping that tick as the top.
struct AxisCase {
    const char *name;
    double low, high, least;
    std::vector<double> ticks;
    double axis_low, axis_high;
};

const AxisCase axis_cases[] = {
    {"top_of_10000_stays", 0, 10000, 10, {0, 2000, 4000, 6000, 8000, 10000}, 0, 10000},
    {"ramp_peak_one_above_10000", 0, 10001, 10, {0, 2000, 4000, 6000, 8000, 10000}, 0, 10001},
    {"low_current_3300", 0, 3300, 10, {0, 1000, 2000, 3000, 4000}, 0, 4000},
    {"slow_ramp_251", 0, 251, 10, {0, 50, 100, 150, 200, 250}, 0, 251},
    {"quarter_steps_20000", 0, 20000, 10, {0, 5000, 10000, 15000, 20000}, 0, 20000},
    {"quarter_steps_1500", 0, 1500, 10, {0, 250, 500, 750, 1000, 1250, 1500}, 0, 1500},
    {"tiny_widened_to_least", 0, 2, 10, {0, 2, 4, 6, 8, 10}, 0, 10},
    {"negative_values_kept_inside", -50, 300, 10, {-100, 0, 100, 200, 300}, -100, 300},
    {"seconds", 0, 0.42, 0.1, {0, 0.1, 0.2, 0.3, 0.4, 0.5}, 0, 0.5},
    {"huge", 0, 2.2e9, 10, {0, 5e8, 1e9, 1.5e9, 2e9, 2.5e9}, 0, 2.5e9},
    {"non_finite_as_zero",
     std::numeric_limits<double>::quiet_NaN(),
     std::numeric_limits<double>::infinity(),
     10,
     {0, 2, 4, 6, 8, 10},
     0,
     10},
};

TEST(RoundAxis, TableOfRanges)
{
    for (const AxisCase &c : axis_cases) {
        SCOPED_TRACE(c.name);
        const Axis a = scales::round_axis(c.low, c.high, "t", c.least);
        const std::vector<double> got = tick_values(a);
        ASSERT_EQ(got.size(), c.ticks.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.ticks[i], std::fabs(c.ticks[i]) * 1e-12 + 1e-12);
        EXPECT_NEAR(a.low, c.axis_low, 1e-9);
        EXPECT_NEAR(a.high, c.axis_high, 1e-9);
        EXPECT_EQ(a.title, "t");
    }
}

TEST(RoundAxis, LabelsAreRoundAndCarryTheUnit)
{
    EXPECT_EQ(tick_labels(scales::round_axis(0, 10000, "")),
              (std::vector<std::string>{"0", "2000", "4000", "6000", "8000", "10000"}));
    EXPECT_EQ(tick_labels(scales::round_axis(0, 1.4, "", 0.1, "s")),
              (std::vector<std::string>{"0.00 s", "0.25 s", "0.50 s", "0.75 s", "1.00 s", "1.25 s",
                                        "1.50 s"}));
    // no "-0" at the origin of an axis that reaches below it
    EXPECT_EQ(tick_labels(scales::round_axis(-50, 300, ""))[1], "0");
}

TEST(RampText, TimeAndSteps)
{
    EXPECT_EQ(scales::ramp_text("acceleration", 0.72, 648), "acceleration 0.72 s, 648 steps");
    EXPECT_EQ(scales::ramp_text("deceleration", 1.6666666666666667, 416),
              "deceleration 1.67 s, 416 steps");
    EXPECT_EQ(scales::ramp_text("acceleration", 1.0, 1), "acceleration 1 s, 1 step");
    EXPECT_EQ(scales::ramp_text("acceleration", 10000.0, 50000000),
              "acceleration 10000 s, 50000000 steps");
    EXPECT_EQ(scales::ramp_text("acceleration", std::numeric_limits<double>::infinity(), 0),
              "acceleration: no end at a rate of 0 or below");
}

struct ProfileScalesTest : ProfileInputsTest {
    static const ChartAxes &scales_of(const Ctrl &graph)
    {
        static const ChartAxes none;
        const ChartAxes *s = headless::chart_axes(graph);
        return s ? *s : none;
    }
};

// Speed tops and level sets, with the shared top and the speed's own top
// worked out by hand from the curves (the ramp's last point is speed + 1).
struct ProfileCase {
    const char *name;
    int speed, accel, decel;
    int accel_level, running_level, decel_level;
    double shared_top_tick, speed_top_tick;
};

const ProfileCase profile_cases[] = {
    {"worked_example_high_low_medium", 300, 600, 1200, 3, 1, 2, 10000, 300},
    {"slow_ramp_under_high_current", 250, 300, 300, 3, 3, 3, 10000, 250},
    {"low_currents_only", 250, 300, 300, 1, 1, 1, 4000, 250},
    {"all_zero_levels_top_speed", 10000, 10000, 10000, 0, 0, 0, 10000, 10000},
    {"top_speed_high_current", 10000, 20000, 5000, 3, 3, 3, 10000, 10000},
    {"speed_one", 1, 1, 1, 0, 0, 0, 10, 10},
};

TEST_F(ProfileScalesTest, TableOfSpeedTopsAndLevelSets)
{
    for (const ProfileCase &c : profile_cases) {
        SCOPED_TRACE(c.name);
        type(c.speed, c.accel, c.decel);
        levels(c.accel_level, c.running_level, c.decel_level);
        refresh_graph();

        const ChartAxes &a = scales_of(ctl::accel_graph);
        // the same range on both charts, so left and right compare
        EXPECT_EQ(a, scales_of(ctl::decel_graph));
        ASSERT_FALSE(a.shared.ticks.empty());
        EXPECT_EQ(a.shared.ticks.back().value, c.shared_top_tick);
        EXPECT_EQ(a.left.ticks.back().value, c.speed_top_tick);
        EXPECT_EQ(a.shared.low, 0.0);
        EXPECT_GE(a.shared.high, c.speed + 1.0);
        EXPECT_LE(a.shared.high, c.shared_top_tick * 1.005);
        EXPECT_EQ(tick_labels(a.right),
                  (std::vector<std::string>{"Zero", "Low", "Medium", "High"}));
        EXPECT_EQ(tick_values(a.right), (std::vector<double>{0, 3300, 6600, 10000}));
    }
}

TEST_F(ProfileScalesTest, NotesGiveTheRampsTimeAndSteps)
{
    type(1800, 2500, 1200);
    refresh_graph();
    EXPECT_EQ(headless::graph_note(ctl::accel_graph), "acceleration 0.72 s, 648 steps");
    EXPECT_EQ(headless::graph_note(ctl::decel_graph), "deceleration 1.5 s, 1350 steps");
}

// Values a settings file can hold (the headless inputs take them unclamped):
// every curve still lies inside every scale it can be drawn on, with a
// handful of ticks, and drawing ends.
struct BadCase {
    const char *name;
    int speed, accel, decel, level;
};

const BadCase bad_cases[] = {
    {"huge_speed_rates_of_1", std::numeric_limits<std::int32_t>::max(), 1, 1, 3},
    {"huge_speed_huge_rates", std::numeric_limits<std::int32_t>::max(),
     std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(), 2},
    {"rates_of_0", 10000, 0, 0, 1},
    {"negative_rates", 500, -300, -1, 3},
    {"negative_speed", -500, 300, 300, 3},
    {"all_zero", 0, 0, 0, 0},
    {"level_out_of_range", 300, 600, 600, 7},
};

TEST_F(ProfileScalesTest, SettingsValuesNeverHideACurve)
{
    for (const BadCase &c : bad_cases) {
        SCOPED_TRACE(c.name);
        type(c.speed, c.accel, c.decel);
        levels(c.level, c.level, c.level);
        refresh_graph();

        const ChartAxes &s = scales_of(ctl::accel_graph);
        for (const Ctrl &graph : {ctl::accel_graph, ctl::decel_graph}) {
            const auto &curves = headless::curves(graph);
            ASSERT_EQ(curves.size(), 2u);
            for (std::size_t n = 0; n < 2; ++n)
                for (double v : curves[n].values) {
                    ASSERT_TRUE(std::isfinite(v));
                    EXPECT_GE(v, s.shared.low);
                    EXPECT_LE(v, s.shared.high);
                    const Axis &own = n == 0 ? s.left : s.right;
                    EXPECT_GE(v, own.low);
                    EXPECT_LE(v, own.high);
                }
        }
        for (const Axis *a : {&s.shared, &s.left}) {
            EXPECT_GE(a->ticks.size(), 2u);
            EXPECT_LE(a->ticks.size(), 8u);
            EXPECT_GT(a->high, a->low);
        }
        EXPECT_FALSE(headless::graph_note(ctl::accel_graph).empty());
    }
}

} // namespace
