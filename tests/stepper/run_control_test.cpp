// Operating modes, run and stop, home, disable, closing the panel, and the full batch.
#include "tests/support/fixture.h"

#include "link/link.h"
#include "shared/shared.h"
#include "stepper/stepper.h"

#include <string>
#include <vector>

namespace {
using Lines = std::vector<std::string>;

// The board state the batch sends in these tests.
const Lines batch_lines{"accel 250", "speed 1000", "decel 300", "for",     "vel",
                        "atork 1",   "rtork 2",    "dtork 3",   "htork 0", "full"};

// Joins the parts in the order given, which lets a test write a long exchange as the reset lines,
// the batch and the final command.
Lines concat(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const auto &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Starts each test from a connected board with no reinitialisation pending; tests that expect one
// line alone depend on that. The same parameters stand in the globals and on the panel, because
// some routines use the globals directly and others read the panel first.
struct RunControlTest : GyrovanTest {
    void SetUp() override
    {
        GyrovanTest::SetUp();
        connect_board();
        accel_rate = 250;
        speed = 1000;
        decel_rate = 300;
        direction = 1;
        stepping_mode = 0;
        // The four levels all differ, so a level sent with the wrong command word changes the
        // expected lines.
        accel_torque = 1;
        running_torque = 2;
        decel_torque = 3;
        holding_torque = 0;
        // The same values on the panel, for the routines that re-read it.
        type_stepper_parameters();
    }

    // One line of the command log per line sent: the log, too, sees every line.
    Lines sent_since(std::size_t first)
    {
        Lines all = sent();
        // first is a count taken earlier from sent().size(). It must not exceed the present count,
        // or the start iterator would lie past the end.
        return Lines(all.begin() + static_cast<std::ptrdiff_t>(first), all.end());
    }

    // True only when the label, both run buttons, both side buttons, both stop buttons and the
    // three menu bars are all in the stopped state. The motor type buttons are left out because
    // they may stay dimmed after a stop.
    bool stop_panel_shown()
    {
        return ui::get_text(ctl::run_state) == "STOP" && !ui::dimmed(ctl::run) &&
               !ui::dimmed(ctl::run_index) && !ui::dimmed(ctl::speed_side_button) &&
               !ui::dimmed(ctl::indexing_side_button) && ui::dimmed(ctl::stop) &&
               ui::dimmed(ctl::stop_index) && !headless::bar_dimmed(Bar::main) &&
               !headless::bar_dimmed(Bar::stepper) && !headless::bar_dimmed(Bar::dc);
    }
};

// ---- the full batch ---------------------------------------------------------

struct BatchCase {
    const char *name;
    int direction, mode, stepping_mode;
    const char *direction_line, *mode_line, *step_mode_line; // "" for no line
};

void PrintTo(const BatchCase &c, std::ostream *os) { *os << c.name; }

struct BatchTest : RunControlTest, ::testing::WithParamInterface<BatchCase> {};

// Changes only the globals, not the panel, and expects the lines to follow them: send_all_data
// sends the variables as they stand.
TEST_P(BatchTest, SendsEveryParameterInOrderThenPausesOneSecond)
{
    const auto &c = GetParam();
    direction = c.direction;
    mode = c.mode;
    stepping_mode = c.stepping_mode;
    all_data_needed = 1;

    send_all_data();

    Lines expected{"accel 250", "speed 1000", "decel 300", c.direction_line, c.mode_line,
                   "atork 1",   "rtork 2",    "dtork 3",   "htork 0"};
    if (*c.step_mode_line)
        expected.push_back(c.step_mode_line);
    EXPECT_EQ(sent(), expected);
    // An assertion rather than an expectation, because calling back() on an empty vector is
    // undefined.
    ASSERT_FALSE(headless::pauses().empty());
    EXPECT_DOUBLE_EQ(headless::pauses().back(), 1.0);
    // Measured from the last line sent, which shows that the pause comes after the whole batch and
    // not somewhere within it.
    EXPECT_GE(headless::now() - headless::lines().back().time, 1.0);
    EXPECT_EQ(all_data_needed, 0);
}

// Direction 1 is forward, anything else reverse; step mode 0 is "full", 2
// "half", and any other value sends no step-mode line.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchTest,
    ::testing::Values(BatchCase{"forward_speed_full", 1, 0, 0, "for", "vel", "full"},
                      BatchCase{"reverse_indexing_half", 0, 1, 2, "rev", "pos", "half"},
                      BatchCase{"other_direction_no_step_mode", 2, 1, 3, "rev", "pos", ""}),
    [](const auto &info) { return std::string(info.param.name); });

// A failed first line ends the batch: nothing more goes out, the long pause is skipped and
// com_error stays 0. The need stays set, so the next action that checks it tries again.
TEST_F(RunControlTest, BatchStopsAfterAFailedFirstLine)
{
    headless::board().silent = true;
    all_data_needed = 1;

    send_all_data();

    EXPECT_EQ(sent(), Lines{"accel 250"});
    EXPECT_EQ(all_data_needed, 1);
    EXPECT_EQ(com_error, 0);
    for (double p : headless::pauses())
        EXPECT_LT(p, 1.0);
}

TEST_F(RunControlTest, BatchGoesOnAfterALaterFailureAndStillClearsTheNeed)
{
    // The first line is still acknowledged and the failures begin after it, so the batch is past
    // the one point where it gives up.
    headless::board().fail_after = 1;
    all_data_needed = 1;

    send_all_data();

    EXPECT_EQ(sent(), batch_lines);
    EXPECT_EQ(com_error, 1);
    // Cleared although com_error is set: only a failure of the first line keeps the need alive.
    EXPECT_EQ(all_data_needed, 0);
}

// ---- run and stop in speed control mode --------------------------------------

TEST_F(RunControlTest, RunReinitialisesTheBoardFirstWhenNeeded)
{
    // With the need set, run sends the reset, the revision query and the full batch before its own
    // line, so the board has its parameters when the motor starts.
    all_data_needed = 1;

    EXPECT_TRUE(headless::fire(ctl::run));

    EXPECT_EQ(sent(), concat({{"reset", "rv"}, batch_lines, {"go"}}));
    EXPECT_EQ(all_data_needed, 0);
}

TEST_F(RunControlTest, RunSendsGoAloneAndLocksThePanel)
{
    // Lit beforehand so that the 0 expected below shows run switching it off.
    headless::control(ctl::move_done_led).value = 1;

    headless::fire(ctl::run);

    EXPECT_EQ(sent(), Lines{"go"});
    EXPECT_EQ(ui::get_text(ctl::run_state), "RUN");
    for (Bar b : {Bar::main, Bar::stepper, Bar::dc})
        EXPECT_TRUE(headless::bar_dimmed(b));
    for (const Ctrl &c : {ctl::stepper_button, ctl::dc_button, ctl::run, ctl::run_index,
                          ctl::speed_side_button, ctl::indexing_side_button})
        EXPECT_TRUE(ui::dimmed(c)) << c.name;
    EXPECT_FALSE(ui::dimmed(ctl::stop));
    EXPECT_FALSE(ui::dimmed(ctl::stop_index));
    EXPECT_EQ(ui::get_int(ctl::move_done_led), 0);
    // The focus goes to the stop button, as run itself is now dimmed.
    EXPECT_EQ(headless::focus(), ctl::stop);
}

// The result of the reinitialisation does not hold the command back: "go" follows even though no
// line was acknowledged.
TEST_F(RunControlTest, RunSendsGoEvenWhenTheReinitialisationFails)
{
    headless::board().silent = true;
    all_data_needed = 1;

    headless::fire(ctl::run);

    // reset_and_revision gives up after "rv"; the batch after its first line.
    EXPECT_EQ(sent(), (Lines{"reset", "rv", "accel 250", "go"}));
}

TEST_F(RunControlTest, StopShowsTheStoppedPanelBeforeStopGoesOut)
{
    headless::fire(ctl::run);
    std::size_t before = sent().size();
    // Filled in by the timed callback below, which runs while fire() is still inside the stop
    // handler. Checking the panel only after fire() returns could not tell whether it changed
    // before or after the acknowledgement.
    bool panel_stopped_when_sent = false;
    Lines seen_then;
    // While "stop" waits for its acknowledge byte.
    headless::at_time(headless::now() + 0.05, [&] {
        // The line must already be out and the panel already stopped at this moment, 0.05 s into
        // the handler.
        seen_then = sent_since(before);
        panel_stopped_when_sent = stop_panel_shown();
    });

    headless::fire(ctl::stop);

    EXPECT_EQ(seen_then, Lines{"stop"});
    EXPECT_TRUE(panel_stopped_when_sent);
    EXPECT_EQ(sent_since(before), Lines{"stop"});
    EXPECT_EQ(headless::focus(), ctl::run);
    // Only the index stop and closing the panel give the motor type back.
    EXPECT_TRUE(ui::dimmed(ctl::stepper_button));
    EXPECT_TRUE(ui::dimmed(ctl::dc_button));
}

// Stopping follows the same rule as running: with the need set, the board gets its reset and the
// batch before "stop".
TEST_F(RunControlTest, StopReinitialisesBeforeSendingStop)
{
    headless::fire(ctl::run);
    std::size_t before = sent().size();
    all_data_needed = 1;

    headless::fire(ctl::stop);

    EXPECT_EQ(sent_since(before), concat({{"reset", "rv"}, batch_lines, {"stop"}}));
}

TEST_F(RunControlTest, HomeReinitialisesWhenNeededAndLeavesThePanel)
{
    // Gives the label a known text, so the check at the end shows that home does not touch it.
    ui::set_text(ctl::run_state, "STOP");
    headless::fire(ctl::home);
    EXPECT_EQ(sent(), Lines{"home"});

    all_data_needed = 1;
    headless::fire(ctl::home);
    // The list starts with "home" from the first press, as sent() keeps everything since the test
    // began.
    EXPECT_EQ(sent(), concat({{"home", "reset", "rv"}, batch_lines, {"home"}}));
    EXPECT_EQ(ui::get_text(ctl::run_state), "STOP");
    EXPECT_FALSE(ui::dimmed(ctl::run));
}

TEST_F(RunControlTest, NonCommitEventsDoNothing)
{
    // With the need set, a handler that acted on a wrong event would send at least the reset
    // lines, even if its own command were missed.
    all_data_needed = 1;
    for (const Ctrl &c : {ctl::run, ctl::stop, ctl::home, ctl::disable, ctl::exit_running,
                          ctl::speed_side_button, ctl::indexing_side_button})
        for (Event e : {Event::other, Event::timer_tick, Event::key_press})
            headless::fire(c, e);
    EXPECT_TRUE(sent().empty());
    // The speed side button would have set this to 1 had it acted.
    EXPECT_EQ(mode, 0);
}

// ---- disable and closing the panel, in both modes -----------------------------

struct OffCase {
    const char *name;
    bool indexing; // a table runs when the action comes
    Ctrl action;   // disable or exit_running
    bool panel_hidden;
    // Starting a run dims these buttons. Only disabling in speed control mode leaves them so; the
    // other three rows expect them enabled again.
    bool motor_buttons_dimmed; // afterwards (the DC panel being hidden)
};

void PrintTo(const OffCase &c, std::ostream *os) { *os << c.name; }

struct OffTest : RunControlTest, ::testing::WithParamInterface<OffCase> {};

// Starts a run in the row's mode, then disables or closes the panel. Either way "off" must be the
// only line, without a "stop", and the panel must end in the stopped state.
TEST_P(OffTest, SendsOffButNeverStopAndEndsStopped)
{
    const auto &c = GetParam();
    ui::display_panel(Panel::stepper);
    if (c.indexing) {
        // The speed side button is the one that switches to indexing mode; the indexing side
        // button below leads back to speed control.
        headless::fire(ctl::speed_side_button);
        // Two rows are filled, so a further move is still waiting in the table when the action
        // comes.
        headless::control(ctl::step_inputs[0]).value = 200;
        headless::control(ctl::wait_inputs[0]).value = 50;
        headless::control(ctl::step_inputs[1]).value = 400;
        headless::fire(ctl::run_index);
    } else {
        headless::fire(ctl::indexing_side_button);
        headless::fire(ctl::run);
    }
    // Counted after the start, so the mode and run lines stay out of the comparisons below.
    std::size_t before = sent().size();

    headless::fire(c.action);

    EXPECT_EQ(sent_since(before), Lines{"off"});
    // "off" ended the move under way: there is no bell to wait for.
    EXPECT_FALSE(ui::dimmed(ctl::run_index));
    EXPECT_EQ(headless::panel_visible(Panel::stepper), !c.panel_hidden);
    EXPECT_EQ(ui::dimmed(ctl::stepper_button), c.motor_buttons_dimmed);
    EXPECT_EQ(ui::dimmed(ctl::dc_button), c.motor_buttons_dimmed);

    // A bell after the stop moves nothing.
    headless::inject(headless::now() + 0.01, "\x07");
    // Lets simulated time pass well beyond the bell at 0.01 s, so a table still running would have
    // had the chance to send its next move.
    headless::advance(1.0);
    EXPECT_EQ(sent_since(before), Lines{"off"});
    EXPECT_TRUE(stop_panel_shown());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OffTest,
    ::testing::Values(OffCase{"disable_speed", false, ctl::disable, false, true},
                      OffCase{"disable_indexing", true, ctl::disable, false, false},
                      OffCase{"exit_speed", false, ctl::exit_running, true, false},
                      OffCase{"exit_indexing", true, ctl::exit_running, true, false}),
    [](const auto &info) { return std::string(info.param.name); });

// With the DC panel still open, closing the stepper panel must leave the motor type buttons
// dimmed. Without it, the exit rows of OffTest expect them enabled.
TEST_F(RunControlTest, ClosingThePanelKeepsTheMotorTypeWhileTheDcPanelShows)
{
    ui::display_panel(Panel::stepper);
    ui::display_panel(Panel::dc);
    headless::fire(ctl::run);

    headless::fire(ctl::exit_running);

    EXPECT_FALSE(headless::panel_visible(Panel::stepper));
    EXPECT_TRUE(ui::dimmed(ctl::stepper_button));
    EXPECT_TRUE(ui::dimmed(ctl::dc_button));
    EXPECT_EQ(sent().back(), "off");
}

TEST_F(RunControlTest, DisableReinitialisesBeforeOff)
{
    all_data_needed = 1;
    headless::fire(ctl::disable);
    EXPECT_EQ(sent(), concat({{"reset", "rv"}, batch_lines, {"off"}}));
}

// ---- mode switching ----------------------------------------------------------

// Each item of the stepper panel that the two modes show or hide, and whether
// speed control mode shows it (indexing mode shows exactly the others).
std::vector<std::pair<Ctrl, bool>> layout()
{
    // The speed side button belongs to speed control mode because it is the way out of it; the
    // indexing side button does the same for indexing mode.
    std::vector<std::pair<Ctrl, bool>> items{
        {ctl::run, true},         {ctl::stop, true},        {ctl::speed_side_button, true},
        {ctl::accel_graph, true}, {ctl::decel_graph, true}, {ctl::direction_selection, true},
        {ctl::run_index, false},  {ctl::stop_index, false}, {ctl::indexing_side_button, false},
        {ctl::index_loop, false},
    };
    for (const auto &c : ctl::speed_mode_only)
        items.push_back({c, true});
    for (const auto &c : ctl::indexing_mode_only)
        items.push_back({c, false});
    for (const auto &c : ctl::step_inputs)
        items.push_back({c, false});
    for (const auto &c : ctl::wait_inputs)
        items.push_back({c, false});
    return items;
}

TEST_F(RunControlTest, ModeSwitchingFollowsTheLayoutTable)
{
    // Items outside the table keep whatever visibility they had.
    ui::set_visible(ctl::home, false);

    // The second pass switches to the mode already set. The panel must come out the same, and the
    // line must go out again.
    for (int pass = 0; pass < 2; ++pass) {
        std::size_t before = sent().size();
        EXPECT_TRUE(headless::fire(ctl::speed_side_button));
        // The table says what speed control mode shows, so here each expectation is reversed.
        for (const auto &[c, in_speed] : layout())
            EXPECT_EQ(ui::visible(c), !in_speed) << "indexing mode: " << c.name;
        EXPECT_EQ(ui::get_text(ctl::mode_title), "Indexing Mode");
        EXPECT_EQ(ui::get_text(ctl::running_speed_label),
                  "MAX\nRUNNING SPEED\n[steps per second] ");
        EXPECT_EQ(mode, 1);
        // The line goes out on every switch, even to the mode already set.
        EXPECT_EQ(sent_since(before), Lines{"pos"});
        EXPECT_EQ(headless::focus(), ctl::run_index);
    }

    for (int pass = 0; pass < 2; ++pass) {
        std::size_t before = sent().size();
        EXPECT_TRUE(headless::fire(ctl::indexing_side_button));
        for (const auto &[c, in_speed] : layout())
            EXPECT_EQ(ui::visible(c), in_speed) << "speed control mode: " << c.name;
        EXPECT_EQ(ui::get_text(ctl::mode_title), "Speed Control Mode");
        EXPECT_EQ(ui::get_text(ctl::running_speed_label), "RUNNING SPEED\n[steps per second] ");
        EXPECT_EQ(mode, 0);
        EXPECT_EQ(sent_since(before), Lines{"vel"});
        EXPECT_EQ(headless::focus(), ctl::run);
    }
    EXPECT_FALSE(ui::visible(ctl::home));
}

TEST_F(RunControlTest, OnlySpeedControlModeRedrawsTheProfiles)
{
    // Emptied first, so curves found later can only come from the calls made here. indexing_m runs
    // before speed_m because its graphs must still be empty when checked.
    ui::clear_graph(ctl::accel_graph);
    ui::clear_graph(ctl::decel_graph);
    indexing_m();
    EXPECT_TRUE(headless::curves(ctl::accel_graph).empty());
    EXPECT_TRUE(headless::curves(ctl::decel_graph).empty());

    speed_m();
    EXPECT_FALSE(headless::curves(ctl::accel_graph).empty());
    EXPECT_FALSE(headless::curves(ctl::decel_graph).empty());
}

TEST_F(RunControlTest, ReinitialisationSkipsTheBatchForDcMotors)
{
    // With this motor value only the reset and the revision query go out, without the stepper
    // parameters.
    motor = 2;
    all_data_needed = 1;
    reinitialise_if_needed();
    EXPECT_EQ(sent(), (Lines{"reset", "rv"}));
    // Stays set because it is the batch that clears it, and the batch did not run.
    EXPECT_EQ(all_data_needed, 1);
}
} // namespace
