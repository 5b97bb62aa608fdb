// The command line's backend holds control values as the forms' widgets do:
// their start values, a spin box within its range, a choice with its base.
#include "platform/cli/cli_backend.h"
#include "platform/ui.h"
#include "ui/roles.h"

#include <gtest/gtest.h>

namespace {
class FormValues : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(cli_backend::load_forms(GYROVAN_BIN_DIR "/Gyrovan.uir", program_forms));
    }
};

TEST_F(FormValues, ControlsStartAsTheFormsHaveThem)
{
    EXPECT_EQ(ui::get_int(ctl::acceleration_rate), 100);
    EXPECT_EQ(ui::get_int(ctl::running_speed), 100);
    // the port selector's first item is COM1
    EXPECT_EQ(ui::get_int(ctl::com_settings), 1);
    EXPECT_EQ(ui::get_int(ctl::direction_selection), 1);
    EXPECT_EQ(ui::get_int(ctl::half_step_sel) + ui::get_int(ctl::full_step_sel), 1);
}

TEST_F(FormValues, ValuesAreHeldAsTheWidgetsHoldThem)
{
    struct Case {
        Ctrl control;
        int set;
        int held;
    };
    const Case cases[] = {
        {ctl::running_speed, 20000, 10000},
        {ctl::running_speed, 0, 1},
        {ctl::deceleration_rate, 0, 1},
        {ctl::deceleration_rate, 99999, 99999},
        {ctl::step_inputs[0], 70000, 65535},
        {ctl::step_inputs[0], -5, 0},
        {ctl::index_loop, 7, 1},
        {ctl::half_step_sel, -1, 1},
        {ctl::com_settings, 9, 9}, // a port with no item is kept, as the window keeps it
    };
    for (const Case &c : cases) {
        ui::set_int(c.control, c.set);
        EXPECT_EQ(ui::get_int(c.control), c.held) << c.control.name << " set to " << c.set;
    }
    ui::set_int(ctl::running_speed, 9000);
    ui::set_maximum(ctl::running_speed, 5000);
    EXPECT_EQ(ui::get_int(ctl::running_speed), 5000);
    ui::set_maximum(ctl::running_speed, 10000);
}
} // namespace
