// Esc, the global stop key: it presses the stop button a running motor
// offers, only while that button is enabled, and otherwise does nothing.
#include "tests/support/fixture.h"

#include "dc/dc.h"
#include "link/link.h"
#include "platform/dispatch.h"
#include "shell/shell.h"
#include "stepper/stepper.h"

#include <string>
#include <vector>

namespace {
using Lines = std::vector<std::string>;

struct EscapeTest : GyrovanTest {
    void SetUp() override
    {
        GyrovanTest::SetUp();
        connect_board();
        type_stepper_parameters();
        ui::display_panel(Panel::stepper);
    }

    // Lines sent since the last mark().
    Lines since()
    {
        Lines all = sent();
        return Lines(all.begin() + static_cast<std::ptrdiff_t>(first), all.end());
    }
    void mark() { first = sent().size(); }

    bool stepper_running() { return ui::get_text(ctl::run_state) == "RUN"; }

    std::size_t first = 0;
};

TEST_F(EscapeTest, IsBoundAtStart) { EXPECT_TRUE(headless::is_bound_escape()); }

TEST_F(EscapeTest, StopsASpeedControlRunAsTheStopButtonDoes)
{
    ASSERT_TRUE(headless::fire(ctl::indexing_side_button));
    ASSERT_TRUE(headless::fire(ctl::run));
    ASSERT_TRUE(stepper_running());
    mark();

    ASSERT_TRUE(headless::escape());
    EXPECT_EQ(since(), Lines{"stop"});
    EXPECT_EQ(ui::get_text(ctl::run_state), "STOP");
    EXPECT_TRUE(ui::dimmed(ctl::stop));
    EXPECT_FALSE(ui::dimmed(ctl::run));
    EXPECT_FALSE(headless::bar_dimmed(Bar::main));
    EXPECT_EQ(headless::focus(), ctl::run);

    // stopped: a second Esc presses nothing
    mark();
    EXPECT_EQ(escape_key(Event::key_press), 0);
    EXPECT_TRUE(since().empty());
}

TEST_F(EscapeTest, StopsAnIndexingRunWithoutALineAndASecondEscEndsItsMove)
{
    ASSERT_TRUE(headless::fire(ctl::speed_side_button));
    headless::control(ctl::step_inputs[0]).value = 200;
    headless::control(ctl::wait_inputs[0]).value = 5;
    headless::control(ctl::step_inputs[1]).value = 300;
    ASSERT_TRUE(headless::fire(ctl::run_index));
    ASSERT_TRUE(stepper_running());
    mark();

    // stopped in the middle of a move: the board goes on with it
    ASSERT_TRUE(headless::escape());
    EXPECT_TRUE(since().empty());
    EXPECT_EQ(ui::get_text(ctl::run_state), "STOPPING");
    EXPECT_TRUE(ui::dimmed(ctl::run_index));

    // the second Esc ends that move as Disable does
    ASSERT_TRUE(headless::escape());
    EXPECT_EQ(since(), Lines{"off"});
    EXPECT_EQ(ui::get_text(ctl::run_state), "STOP");
    EXPECT_TRUE(ui::dimmed(ctl::stop_index));
    EXPECT_FALSE(ui::dimmed(ctl::run_index));
    // the table no longer runs: a late bell moves nothing
    headless::inject(headless::now() + 0.01, "\x07");
    headless::advance(0.5);
    EXPECT_EQ(since(), Lines{"off"});
}

TEST_F(EscapeTest, DoesNothingWhileNothingRuns)
{
    ASSERT_TRUE(headless::fire(ctl::indexing_side_button));
    const std::string state = ui::get_text(ctl::run_state);
    mark();
    // the stop buttons of the stepper are enabled only in a run; here they
    // are made enabled on purpose, to show that Esc asks whether a run goes on
    ui::set_dimmed(ctl::stop, false);
    ui::set_dimmed(ctl::stop_dc1, false);

    EXPECT_EQ(escape_key(Event::key_press), 0);
    EXPECT_TRUE(headless::escape());
    EXPECT_TRUE(since().empty());
    EXPECT_EQ(ui::get_text(ctl::run_state), state);
    EXPECT_FALSE(ui::dimmed(ctl::stop));
    EXPECT_TRUE(headless::popups().empty());
}

TEST_F(EscapeTest, DoesNothingWhenTheStopButtonIsDimmed)
{
    ASSERT_TRUE(headless::fire(ctl::indexing_side_button));
    ASSERT_TRUE(headless::fire(ctl::run));
    ui::set_dimmed(ctl::stop, true);
    mark();

    EXPECT_EQ(escape_key(Event::key_press), 0);
    EXPECT_TRUE(since().empty());
    EXPECT_TRUE(stepper_running());

    // a table's is the stop-index button, whichever other one is live
    ASSERT_TRUE(headless::fire(ctl::stop));
    ASSERT_TRUE(headless::fire(ctl::speed_side_button));
    headless::control(ctl::step_inputs[0]).value = 200;
    ASSERT_TRUE(headless::fire(ctl::run_index));
    ui::set_dimmed(ctl::stop, false);
    ui::set_dimmed(ctl::stop_index, true);
    mark();
    EXPECT_EQ(escape_key(Event::key_press), 0);
    EXPECT_TRUE(since().empty());
    EXPECT_TRUE(stepper_running());
}

TEST_F(EscapeTest, StopsEveryRunningDcChannelAndOnlyThose)
{
    stepper_2();
    dc_2();
    ui::display_panel(Panel::dc);
    ASSERT_TRUE(headless::fire(ctl::run_dc1));
    mark();

    ASSERT_TRUE(headless::escape());
    EXPECT_EQ(since(), Lines{"offa"});
    EXPECT_EQ(dc_running1, 0);
    EXPECT_TRUE(ui::dimmed(ctl::stop_dc1));
    EXPECT_FALSE(headless::bar_dimmed(Bar::dc));

    ASSERT_TRUE(headless::fire(ctl::run_dc1));
    ASSERT_TRUE(headless::fire(ctl::run_dc2));
    mark();
    ASSERT_TRUE(headless::escape());
    EXPECT_EQ(since(), (Lines{"offa", "offb"}));
    EXPECT_EQ(dc_running2, 0);
    EXPECT_FALSE(headless::bar_dimmed(Bar::main));
}

TEST_F(EscapeTest, DcChannelWhoseStopIsDimmedIsLeftRunning)
{
    dc_2();
    ASSERT_TRUE(headless::fire(ctl::run_dc1));
    ASSERT_TRUE(headless::fire(ctl::run_dc2));
    ui::set_dimmed(ctl::stop_dc2, true);
    mark();

    EXPECT_EQ(escape_key(Event::key_press), 1);
    EXPECT_EQ(since(), Lines{"offa"});
    EXPECT_EQ(dc_running2, 1);
}

TEST_F(EscapeTest, OtherEventsAndCallbacksInProgressPressNothing)
{
    ASSERT_TRUE(headless::fire(ctl::indexing_side_button));
    ASSERT_TRUE(headless::fire(ctl::run));
    mark();
    for (Event e : {Event::commit, Event::timer_tick, Event::other})
        EXPECT_EQ(escape_key(e), 0);

    // Esc while another callback holds the thread (here: its popup) is dropped;
    // the run dims the menus, so that callback is run as the program would
    bool dropped = false;
    headless::on_ports_dialog([&] { dropped = !headless::escape(); });
    ASSERT_TRUE(dispatch::run([] { ports_dialog(Panel::main); }));
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(since().empty());
    EXPECT_TRUE(stepper_running());
}
} // namespace

namespace {
// Esc in a question asked during a run is the stop key there too: it answers
// the question as No does, and the motor stops once the question is gone
// (the window's popups take Esc the same way).
TEST_F(EscapeTest, EscInAQuestionAskedDuringARunAnswersNoAndStopsTheMotor)
{
    ASSERT_TRUE(headless::fire(ctl::indexing_side_button));
    ASSERT_TRUE(headless::fire(ctl::run));
    // a defaults file that would load, so the question is asked
    std::string defaults;
    for (int i = 0; i < 100; ++i)
        defaults += i == 43 ? "73\n" : i == 12 ? "1\n" : "0\n";
    write_file("Default_Gyrovan.ini", defaults);
    mark();
    headless::answer_confirm_by_escape();
    ASSERT_TRUE(headless::fire(ctl::load_default_settings));

    ASSERT_EQ(headless::popups().size(), 1u);
    EXPECT_EQ(headless::popups()[0].text.rfind("Current Settings will be lost", 0), 0u);
    // nothing was loaded; the run's own stop went out, and only that
    EXPECT_EQ(since(), Lines{"stop"});
    EXPECT_EQ(ui::get_text(ctl::run_state), "STOP");
    EXPECT_FALSE(ui::dimmed(ctl::run));
}
} // namespace
