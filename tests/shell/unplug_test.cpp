// The adapter pulled out while connected and plugged back in: the unplugged
// reason at once, the motors' state shown unknown (not STOP), no sampling,
// then Reconnect (or the automatic form) stopping what ran, then running the
// whole handshake again.
#include "tests/support/fixture.h"

#include "dc/dc.h"
#include "link/link.h"
#include "platform/clock.h"
#include "platform/dispatch.h"
#include "platform/ports.h"
#include "platform/serial.h"
#include "shell/shell.h"
#include "stepper/stepper.h"

#include <string>
#include <vector>

namespace {
using Lines = std::vector<std::string>;

// What the handshake sends with the panel's start values, in speed control
// mode: the mode line of the set-up, then the full parameter batch.
Lines handshake_lines()
{
    return {"reset", "rv",      "vel",     "accel 250", "speed 1000", "decel 300", "for",
            "vel",   "atork 0", "rtork 0", "dtork 0",   "htork 0",    "full"};
}

struct UnplugTest : GyrovanTest {
    void SetUp() override
    {
        GyrovanTest::SetUp();
        type_stepper_parameters();
        ui::set_int(ctl::com_settings, 1);
        stepper_2();
        ASSERT_TRUE(headless::fire(ctl::connect));
        ASSERT_EQ(ui::get_int(ctl::connected_led), 1);
    }

    // Pulls the adapter out now and lets the program notice.
    void pull_out()
    {
        headless::unplug(headless::now());
        headless::advance(0.01);
    }
    void plug_in()
    {
        headless::replug(headless::now());
        headless::advance(0.01);
    }

    static bool reconnect_offered(bool offered)
    {
        for (const Ctrl &button : ctl::reconnect_buttons)
            if (headless::control(button).visible != offered)
                return false;
        return true;
    }

    static void expect_unplugged_display()
    {
        EXPECT_EQ(ui::get_int(ctl::connected_led), 0);
        for (const Ctrl &status : ctl::status_texts)
            EXPECT_EQ(ui::get_text(status), "KR4 Not Connected") << status.name;
        EXPECT_TRUE(headless::panel_visible(Panel::link_failed));
        EXPECT_EQ(ui::get_text(ctl::failure_reason), "the adapter was unplugged (headless:COM1)");
        EXPECT_FALSE(ui::timer_enabled(ctl::timer));
    }
};

const char *const unknown_stepper_note = "The adapter was unplugged: whether the motor turns is "
                                         "not known until the board is set up again";
const char *const unknown_dc_note = "The adapter was unplugged: whether the channels run is not "
                                    "known until the board is set up again";

TEST_F(UnplugTest, RunningStepperShowsTheUnpluggedReasonAtOnceAndItsStateUnknown)
{
    ASSERT_TRUE(headless::fire(ctl::run));
    ASSERT_EQ(ui::get_text(ctl::run_state), "RUN");
    const std::size_t before = sent().size();

    pull_out();
    expect_unplugged_display();
    EXPECT_EQ(serial::device(com_port), serial::Device::lost);
    EXPECT_FALSE(serial::is_open(com_port));
    // Nobody can tell whether the motor turns: the panel does not claim STOP,
    // nothing went out, and with no board to drive nothing can start or stop.
    EXPECT_EQ(ui::get_text(ctl::run_state), "UNKNOWN");
    EXPECT_EQ(ui::get_text(ctl::stopped_move_note), unknown_stepper_note);
    for (const Ctrl &c : {ctl::run, ctl::stop, ctl::home, ctl::disable})
        EXPECT_TRUE(ui::dimmed(c)) << c.name;
    EXPECT_FALSE(headless::bar_dimmed(Bar::stepper));
    EXPECT_EQ(sent().size(), before);
    EXPECT_EQ(all_data_needed, 1);
    EXPECT_TRUE(reconnect_offered(false));

    // the sampling timer is off: no tick raises the panel again
    ui::hide_panel(Panel::link_failed);
    EXPECT_FALSE(headless::tick(ctl::timer));
    headless::advance(30.0);
    EXPECT_FALSE(headless::panel_visible(Panel::link_failed));
    EXPECT_EQ(sent().size(), before);

    // still unknown once it is back, until the board is set up again
    plug_in();
    EXPECT_EQ(ui::get_text(ctl::run_state), "UNKNOWN");
    // the board that comes back first hears the stop of what ran there
    ASSERT_TRUE(headless::fire(ctl::reconnect_buttons[1]));
    const Lines all = sent();
    const Lines handshake = handshake_lines();
    Lines expected{"stop"};
    expected.insert(expected.end(), handshake.begin(), handshake.end());
    EXPECT_EQ(Lines(all.begin() + long(before), all.end()), expected);
    EXPECT_EQ(ui::get_text(ctl::run_state), "STOP");
    EXPECT_EQ(ui::get_text(ctl::stopped_move_note), "");
    EXPECT_FALSE(ui::dimmed(ctl::run));

    // a second loss with nothing running stops nothing on the way back
    pull_out();
    EXPECT_EQ(ui::get_text(ctl::run_state), "UNKNOWN");
    plug_in();
    const std::size_t again = sent().size();
    ASSERT_TRUE(headless::fire(ctl::reconnect_buttons[1]));
    const Lines later = sent();
    EXPECT_EQ(Lines(later.begin() + long(again), later.end()), handshake_lines());
}

TEST_F(UnplugTest, RunningIndexTableAndDcChannelsAreShownUnknownAndStoppedWhenBack)
{
    indexing_m();
    headless::control(ctl::step_inputs[0]).value = 200;
    ASSERT_TRUE(headless::fire(ctl::run_index));
    ASSERT_EQ(ui::get_text(ctl::run_state), "RUN");
    pull_out();
    EXPECT_EQ(ui::get_text(ctl::run_state), "UNKNOWN");
    EXPECT_TRUE(ui::dimmed(ctl::stop_index));
    // no board to drive: Run index waits for the link
    EXPECT_TRUE(ui::dimmed(ctl::run_index));
    // a bell that was on its way starts no further move
    std::size_t before = sent().size();
    headless::inject(headless::now() + 0.1, "\x07");
    headless::advance(1.0);
    EXPECT_EQ(sent().size(), before);

    // the table's move is ended as Disable ends it, before the reset
    plug_in();
    ASSERT_TRUE(headless::fire(ctl::reconnect_buttons[0]));
    EXPECT_EQ(sent().at(before), "off");
    EXPECT_EQ(sent().at(before + 1), "reset");

    dc_2();
    ASSERT_TRUE(headless::fire(ctl::run_dc1));
    ASSERT_EQ(dc_running1, 1);
    pull_out();
    EXPECT_EQ(dc_running1, 0);
    EXPECT_TRUE(ui::dimmed(ctl::run_dc1));
    EXPECT_TRUE(ui::dimmed(ctl::stop_dc1));
    EXPECT_FALSE(headless::bar_dimmed(Bar::dc));
    EXPECT_EQ(ui::get_text(ctl::dc_state_note), unknown_dc_note);

    plug_in();
    before = sent().size();
    ASSERT_TRUE(headless::fire(ctl::reconnect_buttons[2]));
    EXPECT_EQ(sent().at(before), "offa");
    EXPECT_EQ(sent().at(before + 1), "reset");
    EXPECT_EQ(ui::get_text(ctl::dc_state_note), "");
}

TEST_F(UnplugTest, UnplugInsideAnExchangeIsShownOnceItEnds)
{
    // Half way through the batch of a connection: the rest fails at once.
    headless::unplug(headless::now() + 0.7);
    ASSERT_TRUE(headless::fire(ctl::connect));
    expect_unplugged_display();
    EXPECT_EQ(serial::device(com_port), serial::Device::lost);
}

TEST_F(UnplugTest, BackOffersReconnectWhichRunsTheWholeHandshake)
{
    pull_out();
    // Connecting while it is out says there is no device, and changes nothing else.
    ASSERT_TRUE(headless::fire(ctl::connect));
    EXPECT_NE(ui::get_text(ctl::failure_reason).find("no such device"), std::string::npos);
    EXPECT_TRUE(reconnect_offered(false));

    const std::size_t before = sent().size();
    plug_in();
    EXPECT_EQ(serial::device(com_port), serial::Device::back);
    EXPECT_TRUE(reconnect_offered(true));
    EXPECT_EQ(ui::get_int(ctl::connected_led), 0);
    EXPECT_NE(ui::get_text(ctl::failure_reason).find("it is back"), std::string::npos);
    // offered, not done: nothing is sent until the user says so
    headless::advance(5.0);
    EXPECT_EQ(sent().size(), before);

    ASSERT_TRUE(headless::fire(ctl::reconnect_buttons[2]));
    const Lines all = sent();
    EXPECT_EQ(Lines(all.begin() + long(before), all.end()), handshake_lines());
    EXPECT_EQ(ui::get_int(ctl::connected_led), 1);
    EXPECT_EQ(serial::device(com_port), serial::Device::present);
    EXPECT_EQ(all_data_needed, 0);
    EXPECT_TRUE(ui::timer_enabled(ctl::timer));
    EXPECT_FALSE(headless::panel_visible(Panel::link_failed));
    EXPECT_TRUE(reconnect_offered(false));
}

TEST_F(UnplugTest, ReconnectAutomaticallyIsOffByDefaultRememberedAndReconnectsWithoutAsking)
{
    for (Bar bar : {Bar::main, Bar::stepper, Bar::dc})
        EXPECT_FALSE(headless::item_checked(item::reconnect_automatically(bar)));

    ASSERT_TRUE(headless::select(item::reconnect_automatically(Bar::stepper)));
    for (Bar bar : {Bar::main, Bar::stepper, Bar::dc})
        EXPECT_TRUE(headless::item_checked(item::reconnect_automatically(bar)));
    EXPECT_EQ(read_file("config/gyrovan/options.conf"), "reconnect_automatically=1\n");

    // the next start reads it back
    for (Bar bar : {Bar::main, Bar::stepper, Bar::dc})
        headless::set_item_checked(item::reconnect_automatically(bar), false);
    reconnect_automatically = 0;
    unplug_bind();
    EXPECT_TRUE(headless::item_checked(item::reconnect_automatically(Bar::dc)));
    EXPECT_EQ(reconnect_automatically, 1);

    pull_out();
    const std::size_t before = sent().size();
    plug_in();
    const Lines all = sent();
    EXPECT_EQ(Lines(all.begin() + long(before), all.end()), handshake_lines());
    EXPECT_EQ(ui::get_int(ctl::connected_led), 1);
    EXPECT_TRUE(reconnect_offered(false));

    // An automatic attempt that fails leaves Reconnect offered.
    pull_out();
    headless::fail_open(ports::OpenError::busy);
    plug_in();
    EXPECT_EQ(ui::get_int(ctl::connected_led), 0);
    EXPECT_NE(ui::get_text(ctl::failure_reason).find("busy"), std::string::npos);
    EXPECT_TRUE(reconnect_offered(true));
    headless::allow_open();
    ASSERT_TRUE(headless::fire(ctl::reconnect_buttons[1]));
    EXPECT_EQ(ui::get_int(ctl::connected_led), 1);

    ASSERT_TRUE(headless::select(item::reconnect_automatically(Bar::main)));
    EXPECT_EQ(reconnect_automatically, 0);
    EXPECT_EQ(read_file("config/gyrovan/options.conf"), "reconnect_automatically=0\n");
}

TEST_F(UnplugTest, ABellStormCannotCrowdOutTheUnplugNotice)
{
    indexing_m();
    headless::control(ctl::step_inputs[0]).value = 200;
    ASSERT_TRUE(headless::fire(ctl::run_index));
    // More bells than are kept pile up behind a long callback, then the adapter goes.
    dispatch::run([] {
        for (int i = 1; i <= 8; ++i)
            headless::inject(headless::now() + 0.01 * i, "\x07");
        headless::unplug(headless::now() + 0.1);
        clk::pause(0.2);
    });
    headless::advance(0.1);
    expect_unplugged_display();
    EXPECT_EQ(ui::get_text(ctl::run_state), "UNKNOWN");
}
} // namespace
