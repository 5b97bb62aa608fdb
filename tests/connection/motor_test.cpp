// Motor type selection: buttons, check mark, connect button and the panel swap.
#include "tests/support/fixture.h"

#include "connection/connection.h"
#include "dc/dc.h"
#include "shared/shared.h"
#include "stepper/stepper.h"

#include <string>

namespace {
struct MotorTest : GyrovanTest {};

TEST_F(MotorTest, DcRightAfterStartShowsNoPanel)
{
    // the connect button starts dimmed in the panel description
    ui::set_dimmed(ctl::connect, true);
    headless::set_item_checked(item::stepper_menu, true);

    ASSERT_TRUE(headless::fire(ctl::dc_button));

    EXPECT_FALSE(ui::dimmed(ctl::connect));
    // the line that said why Connect was dimmed goes, and its tooltip says what it does
    EXPECT_FALSE(ui::visible(ctl::connect_note));
    EXPECT_EQ(headless::control(ctl::connect).tooltip,
              "Reset the board, read its firmware revision and set it up");
    EXPECT_EQ(motor, 2);
    EXPECT_EQ(ui::get_int(ctl::dc_button), 1);
    EXPECT_EQ(ui::get_int(ctl::stepper_button), 0);
    EXPECT_FALSE(headless::item_checked(item::stepper_menu));
    EXPECT_FALSE(headless::panel_visible(Panel::stepper));
    EXPECT_FALSE(headless::panel_visible(Panel::dc));
    EXPECT_TRUE(headless::wire().empty());
}

// How the choice is made, and which motor it picks.
struct Choice {
    const char *name;
    bool (*make)();
    int motor;
};

bool stepper_button() { return headless::fire(ctl::stepper_button); }
bool stepper_item() { return headless::select(item::stepper_menu); }
bool dc_button() { return headless::fire(ctl::dc_button); }
bool dc_item() { return headless::select(item::dc_menu); }

const Choice choices[] = {
    {"stepper button", stepper_button, 0},
    {"stepper item", stepper_item, 0},
    {"DC button", dc_button, 2},
    {"DC item", dc_item, 2},
};

// Panel shown before the choice: none (as after start-up), the stepper's or the DC's.
// Expected: no panel stays no panel; otherwise exactly the chosen type's panel.
TEST_F(MotorTest, ChoiceSwapsVisibleMotorPanel)
{
    const Panel none = Panel::count;
    for (const Choice &choice : choices) {
        for (Panel before : {none, Panel::stepper, Panel::dc}) {
            SCOPED_TRACE(std::string(choice.name) + " with panel " +
                         std::to_string(static_cast<int>(before)) + " shown");
            ui::hide_panel(Panel::stepper);
            ui::hide_panel(Panel::dc);
            if (before != none)
                ui::display_panel(before);
            motor = choice.motor == 0 ? 2 : 0;

            ASSERT_TRUE(choice.make());

            EXPECT_EQ(motor, choice.motor);
            bool stepper = choice.motor == 0;
            EXPECT_EQ(ui::get_int(ctl::stepper_button), stepper ? 1 : 0);
            EXPECT_EQ(ui::get_int(ctl::dc_button), stepper ? 0 : 1);
            EXPECT_EQ(headless::item_checked(item::stepper_menu), stepper);
            bool any = before != none;
            EXPECT_EQ(headless::panel_visible(Panel::stepper), any && stepper);
            EXPECT_EQ(headless::panel_visible(Panel::dc), any && !stepper);
        }
    }
    EXPECT_TRUE(headless::wire().empty());
}

TEST_F(MotorTest, DcChoiceReadsDcPanelStepperChoiceReadsNothing)
{
    ui::set_int(ctl::dir_dc1, 1);
    ui::set_int(ctl::dir_dc2, 0);
    ui::set_int(ctl::voltage1, 17);
    ui::set_int(ctl::voltage2, 23);
    ui::set_int(ctl::running_speed, 999);
    ui::set_int(ctl::acceleration_rate, 55);

    headless::select(item::dc_menu);
    EXPECT_EQ(dir1, 1);
    EXPECT_EQ(dir2, 0);
    EXPECT_EQ(voltage_dc1, 17);
    EXPECT_EQ(voltage_dc2, 23);

    headless::select(item::stepper_menu);
    EXPECT_EQ(speed, 0);
    EXPECT_EQ(accel_rate, 0);
    EXPECT_TRUE(headless::wire().empty());
}

TEST_F(MotorTest, ButtonsActOnCommitOnly)
{
    ui::set_dimmed(ctl::connect, true);
    headless::fire(ctl::dc_button, Event::other);
    headless::fire(ctl::stepper_button, Event::other);
    EXPECT_TRUE(ui::dimmed(ctl::connect));
    EXPECT_EQ(motor, 0);
    EXPECT_EQ(ui::get_int(ctl::dc_button), 0);
    EXPECT_EQ(ui::get_int(ctl::stepper_button), 0);
}
} // namespace
