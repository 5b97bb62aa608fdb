// The DC channels through the program's own DC panel on the simulated board.
#include "e2e.h"

#include "platform/qt/qt_app.h"
#include "platform/ui.h"

#include <QMenuBar>
#include <QWidget>

#include <gtest/gtest.h>

namespace {
using e2e::lines_of;
using e2e::without_samples;
using Lines = std::vector<std::string>;

class DcMotors : public e2e::ProgramRun {};

TEST_F(DcMotors, BothChannelsRunWithTheirSettingsAndClosingThePanelStopsThem)
{
    // both channels stored as running forward
    auto setup = e2e::stored_setup;
    setup[44] = 1;
    setup[45] = 1;
    e2e::write_file(program_file("Gyrovan.ini"), e2e::settings_text(setup));
    ASSERT_TRUE(board_.start({"--baud", "0"}));
    const std::string state = board_.state();

    e2e::Script s;
    s.click(ctl::dc_button)
        .click(ctl::connect)
        // a board that answers runs the stepper firmware: connecting shows the stepper
        .wait_for("connected, stepper panel shown",
                  [] {
                      return ui::get_int(ctl::connected_led) == 1 &&
                             ui::panel_visible(Panel::stepper);
                  })
        .choose(item::dc_menu)
        .wait_for("DC panel shown",
                  [] { return ui::panel_visible(Panel::dc) && !ui::panel_visible(Panel::stepper); })
        // a stopped channel's direction goes out with its next voltage
        .select(ctl::dir_dc1, 0)
        .type(ctl::voltage1, 40)
        .type(ctl::voltage2, 75)
        .click(ctl::dc_current_buttons[0][2])
        .click(ctl::dc_current_buttons[1][1])
        .click(ctl::run_dc1)
        .click(ctl::run_dc2)
        // a running channel's direction goes out at once
        .select(ctl::dir_dc2, 0)
        .wait_for("both channels on at the board",
                  [state] {
                      auto st = e2e::state_of(state);
                      return st["a.on"] == "1" && st["b.on"] == "1" && st["b.dir"] == "0";
                  })
        .step("look at the running panel", {},
              [] {
                  EXPECT_FALSE(qt_app::widget(ctl::run_dc1)->isEnabled());
                  EXPECT_TRUE(qt_app::widget(ctl::stop_dc1)->isEnabled());
                  EXPECT_FALSE(qt_app::widget(ctl::run_dc2)->isEnabled());
                  EXPECT_TRUE(qt_app::widget(ctl::stop_dc2)->isEnabled());
                  for (Bar b : {Bar::main, Bar::stepper, Bar::dc})
                      EXPECT_TRUE(ui::bar_dimmed(b));
              })
        .click(ctl::exit_dc_driving)
        .wait_for("DC panel closed", [] { return !ui::panel_visible(Panel::dc); })
        .step("look at the main panel", {},
              [] {
                  // no motor panel is up: the motor type may be chosen again
                  EXPECT_TRUE(qt_app::widget(ctl::stepper_button)->isEnabled());
                  EXPECT_TRUE(qt_app::widget(ctl::dc_button)->isEnabled());
                  EXPECT_FALSE(ui::bar_dimmed(Bar::main));
              })
        .exit_program();
    EXPECT_EQ(run(s), 0);

    Lines expected = {"reset", "rv", "vel"};
    expected.insert(expected.end(), e2e::stored_batch.begin(), e2e::stored_batch.end());
    const Lines dc = {
        "dira 0",  "dca 40",  "dirb 1",  "dcb 75",  "ilima 3", "ilimb 2", // set up
        "dira 0",  "dca 40",  "ilima 3", "ilimb 2", "ona",                // run A
        "ilima 3", "ilimb 2", "dirb 1",  "dcb 75",  "onb",                // run B
        "dirb 0",  "dcb 75",                                              // B reversed
        "offa",    "offb",                                                // panel closed
        "off",                                                            // exit
    };
    expected.insert(expected.end(), dc.begin(), dc.end());
    EXPECT_EQ(without_samples(lines_of(board_.log())), expected);
    EXPECT_EQ(without_samples(lines_of(program_file("commands.log"))), expected);

    auto st = e2e::state_of(state);
    EXPECT_EQ(st["a.on"], "0");
    EXPECT_EQ(st["b.on"], "0");
    EXPECT_EQ(st["a.dir"], "0");
    EXPECT_EQ(st["a.voltage"], "40");
    EXPECT_EQ(st["a.limit"], "3");
    EXPECT_EQ(st["b.dir"], "0");
    EXPECT_EQ(st["b.voltage"], "75");
    EXPECT_EQ(st["b.limit"], "2");
    EXPECT_EQ(st["lines.unknown"], "0");

    // the channels' settings are kept for the next run
    const auto saved = e2e::settings_values(program_file("Gyrovan.ini"));
    ASSERT_EQ(saved.size(), 100u);
    EXPECT_EQ(saved[44], 0);  // channel A direction
    EXPECT_EQ(saved[45], 0);  // channel B direction
    EXPECT_EQ(saved[48], 3);  // channel A current limit
    EXPECT_EQ(saved[49], 2);  // channel B current limit
    EXPECT_EQ(saved[50], 40); // channel A voltage
    EXPECT_EQ(saved[51], 75); // channel B voltage
}

} // namespace
