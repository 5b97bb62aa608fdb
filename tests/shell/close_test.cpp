// Every way of closing a motor panel (its close button, the window's close
// request, File > Close panel) runs the same routine: the motor stops, and the
// menus and motor type buttons come back.
#include "tests/support/fixture.h"

#include "dc/dc.h"
#include "link/link.h"
#include "platform/dispatch.h"
#include "shell/shell.h"
#include "stepper/stepper.h"

#include <functional>
#include <string>
#include <vector>

namespace {
using Lines = std::vector<std::string>;

// The name also becomes part of the test's name, so it may hold only letters, digits and
// underscores. The function returns whether the headless call went through, which the tests assert
// before they look at the effects.
struct Way {
    const char *name;
    std::function<bool(Panel)> close;
};

// Found by GoogleTest through the type's namespace; without it a failing case would print the raw
// bytes of the struct.
void PrintTo(const Way &c, std::ostream *os) { *os << c.name; }

// Each way takes the panel as its argument and treats anything but the stepper as the DC panel, so
// one table serves both kinds of motor.
const Way ways[] = {
    {"close_button",
     [](Panel p) {
         return headless::fire(p == Panel::stepper ? ctl::exit_running : ctl::exit_dc_driving);
     }},
    {"window_close_request", [](Panel p) { return headless::close_request(p); }},
    {"close_panel_item",
     [](Panel p) {
         return headless::select(item::exit_panel(p == Panel::stepper ? Bar::stepper : Bar::dc));
     }},
};

struct CloseTest : GyrovanTest, ::testing::WithParamInterface<Way> {
    void SetUp() override
    {
        GyrovanTest::SetUp();
        connect_board();
        type_stepper_parameters();
    }
    // The lines sent from position first onwards. The tests take the count just before closing,
    // which leaves out the traffic of connecting and starting.
    Lines since(std::size_t first)
    {
        Lines all = sent();
        return Lines(all.begin() + static_cast<std::ptrdiff_t>(first), all.end());
    }
    // Starting a motor dims menu bars, so closing has to bring back all three bars and both motor
    // type buttons, whichever panel was open.
    void expect_unlocked()
    {
        for (Bar b : {Bar::main, Bar::stepper, Bar::dc})
            EXPECT_FALSE(headless::bar_dimmed(b)) << static_cast<int>(b);
        EXPECT_FALSE(ui::dimmed(ctl::stepper_button));
        EXPECT_FALSE(ui::dimmed(ctl::dc_button));
    }
};

TEST_P(CloseTest, ARunningStepperStopsAndThePanelCloses)
{
    ui::display_panel(Panel::stepper);
    ASSERT_TRUE(headless::fire(ctl::run));
    ASSERT_TRUE(headless::bar_dimmed(Bar::main));
    const std::size_t first = sent().size();

    ASSERT_TRUE(GetParam().close(Panel::stepper));
    // what the close button sends in speed control mode: the motor off
    EXPECT_EQ(since(first), Lines{"off"});
    EXPECT_EQ(ui::get_text(ctl::run_state), "STOP");
    EXPECT_FALSE(headless::panel_visible(Panel::stepper));
    expect_unlocked();
}

TEST_P(CloseTest, ARunningTableStopsAndThePanelCloses)
{
    ui::display_panel(Panel::stepper);
    // Gives the table its first step before the index run is started.
    headless::control(ctl::step_inputs[0]).value = 200;
    ASSERT_TRUE(headless::fire(ctl::indexing_side_button));
    ASSERT_TRUE(headless::fire(ctl::run_index));
    // Makes sure that the table really runs, so the STOP below is a change and not the state it
    // started in.
    ASSERT_EQ(ui::get_text(ctl::run_state), "RUN");
    const std::size_t first = sent().size();

    ASSERT_TRUE(GetParam().close(Panel::stepper));
    EXPECT_EQ(since(first), Lines{"off"});
    EXPECT_EQ(ui::get_text(ctl::run_state), "STOP");
    EXPECT_FALSE(headless::panel_visible(Panel::stepper));
    expect_unlocked();
}

TEST_P(CloseTest, RunningDcChannelsGoOffAndThePanelCloses)
{
    dc_2();
    ui::display_panel(Panel::dc);
    ASSERT_TRUE(headless::fire(ctl::run_dc1));
    ASSERT_TRUE(headless::fire(ctl::run_dc2));
    ASSERT_TRUE(headless::bar_dimmed(Bar::dc));
    const std::size_t first = sent().size();

    ASSERT_TRUE(GetParam().close(Panel::dc));
    // Both channels go off, a before b, and nothing else is sent. The extra parentheses keep the
    // macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(since(first), (Lines{"offa", "offb"}));
    EXPECT_EQ(dc_running1, 0);
    EXPECT_EQ(dc_running2, 0);
    EXPECT_FALSE(headless::panel_visible(Panel::dc));
    expect_unlocked();
}

INSTANTIATE_TEST_SUITE_P(EveryWay, CloseTest, ::testing::ValuesIn(ways),
                         [](const auto &info) { return std::string(info.param.name); });

// The other panels close as their own close control does; the download
// panel's close request is its Abort button.
TEST_F(GyrovanTest, OtherPanelsCloseAsTheirCloseControl)
{
    for (Panel p :
         {Panel::about, Panel::link_failed, Panel::direct_command, Panel::documentation}) {
        ui::display_panel(p);
        ASSERT_TRUE(headless::close_request(p));
        EXPECT_FALSE(headless::panel_visible(p)) << static_cast<int>(p);
    }
    // Only the binding of the Abort button is checked here; the download panel is neither opened
    // nor closed.
    EXPECT_TRUE(headless::is_bound(ctl::abort_download));
}

// A close request that comes while a callback runs is held and runs after it.
TEST_F(GyrovanTest, ACloseRequestDuringAnExchangeIsHeld)
{
    connect_board();
    ui::display_panel(Panel::stepper);
    ASSERT_TRUE(headless::fire(ctl::run));
    bool during = true;
    ui::hide_panel(Panel::link_failed);
    // The request is made from inside a running callback. The panel must still be visible on the
    // next line, and by the time run returns the held request has closed it and turned the motor
    // off.
    dispatch::run([&] {
        headless::close_request(Panel::stepper);
        during = headless::panel_visible(Panel::stepper);
    });
    EXPECT_TRUE(during);
    EXPECT_FALSE(headless::panel_visible(Panel::stepper));
    EXPECT_EQ(sent().back(), "off");
}
} // namespace
