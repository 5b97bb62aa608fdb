// The sample trend: the series the sampling timer's samples make, what its
// window shows of it, and that watching changes nothing on the line.
#include "tests/support/fixture.h"

#include "link/link.h"
#include "sampling/sampling.h"
#include "sampling/trend.h"
#include "stepper/stepper.h"

#include <string>
#include <vector>

namespace {
using Values = std::vector<int>;

// The values of the series, in order.
Values values()
{
    Values v;
    for (const trend::Sample &s : trend::samples())
        v.push_back(s.value);
    return v;
}

struct TrendTest : GyrovanTest {
    void SetUp() override
    {
        GyrovanTest::SetUp();
        connect_board();
        start = headless::now();
        trend::start(start);
    }
    // One tick of the sampling timer 5 s after the last, the board answering
    // with `sample`; the bytes that follow the tick arrive before the next.
    void tick(int sample)
    {
        headless::board().sample = sample;
        headless::fire(ctl::timer, Event::timer_tick);
        headless::advance(5.0 - (headless::now() - start - 5.0 * ticks++));
    }
    double start = 0;
    int ticks = 0;
};

// A stream of samples as the simulated board sends them after each "adc 1"
// acknowledge: the series keeps each value with the time it came, whether the
// timer takes the byte off the line (at full speed) or leaves it there.
TEST_F(TrendTest, TheSeriesKeepsEverySampleWithItsTime)
{
    const int stream[] = {0x5A, 0x00, 0xFF, 0x80, 0x5A};
    for (const int full_speed : {0, 1}) {
        SCOPED_TRACE(full_speed ? "at full speed" : "below full speed");
        speed = full_speed ? 10000 : 1000;
        trend::start(headless::now());
        start = headless::now();
        ticks = 0;
        for (int sample : stream)
            tick(sample);

        EXPECT_EQ(values(), (Values{0x5A, 0x00, 0xFF, 0x80, 0x5A}));
        ASSERT_EQ(trend::samples().size(), 5u);
        for (std::size_t i = 0; i < 5; ++i) {
            // the acknowledge's 0.1 s pause and the board's 2 ms come before it
            EXPECT_NEAR(trend::samples()[i].seconds, 5.0 * static_cast<double>(i), 0.2)
                << "sample " << i;
            if (i) {
                EXPECT_NEAR(trend::samples()[i].seconds - trend::samples()[i - 1].seconds, 5.0,
                            1e-9);
            }
        }
    }
}

// Only a byte that follows an acknowledged "adc" line is a sample: not one
// after a wrong answer or none, not the 0x06 itself when answers are not read,
// and not a byte that comes after another line.
TEST_F(TrendTest, OnlyTheByteAfterAnAcknowledgedAdcLineIsASample)
{
    const struct {
        const char *name;
        void (*arrange)();
        std::size_t samples;
    } cases[] = {
        {"acknowledged", [] {}, 1},
        {"wrong byte", [] { headless::board().wrong_byte = true; }, 0},
        {"no answer", [] { headless::board().silent = true; }, 0},
        {"answers ignored", [] { ignore_KR4_connection = 1; }, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        trend::start(headless::now());
        headless::board() = {};
        ignore_KR4_connection = 0;
        c.arrange();
        headless::fire(ctl::timer, Event::timer_tick);
        headless::advance(1.0);
        EXPECT_EQ(trend::samples().size(), c.samples);
    }
    ignore_KR4_connection = 0;
    headless::board() = {};
    trend::start(headless::now());
    tx_cmd("go");
    headless::inject(headless::now(), "Z");
    headless::advance(0.1);
    EXPECT_TRUE(trend::samples().empty());
}

// The run's tick budget of samples is kept; beyond it the oldest go.
TEST_F(TrendTest, TheSeriesHoldsTheRunsTicksThenLetsTheOldestGo)
{
    for (std::size_t i = 0; i < trend::capacity + 2; ++i)
        trend::add(static_cast<std::uint8_t>(i % 256), start + 5.0 * static_cast<double>(i));
    ASSERT_EQ(trend::samples().size(), static_cast<std::size_t>(TICK_BUDGET));
    EXPECT_EQ(trend::samples().front().seconds, 10.0);
    EXPECT_EQ(trend::samples().back().value, (trend::capacity + 1) % 256);
}

// The window opens from every bar, also while a run dims the bars; it shows
// the series so far and, while shown, follows each new sample. Opening and
// watching it sends nothing and waits for nothing.
TEST_F(TrendTest, TheWindowShowsTheSeriesAndFollowsTheNewestSample)
{
    for (int sample : {10, 20})
        tick(sample);
    const std::string wire_before = headless::wire();
    const auto pauses_before = headless::pauses().size();
    for (Bar bar : {Bar::main, Bar::stepper, Bar::dc}) {
        SCOPED_TRACE(static_cast<int>(bar));
        ui::set_bar_dimmed(bar, true);
        headless::fire(ctl::close_trend);
        ASSERT_TRUE(headless::select(item::sample_trend(bar)));
        EXPECT_TRUE(headless::panel_visible(Panel::trend));
        ui::set_bar_dimmed(bar, false);
    }
    EXPECT_EQ(headless::wire(), wire_before);
    EXPECT_EQ(headless::pauses().size(), pauses_before);

    auto shown = [] {
        const auto &curves = headless::curves(ctl::trend_graph);
        return curves.size() == 1 ? curves[0] : headless::Curve{};
    };
    EXPECT_EQ(shown().values, (std::vector<double>{10, 20}));
    ASSERT_EQ(shown().times.size(), 2u);
    EXPECT_NEAR(shown().times[1] - shown().times[0], 5.0, 1e-9);
    ASSERT_NE(headless::chart_words(ctl::trend_graph), nullptr);
    EXPECT_EQ(headless::chart_words(ctl::trend_graph)->curves,
              std::vector<std::string>{"Sample value"});
    EXPECT_EQ(headless::chart_words(ctl::trend_graph)->time, "Time since start [s]");
    EXPECT_EQ(ui::get_text(ctl::trend_status).rfind("2 samples; the newest, 20, came 0:00:05", 0),
              0u)
        << ui::get_text(ctl::trend_status);

    tick(30);
    EXPECT_TRUE(headless::tick(ctl::trend_timer));
    EXPECT_EQ(shown().values, (std::vector<double>{10, 20, 30}));
    const ChartAxes *axes = headless::chart_axes(ctl::trend_graph);
    ASSERT_NE(axes, nullptr);
    EXPECT_GE(axes->time.high, shown().times.back());

    // closed, it stops following
    headless::fire(ctl::close_trend);
    EXPECT_FALSE(headless::panel_visible(Panel::trend));
    EXPECT_FALSE(ui::timer_enabled(ctl::trend_timer));
}

// The time axis counts in seconds, then minutes, then hours; it reaches the
// newest sample and starts at the series' start.
TEST(TrendScales, TheTimeAxisFollowsTheNewestSampleInItsUnit)
{
    const struct {
        double newest; // seconds
        const char *unit;
        double in_unit;
    } cases[] = {
        {0.0, "s", 0.0},        {5.0, "s", 5.0},       {119.0, "s", 119.0},
        {120.0, "min", 2.0},    {3600.0, "min", 60.0}, {3 * 3600.0 - 5, "min", 179.9},
        {3 * 3600.0, "h", 3.0}, {86400.0, "h", 24.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.newest);
        const trend::TimeUnit unit = trend::unit_for(c.newest);
        EXPECT_STREQ(unit.name, c.unit);
        const std::deque<trend::Sample> series{{0.0, 1}, {c.newest, 2}};
        const ChartAxes a = trend::axes(series, unit);
        EXPECT_EQ(a.time.low, 0.0);
        EXPECT_GE(a.time.high, c.in_unit - 0.1);
        EXPECT_FALSE(a.time.ticks.empty());
        EXPECT_EQ(a.shared.low, 0.0);
        EXPECT_EQ(a.shared.high, 255.0);
        EXPECT_EQ(trend::words(unit).time_unit, c.unit);
        EXPECT_TRUE(trend::words(unit).own_axis_option.empty());
    }
    EXPECT_EQ(trend::clock_text(0.0), "0:00:00");
    EXPECT_EQ(trend::clock_text(3725.9), "1:02:05");
    EXPECT_EQ(trend::clock_text(86400.0), "24:00:00");
}
} // namespace
