// The move table: wait and move lines on each bell, looping, stopping, and stray bells.
#include "tests/support/fixture.h"

#include "link/link.h"
#include "stepper/stepper.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {
using Lines = std::vector<std::string>;

const Lines batch_lines{"accel 250", "speed 1000", "decel 300", "for",     "pos",
                        "atork 0",   "rtork 0",    "dtork 0",   "htork 0", "full"};

struct SequencerTest : GyrovanTest {
    void SetUp() override
    {
        GyrovanTest::SetUp();
        connect_board();
        type_stepper_parameters();
        ui::display_panel(Panel::stepper);
        headless::fire(ctl::speed_side_button);
        clear_sent();
    }

    // Rows as the user types them into the table (rows 1 to 12).
    void set_row(int row, int step_count, int wait_value)
    {
        headless::control(ctl::step_inputs[static_cast<std::size_t>(row - 1)]).value = step_count;
        headless::control(ctl::wait_inputs[static_cast<std::size_t>(row - 1)]).value = wait_value;
    }
    void set_loop(bool on) { headless::control(ctl::index_loop).value = on ? 1 : 0; }

    // Rows 1 (200, 50), 2 empty, 3 (400, 50), 4 (0, 80), 5 to 12 empty.
    void worked_example()
    {
        set_row(1, 200, 50);
        set_row(3, 400, 50);
        set_row(4, 0, 80);
    }

    // The lines sent since the last clear_sent().
    Lines moves()
    {
        Lines all = sent();
        return Lines(all.begin() + static_cast<std::ptrdiff_t>(first), all.end());
    }
    void clear_sent() { first = sent().size(); }

    // A bell from the board while the program sits idle.
    void bell()
    {
        headless::inject(headless::now() + 0.01, "\x07");
        headless::advance(0.5);
    }

    bool running() { return ui::get_text(ctl::run_state) == "RUN"; }

    std::size_t first = 0;
};

TEST_F(SequencerTest, WorkedExampleRunsOnceThenStops)
{
    worked_example();

    EXPECT_TRUE(headless::fire(ctl::run_index));
    EXPECT_EQ(moves(), (Lines{"w 50", "m 200"}));
    EXPECT_TRUE(running());
    EXPECT_EQ(ui::get_int(ctl::move_done_led), 1);

    bell(); // row 2 skipped, same wait
    EXPECT_EQ(moves(), (Lines{"w 50", "m 200", "m 400"}));
    bell(); // a move of 0 steps after a new wait
    EXPECT_EQ(moves(), (Lines{"w 50", "m 200", "m 400", "w 80", "m 0"}));
    EXPECT_TRUE(running());

    bell(); // rows 5 to 12 are empty: the run ends
    EXPECT_EQ(moves().size(), 5u);
    EXPECT_FALSE(running());
    EXPECT_EQ(ui::get_text(ctl::run_state), "STOP");

    bell();
    EXPECT_EQ(moves().size(), 5u);
}

TEST_F(SequencerTest, StartLocksTheTableAndStopUnlocksIt)
{
    worked_example();
    headless::fire(ctl::run_index);

    for (Bar b : {Bar::main, Bar::stepper, Bar::dc})
        EXPECT_TRUE(headless::bar_dimmed(b));
    std::vector<Ctrl> locked{ctl::stepper_button,      ctl::dc_button, ctl::run,
                             ctl::index_loop,          ctl::run_index, ctl::speed_side_button,
                             ctl::indexing_side_button};
    locked.insert(locked.end(), ctl::indexing_mode_only.begin(), ctl::indexing_mode_only.end());
    locked.insert(locked.end(), ctl::step_inputs.begin(), ctl::step_inputs.end());
    locked.insert(locked.end(), ctl::wait_inputs.begin(), ctl::wait_inputs.end());
    for (const auto &c : locked)
        EXPECT_TRUE(ui::dimmed(c)) << "running: " << c.name;
    EXPECT_FALSE(ui::dimmed(ctl::stop));
    EXPECT_FALSE(ui::dimmed(ctl::stop_index));
    // Parameters stay live during a run.
    EXPECT_FALSE(ui::dimmed(ctl::running_speed));
    EXPECT_EQ(headless::focus(), ctl::stop_index);

    // The move under way goes on at the board: the table stays locked, with
    // Stop index live to end that move, until its bell.
    EXPECT_TRUE(headless::fire(ctl::stop_index));
    for (const auto &c : locked)
        EXPECT_TRUE(ui::dimmed(c)) << "stopping: " << c.name;
    EXPECT_FALSE(ui::dimmed(ctl::stop_index));

    bell();
    for (Bar b : {Bar::main, Bar::stepper, Bar::dc})
        EXPECT_FALSE(headless::bar_dimmed(b));
    for (const auto &c : locked) {
        // The last wait stays locked while the table does not loop.
        bool expected = c == ctl::wait_inputs[11];
        EXPECT_EQ(ui::dimmed(c), expected) << "stopped: " << c.name;
    }
    EXPECT_TRUE(ui::dimmed(ctl::stop));
    EXPECT_TRUE(ui::dimmed(ctl::stop_index));
    EXPECT_EQ(headless::focus(), ctl::run_index);
}

TEST_F(SequencerTest, LoopedTableWrapsAndStopsMidMoveWithoutALine)
{
    worked_example();
    set_loop(true);
    headless::fire(ctl::run_index);
    bell();
    bell();

    bell(); // wraps: 50 differs from the last wait sent, 80
    EXPECT_EQ(moves(), (Lines{"w 50", "m 200", "m 400", "w 80", "m 0", "w 50", "m 200"}));
    bell();
    EXPECT_EQ(moves().back(), "m 400");
    EXPECT_TRUE(running());

    clear_sent();
    EXPECT_TRUE(headless::fire(ctl::stop_index));
    EXPECT_TRUE(moves().empty());
    EXPECT_FALSE(running());

    bell(); // the stopped move's own: nothing follows it
    EXPECT_TRUE(moves().empty());
    EXPECT_FALSE(ui::dimmed(ctl::wait_inputs[11]));
    bell();
    EXPECT_TRUE(moves().empty());
}

TEST_F(SequencerTest, BellsFromTheBoardDriveTheWholeTable)
{
    worked_example();
    headless::board().bell_delay = 0.3;

    headless::fire(ctl::run_index);
    headless::advance(5.0);

    EXPECT_EQ(moves(), (Lines{"w 50", "m 200", "m 400", "w 80", "m 0"}));
    EXPECT_FALSE(running());
}

struct EmptyTableTest : SequencerTest, ::testing::WithParamInterface<bool> {};

TEST_P(EmptyTableTest, EndsAtOnceLoopedOrNot)
{
    set_loop(GetParam());

    headless::fire(ctl::run_index);

    EXPECT_TRUE(moves().empty());
    EXPECT_FALSE(running());
    EXPECT_FALSE(headless::bar_dimmed(Bar::stepper));
    bell();
    EXPECT_TRUE(moves().empty());
}

TEST_P(EmptyTableTest, SendsOnlyTheDueReinitialisation)
{
    set_loop(GetParam());
    all_data_needed = 1;

    headless::fire(ctl::run_index);

    Lines expected{"reset", "rv"};
    expected.insert(expected.end(), batch_lines.begin(), batch_lines.end());
    EXPECT_EQ(moves(), expected);
    EXPECT_FALSE(running());
}

INSTANTIATE_TEST_SUITE_P(Loop, EmptyTableTest, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "looped" : "once"; });

TEST_F(SequencerTest, EqualWaitsSendOneWaitLineAcrossTheWrap)
{
    set_row(1, 10, 5);
    set_row(12, 20, 5);
    set_loop(true);

    headless::fire(ctl::run_index);
    bell();
    bell();
    bell();

    EXPECT_EQ(moves(), (Lines{"w 5", "m 10", "m 20", "m 10", "m 20"}));
}

TEST_F(SequencerTest, EveryRunStartsWithAWaitLine)
{
    set_row(1, 10, 0);
    set_row(2, 20, 0);
    headless::fire(ctl::run_index);
    bell();
    bell();
    EXPECT_EQ(moves(), (Lines{"w 0", "m 10", "m 20"}));
    EXPECT_FALSE(running());

    // Same wait as the last one sent: the new run still sends it first.
    clear_sent();
    headless::fire(ctl::run_index);
    EXPECT_EQ(moves(), (Lines{"w 0", "m 10"}));
}

TEST_F(SequencerTest, OnlyTheLastWaitFollowsTheLoopBox)
{
    set_loop(true);
    EXPECT_TRUE(headless::fire(ctl::index_loop));
    EXPECT_EQ(index_looped, 1);
    EXPECT_FALSE(ui::dimmed(ctl::wait_inputs[11]));

    set_loop(false);
    headless::fire(ctl::index_loop);
    EXPECT_EQ(index_looped, 0);
    EXPECT_TRUE(ui::dimmed(ctl::wait_inputs[11]));
    for (std::size_t i = 0; i < 11; ++i)
        EXPECT_FALSE(ui::dimmed(ctl::wait_inputs[i])) << i + 1;
    EXPECT_TRUE(moves().empty());
}

// ---- bells that meet other work ---------------------------------------------

TEST_F(SequencerTest, BellDuringAnotherLinesAcknowledgeWaitRunsAfterIt)
{
    worked_example();
    headless::fire(ctl::run_index);
    clear_sent();

    // The bell lands after "home"'s acknowledge byte, inside its 0.1 s pause.
    headless::inject(headless::now() + 0.05, "\x07");
    EXPECT_TRUE(headless::fire(ctl::home));

    EXPECT_EQ(moves(), (Lines{"home", "m 400"}));
    EXPECT_EQ(com_error, 0);
    EXPECT_EQ(all_data_needed, 0);
    EXPECT_EQ(ui::get_int(ctl::connected_led), 1);
}

TEST_F(SequencerTest, BellDuringTheFirstMoveIsNotLost)
{
    worked_example();
    // Inside the pause of the run's first line.
    headless::inject(headless::now() + 0.05, "\x07");

    headless::fire(ctl::run_index);

    EXPECT_EQ(moves(), (Lines{"w 50", "m 200", "m 400"}));
    EXPECT_EQ(com_error, 0);
}

TEST_F(SequencerTest, BellQueuedBehindAStopMovesNothing)
{
    worked_example();
    headless::fire(ctl::run_index);
    clear_sent();

    // Arrives while "off" waits for its answer, before the table stops.
    headless::inject(headless::now() + 0.05, "\x07");
    headless::fire(ctl::disable);
    headless::advance(1.0);

    EXPECT_EQ(moves(), Lines{"off"});
    EXPECT_FALSE(running());
}

TEST_F(SequencerTest, BellStormRunsTheTableOnceAndNoFurther)
{
    set_row(1, 10, 1);
    set_row(2, 20, 1);
    set_row(3, 30, 1);
    headless::inject(headless::now() + 0.05, std::string(20, '\x07'));

    headless::fire(ctl::run_index);
    headless::advance(1.0);

    EXPECT_EQ(moves(), (Lines{"w 1", "m 10", "m 20", "m 30"}));
    EXPECT_FALSE(running());
}

TEST_F(SequencerTest, BellStormOnALoopedTableIsBounded)
{
    set_row(1, 10, 1);
    set_row(2, 20, 1);
    set_loop(true);
    headless::inject(headless::now() + 0.05, std::string(50, '\x07'));

    headless::fire(ctl::run_index);

    Lines sent_lines = moves();
    auto count = std::count_if(sent_lines.begin(), sent_lines.end(),
                               [](const std::string &l) { return l.rfind("m ", 0) == 0; });
    EXPECT_GE(count, 2);
    EXPECT_LT(count, 10);
    EXPECT_TRUE(running());
}

TEST_F(SequencerTest, LostBellStillStopsAndReinitialises)
{
    worked_example();
    // "w 50" is answered, "m 200" is not: no move, so no bell.
    headless::board().fail_after = static_cast<int>(sent().size()) + 1;
    headless::fire(ctl::run_index);
    EXPECT_EQ(moves(), (Lines{"w 50", "m 200"}));
    EXPECT_EQ(all_data_needed, 1);
    headless::advance(5.0);
    EXPECT_TRUE(running());

    headless::board().fail_after = -1;
    clear_sent();
    EXPECT_TRUE(headless::fire(ctl::stop_index));

    Lines expected{"reset", "rv"};
    expected.insert(expected.end(), batch_lines.begin(), batch_lines.end());
    EXPECT_EQ(moves(), expected);
    EXPECT_FALSE(running());
    EXPECT_EQ(all_data_needed, 0);
}

// ---- a table stopped in the middle of a move ---------------------------------
// The board goes on with that move and rings at its end; until then the motor
// turns, so the table stays a run: "STOPPING", its row marked, nothing can
// start (a bell must not count as the end of a new run's first move), and
// Stop index (Esc, Alt+X) and Disable stay live to end the move at once.

const char *const stopping_note =
    "The motor finishes its move: Run waits for its end, Disable ends it now";

// Presses a button as the toolkit lets a user: not while it is dimmed.
bool press(const Ctrl &c) { return !ui::dimmed(c) && headless::fire(c); }

// When the board received the last line with this text.
double received_at(const std::string &text)
{
    double at = -1.0;
    for (const auto &line : headless::lines())
        if (line.text == text)
            at = line.time;
    return at;
}

TEST_F(SequencerTest, AStopInTheMiddleOfAMoveKeepsTheRunUntilItsBell)
{
    set_row(1, 200, 50);
    set_row(2, 400, 50);
    // each move rings 1.5 s after its move line
    headless::board().bell_delay = 1.5;
    ASSERT_TRUE(press(ctl::run_index));
    const double stopped_move_at = received_at("m 200");
    headless::advance(0.5);
    clear_sent();
    ASSERT_TRUE(press(ctl::stop_index));
    EXPECT_TRUE(moves().empty()) << "the stop itself tells the board nothing";
    EXPECT_EQ(ui::get_text(ctl::run_state), "STOPPING");
    EXPECT_EQ(ui::get_text(ctl::stopped_move_note), stopping_note);
    EXPECT_EQ(headless::timeline_marker(ctl::index_timeline), 1);
    for (const Ctrl &c : {ctl::run, ctl::run_index, ctl::speed_side_button,
                          ctl::indexing_side_button, ctl::index_loop, ctl::step_inputs[0]})
        EXPECT_TRUE(ui::dimmed(c)) << c.name;
    for (const Ctrl &c : {ctl::stop_index, ctl::disable})
        EXPECT_FALSE(ui::dimmed(c)) << c.name;
    EXPECT_TRUE(headless::bar_dimmed(Bar::stepper));
    EXPECT_TRUE(ui::dimmed(ctl::stepper_button));
    EXPECT_EQ(headless::focus(), ctl::stop_index);

    // The user presses Run index again and again until it takes: that is
    // once the stopped move has rung.
    for (int tries = 0; !press(ctl::run_index) && tries < 100; ++tries)
        headless::advance(0.05);
    ASSERT_TRUE(running());
    EXPECT_EQ(moves(), (Lines{"w 50", "m 200"}));
    const double first_move_at = received_at("m 200");
    EXPECT_GE(first_move_at, stopped_move_at + 1.5);
    EXPECT_EQ(ui::get_text(ctl::stopped_move_note), "");

    // the next row goes out on this run's own first bell
    headless::advance(3.0);
    ASSERT_EQ(moves(), (Lines{"w 50", "m 200", "m 400"}));
    EXPECT_GE(received_at("m 400"), first_move_at + 1.5);
}

TEST_F(SequencerTest, WhenTheStoppedMoveRingsThePanelStopsAndRunIndexTakesTheFocus)
{
    set_row(1, 200, 50);
    ASSERT_TRUE(press(ctl::run_index));
    ASSERT_TRUE(press(ctl::stop_index));
    bell();
    EXPECT_EQ(ui::get_text(ctl::run_state), "STOP");
    EXPECT_EQ(headless::timeline_marker(ctl::index_timeline), 0);
    for (const Ctrl &c : {ctl::run_index, ctl::speed_side_button, ctl::step_inputs[0]})
        EXPECT_FALSE(ui::dimmed(c)) << c.name;
    EXPECT_TRUE(ui::dimmed(ctl::stop_index));
    EXPECT_FALSE(headless::bar_dimmed(Bar::stepper));
    EXPECT_FALSE(ui::dimmed(ctl::stepper_button));
    EXPECT_EQ(headless::focus(), ctl::run_index);

    // a bell that comes after all moves nothing
    clear_sent();
    bell();
    EXPECT_TRUE(moves().empty());
}

// Only the board says the move is over: no worked-out time ends the wait, so
// a move of many hours (or a bell that is lost) keeps the motor shown turning
// until the user ends it.
TEST_F(SequencerTest, WithoutItsBellTheStoppedMoveGoesOnUntilTheUserEndsIt)
{
    set_row(1, 200, 50);
    ASSERT_TRUE(press(ctl::run_index));
    ASSERT_TRUE(press(ctl::stop_index));
    headless::advance(3600.0);
    EXPECT_EQ(ui::get_text(ctl::run_state), "STOPPING");
    EXPECT_TRUE(ui::dimmed(ctl::run_index));

    // Stop index again (as Esc and Alt+X press it) ends the move as Disable does
    clear_sent();
    ASSERT_TRUE(press(ctl::stop_index));
    EXPECT_EQ(moves(), (Lines{"off"}));
    EXPECT_EQ(ui::get_text(ctl::run_state), "STOP");
    EXPECT_EQ(ui::get_text(ctl::stopped_move_note), "");
    EXPECT_FALSE(ui::dimmed(ctl::run_index));
    EXPECT_TRUE(ui::dimmed(ctl::stop_index));
}

// Home ends the board's move: a Stop index after it waits for no bell.
TEST_F(SequencerTest, AHomeDuringATableLeavesNoMoveForItsStopToWaitFor)
{
    set_row(1, 200, 50);
    ASSERT_TRUE(press(ctl::run_index));
    ASSERT_TRUE(press(ctl::home));
    ASSERT_TRUE(press(ctl::stop_index));
    EXPECT_EQ(ui::get_text(ctl::run_state), "STOP");
    EXPECT_FALSE(ui::dimmed(ctl::run_index));
    EXPECT_FALSE(ui::dimmed(ctl::run));
}

TEST_F(SequencerTest, ATableThatEndedOnItsLastBellCanRunAgainAtOnce)
{
    set_row(1, 200, 50);
    ASSERT_TRUE(press(ctl::run_index));
    bell();
    EXPECT_FALSE(running());
    EXPECT_FALSE(ui::dimmed(ctl::run_index));
    EXPECT_EQ(ui::get_text(ctl::stopped_move_note), "");
    EXPECT_EQ(headless::focus(), ctl::run_index);
}

TEST_F(SequencerTest, CallbacksIgnoreEventsOtherThanCommit)
{
    worked_example();
    for (const Ctrl &c : {ctl::run_index, ctl::stop_index, ctl::index_loop})
        for (Event e : {Event::other, Event::timer_tick, Event::key_press})
            headless::fire(c, e);
    EXPECT_TRUE(moves().empty());
    EXPECT_FALSE(running());
}
} // namespace
