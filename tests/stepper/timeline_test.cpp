// The move table's timeline: each row's wait and move from the derived ramp
// values, the total of one pass, and the row in progress following the bells.
#include "tests/support/fixture.h"

#include "stepper/stepper.h"
#include "stepper/timeline.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Part = timeline::Part;

double total_of(const Timeline &t)
{
    return t.spans.empty() ? 0.0 : t.spans.back().start + t.spans.back().length;
}

// Totals worked out by hand for speed 300, acceleration 600 (0.5 s) and
// deceleration 1200 (0.25 s): both ramps take 112.5 steps, so a longer move
// runs (steps - 112.5) / 300 s at speed; a shorter one turns at the speed p
// where p^2 (1/600 + 1/1200) / 2 = steps (50 steps: p = 200, 1/3 s + 1/6 s).
// Waits are milliseconds before the move.
struct TableCase {
    const char *name;
    std::array<std::int32_t, 12> steps, waits;
    double total;
    std::size_t spans;
};

const TableCase table_cases[] = {
    // 0.5 + 2.958333 + 0.25 + 0.5
    {"one_long_move", {1000}, {500}, 4.208333333333333, 4},
    {"one_short_move_never_at_speed", {50}, {0}, 0.5, 2},
    // the sequencer's worked example: rows 1 (200, 50), 3 (400, 50), 4 (0, 80):
    // 0.05 + 1.041667 + 0.05 + 1.708333 + 0.08
    {"worked_example_with_gaps", {200, 0, 400, 0}, {50, 0, 50, 80}, 2.93, 9},
    {"all_rows_empty", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}, 0.0, 0},
    {"last_row_only",
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 225},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1000},
     1.0 + 1.125,
     4},
};

timeline::Table table_of(const TableCase &c, bool looped = false)
{
    timeline::Table t;
    t.steps = c.steps;
    t.waits = c.waits;
    t.looped = looped;
    t.speed = 300;
    t.accel_time = 0.5;
    t.decel_time = 0.25;
    return t;
}

TEST(TableTimeline, TotalsOfOnePass)
{
    for (const TableCase &c : table_cases) {
        SCOPED_TRACE(c.name);
        const Timeline t = timeline::table_timeline(table_of(c));
        EXPECT_NEAR(total_of(t), c.total, 1e-9);
        EXPECT_EQ(t.spans.size(), c.spans);
        EXPECT_EQ(t.lanes, 12);
        // spans follow one another on one axis that holds them all
        double at = 0.0;
        for (const Span &s : t.spans) {
            EXPECT_NEAR(s.start, at, 1e-12);
            EXPECT_GT(s.length, 0.0);
            at = s.start + s.length;
        }
        EXPECT_LE(t.time.low, 0.0);
        EXPECT_GE(t.time.high, c.total);
    }
}

TEST(TableTimeline, RowsInOrderEmptyOnesSkipped)
{
    const Timeline t = timeline::table_timeline(table_of(table_cases[2]));
    std::vector<std::pair<int, Part>> seen;
    for (const Span &s : t.spans)
        seen.emplace_back(s.lane, static_cast<Part>(s.kind));
    const std::vector<std::pair<int, Part>> expected{
        {1, Part::wait}, {1, Part::ramp_up}, {1, Part::run}, {1, Part::ramp_down},
        {3, Part::wait}, {3, Part::ramp_up}, {3, Part::run}, {3, Part::ramp_down},
        {4, Part::wait}, // a move of 0 steps takes no time
    };
    EXPECT_EQ(seen, expected);
}

TEST(TableTimeline, CaptionGivesTheTotalAndTheLoop)
{
    EXPECT_EQ(timeline::table_timeline(table_of(table_cases[2])).caption, "One pass 2.93 s");
    EXPECT_EQ(timeline::table_timeline(table_of(table_cases[2], true)).caption,
              "One pass 2.93 s, looped");
    EXPECT_EQ(timeline::table_timeline(table_of(table_cases[3])).caption,
              "Empty table: every row has 0 steps and wait 0");
}

TEST(TableTimeline, MoveTimesMatchTheBoardsModel)
{
    // trapezoid: 0.5 s up, 0.25 s down, the rest at speed
    const timeline::MoveTimes m = timeline::move_times(1000, 300, 0.5, 0.25);
    EXPECT_DOUBLE_EQ(m.ramp_up, 0.5);
    EXPECT_NEAR(m.run, 887.5 / 300.0, 1e-12);
    EXPECT_DOUBLE_EQ(m.ramp_down, 0.25);
    // a reverse move takes as long
    EXPECT_DOUBLE_EQ(timeline::move_times(-1000, 300, 0.5, 0.25).total(), m.total());
    EXPECT_DOUBLE_EQ(timeline::move_times(0, 300, 0.5, 0.25).total(), 0.0);
}

// Values a settings file can hold: the timeline stays finite and says when a
// move never ends.
TEST(TableTimeline, BadValuesStayFinite)
{
    const std::array<std::int32_t, 12> steps{65535, 65535, 65535, 65535, 65535, 65535,
                                             65535, 65535, 65535, 65535, 65535, 65535};
    const std::array<std::int32_t, 12> waits{-5,    65535, 65535, 65535, 65535, 65535,
                                             65535, 65535, 65535, 65535, 65535, 65535};
    timeline::Table t{steps, waits, true, 1.0, 1.0, 1.0};
    Timeline slow = timeline::table_timeline(t);
    EXPECT_TRUE(std::isfinite(total_of(slow)));
    EXPECT_GE(slow.time.high, total_of(slow));
    EXPECT_LE(slow.time.ticks.size(), 8u);

    t.accel_time = std::numeric_limits<double>::infinity();
    const Timeline endless = timeline::table_timeline(t);
    EXPECT_TRUE(std::isfinite(endless.time.high));
    EXPECT_EQ(endless.caption,
              "A ramp at a rate of 0 or below never ends: the table never finishes");

    t.speed = std::numeric_limits<std::int32_t>::max();
    t.accel_time = t.speed;
    t.decel_time = t.speed;
    EXPECT_TRUE(std::isfinite(total_of(timeline::table_timeline(t))));
}

struct TablePanelTest : GyrovanTest {
    void SetUp() override
    {
        GyrovanTest::SetUp();
        connect_board();
        type_stepper_parameters(); // accel 250, speed 1000, decel 300
        ui::display_panel(Panel::stepper);
        headless::fire(ctl::speed_side_button);
    }
    void set_row(int row, int step_count, int wait_value)
    {
        headless::control(ctl::step_inputs[static_cast<std::size_t>(row - 1)]).value = step_count;
        headless::control(ctl::wait_inputs[static_cast<std::size_t>(row - 1)]).value = wait_value;
    }
    void bell()
    {
        headless::inject(headless::now() + 0.01, "\x07");
        headless::advance(0.5);
    }
    static std::vector<int> marked_rows()
    {
        std::vector<int> rows;
        for (std::size_t r = 0; r < ctl::row_numbers.size(); ++r)
            if (headless::control(ctl::row_numbers[r]).highlight)
                rows.push_back(static_cast<int>(r) + 1);
        return rows;
    }
    static const Timeline &shown() { return headless::timeline(ctl::index_timeline); }
};

TEST_F(TablePanelTest, TimelineFollowsTheEdits)
{
    // accel 250 and decel 300 at 1000 steps/s: 4 s and 3.333 s, 3666.7 ramp steps
    set_row(1, 10000, 1000);
    headless::fire(ctl::step_inputs[0]);
    const double ramp_steps = 1000.0 * (4.0 + 1000.0 / 300.0) / 2.0;
    const double one = 1.0 + 4.0 + (10000.0 - ramp_steps) / 1000.0 + 1000.0 / 300.0;
    EXPECT_NEAR(total_of(shown()), one, 1e-9);
    EXPECT_EQ(shown().caption, "One pass 14.7 s");

    set_row(2, 10000, 0);
    headless::fire(ctl::wait_inputs[1]);
    EXPECT_NEAR(total_of(shown()), 2 * one - 1.0, 1e-9);

    headless::control(ctl::index_loop).value = 1;
    headless::fire(ctl::index_loop);
    EXPECT_EQ(shown().caption, "One pass 28.3 s, looped");

    // a faster speed shortens the run at speed
    headless::control(ctl::running_speed).value = 2000;
    headless::fire(ctl::running_speed);
    EXPECT_LT(total_of(shown()), 2 * one - 1.0);
}

TEST_F(TablePanelTest, RowInProgressFollowsTheBells)
{
    set_row(1, 200, 50);
    set_row(3, 400, 50);
    set_row(4, 0, 80);
    EXPECT_TRUE(marked_rows().empty());
    EXPECT_EQ(headless::timeline_marker(ctl::index_timeline), 0);

    headless::fire(ctl::run_index);
    EXPECT_EQ(marked_rows(), std::vector<int>{1});
    EXPECT_EQ(headless::timeline_marker(ctl::index_timeline), 1);
    bell(); // row 2 is empty: row 3 moves
    EXPECT_EQ(marked_rows(), std::vector<int>{3});
    EXPECT_EQ(headless::timeline_marker(ctl::index_timeline), 3);
    bell();
    EXPECT_EQ(marked_rows(), std::vector<int>{4});
    bell(); // the end of the table clears the mark
    EXPECT_EQ(ui::get_text(ctl::run_state), "STOP");
    EXPECT_TRUE(marked_rows().empty());
    EXPECT_EQ(headless::timeline_marker(ctl::index_timeline), 0);
    // the mark is a colour: a listener hears each row as it starts
    EXPECT_EQ(headless::announcements(),
              (std::vector<headless::Announcement>{{Panel::stepper, "Row 1 in progress"},
                                                   {Panel::stepper, "Row 3 in progress"},
                                                   {Panel::stepper, "Row 4 in progress"}}));
}

TEST_F(TablePanelTest, LoopedMarkerWrapsAndTheStoppedMovesBellClearsIt)
{
    set_row(2, 100, 0);
    set_row(5, 100, 0);
    headless::control(ctl::index_loop).value = 1;
    headless::fire(ctl::run_index);
    EXPECT_EQ(marked_rows(), std::vector<int>{2});
    bell();
    EXPECT_EQ(marked_rows(), std::vector<int>{5});
    bell(); // round to the top of the table
    EXPECT_EQ(marked_rows(), std::vector<int>{2});
    EXPECT_EQ(headless::timeline_marker(ctl::index_timeline), 2);

    // the stopped move goes on: its row stays marked until its bell
    headless::fire(ctl::stop_index);
    EXPECT_EQ(marked_rows(), std::vector<int>{2});
    bell();
    EXPECT_TRUE(marked_rows().empty());
    EXPECT_EQ(headless::timeline_marker(ctl::index_timeline), 0);
    bell(); // a late bell marks nothing
    EXPECT_TRUE(marked_rows().empty());
}

} // namespace
