// Connection > Disconnect: the motors stop as at exit, sampling stops, the
// port is let go, and connecting again starts from the reset.
#include "tests/support/fixture.h"

#include "connection/connection.h"
#include "dc/dc.h"
#include "link/link.h"
#include "platform/serial.h"
#include "stepper/stepper.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {
using Lines = std::vector<std::string>;

struct Running {
    const char *name;
    int motor; // 0 stepper, 2 DC motors
    std::function<void()> start;
    Lines off; // what the disconnect sends
};

void PrintTo(const Running &c, std::ostream *os) { *os << c.name; }

const Running runs[] = {
    {"speed_control", 0, [] { ASSERT_TRUE(headless::fire(ctl::run)); }, {"off"}},
    {"looped_table",
     0,
     [] {
         headless::control(ctl::step_inputs[0]).value = 200;
         headless::control(ctl::index_loop).value = 1;
         ASSERT_TRUE(headless::fire(ctl::indexing_side_button));
         ASSERT_TRUE(headless::fire(ctl::run_index));
     },
     {"off"}},
    {"dc_channel_b", 2, [] { ASSERT_TRUE(headless::fire(ctl::run_dc2)); }, {"offb", "off"}},
    {"dc_both_channels",
     2,
     [] {
         ASSERT_TRUE(headless::fire(ctl::run_dc1));
         ASSERT_TRUE(headless::fire(ctl::run_dc2));
     },
     {"offa", "offb", "off"}},
};

struct DisconnectTest : GyrovanTest, ::testing::WithParamInterface<Running> {
    void SetUp() override
    {
        GyrovanTest::SetUp();
        ui::set_int(ctl::com_settings, 1);
        type_stepper_parameters();
        if (GetParam().motor == 2) {
            ASSERT_TRUE(headless::fire(ctl::dc_button));
        }
        ASSERT_TRUE(headless::fire(ctl::connect));
        ASSERT_EQ(ui::get_int(ctl::connected_led), 1);
        // the first move's bell is still on its way when the port is let go
        headless::board().bell_delay = 2.0;
    }
    Lines since(std::size_t first)
    {
        Lines all = sent();
        return Lines(all.begin() + static_cast<std::ptrdiff_t>(first), all.end());
    }
};

TEST_P(DisconnectTest, WhileRunningStopsTheMotorsAndLetsGoOfThePort)
{
    GetParam().start();
    ASSERT_TRUE(headless::bar_dimmed(Bar::main));
    const std::size_t first = sent().size();

    // the menus are locked by the run, Disconnect is not
    for (Bar bar : {Bar::main, Bar::stepper, Bar::dc})
        EXPECT_FALSE(ui::dimmed(item::disconnect(bar)));
    ASSERT_TRUE(headless::select(item::disconnect(Bar::main)));
    EXPECT_EQ(since(first), GetParam().off);

    EXPECT_FALSE(serial::is_open(1));
    EXPECT_FALSE(headless::control(ctl::timer).timer_enabled);
    EXPECT_EQ(ui::get_int(ctl::connected_led), 0);
    for (const auto &status : ctl::status_texts)
        EXPECT_EQ(ui::get_text(status), "KR4 Not Connected");
    EXPECT_FALSE(headless::panel_visible(Panel::link_failed)) << "the user's choice, no failure";
    if (GetParam().motor == 0) {
        EXPECT_EQ(ui::get_text(ctl::run_state), "STOP");
    }
    EXPECT_EQ(dc_running1, 0);
    EXPECT_EQ(dc_running2, 0);
    for (Bar bar : {Bar::main, Bar::stepper, Bar::dc}) {
        EXPECT_FALSE(headless::bar_dimmed(bar));
        EXPECT_TRUE(ui::dimmed(item::disconnect(bar))) << "nothing left to disconnect";
    }
    EXPECT_FALSE(ui::dimmed(ctl::stepper_button));
    EXPECT_FALSE(ui::dimmed(ctl::dc_button));

    // a bell still on its way, and the timer's next tick, reach nobody
    headless::advance(6.0);
    EXPECT_EQ(since(first), GetParam().off);

    // connecting again is the whole handshake and set-up
    ASSERT_TRUE(headless::fire(ctl::connect));
    const Lines again = since(first + GetParam().off.size());
    ASSERT_GE(again.size(), 2u);
    EXPECT_EQ(again[0], "reset");
    EXPECT_EQ(again[1], "rv");
    if (GetParam().motor == 0) {
        EXPECT_NE(std::find(again.begin(), again.end(), "accel 250"), again.end());
    }
    EXPECT_TRUE(serial::is_open(1));
    EXPECT_TRUE(headless::control(ctl::timer).timer_enabled);
    EXPECT_EQ(ui::get_text(ctl::status_texts[0]), "KR4 Connected");
    EXPECT_FALSE(ui::dimmed(item::disconnect(Bar::main)));
}

INSTANTIATE_TEST_SUITE_P(Runs, DisconnectTest, ::testing::ValuesIn(runs),
                         [](const auto &info) { return std::string(info.param.name); });

struct DisconnectItem : GyrovanTest {};

TEST_F(DisconnectItem, IsOfferedOnlyWhileThePortIsHeld)
{
    for (Bar bar : {Bar::main, Bar::stepper, Bar::dc})
        EXPECT_TRUE(ui::dimmed(item::disconnect(bar)));
    EXPECT_FALSE(headless::select(item::disconnect(Bar::main)));
    EXPECT_TRUE(sent().empty());

    // a board that does not answer still holds the port: it may be let go
    headless::board().silent = true;
    ui::set_int(ctl::com_settings, 1);
    ASSERT_TRUE(headless::fire(ctl::connect));
    EXPECT_TRUE(serial::is_open(1));
    EXPECT_FALSE(ui::dimmed(item::disconnect(Bar::main)));
    ASSERT_TRUE(headless::select(item::disconnect(Bar::main)));
    EXPECT_FALSE(serial::is_open(1));
    EXPECT_FALSE(headless::panel_visible(Panel::link_failed));
    EXPECT_TRUE(ui::dimmed(item::disconnect(Bar::main)));
}
} // namespace
