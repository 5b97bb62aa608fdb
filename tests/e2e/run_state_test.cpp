// A running motor against the actions that would take its panel or the board
// away, in the real program on the simulated board: what runs is stopped
// first, and nothing reaches the board after the exit's "off".
#include "e2e.h"

#include "platform/qt/qt_app.h"
#include "platform/ui.h"

#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

namespace {
using e2e::lines_of;
using e2e::without_samples;
using Lines = std::vector<std::string>;

class RunState : public e2e::ProgramRun {};

bool stepper_running(const std::string &state)
{
    return e2e::state_of(state)["stepper.running"] == "1";
}

// The exit switches a running channel off before its own "off".
TEST_F(RunState, TheExitWithChannelAOnSwitchesItOff)
{
    e2e::write_file(program_file("Gyrovan.ini"), e2e::settings_text(e2e::stored_setup));
    ASSERT_TRUE(board_.start({"--baud", "0"}));
    const std::string state = board_.state();

    e2e::Script s;
    s.connect_stepper()
        .choose(item::dc_menu)
        .wait_for("DC panel shown", [] { return ui::panel_visible(Panel::dc); })
        .click(ctl::run_dc1)
        .wait_for("channel A on", [state] { return e2e::state_of(state)["a.on"] == "1"; })
        // File > Exit stays usable on the bar the run dims
        .choose(item::exit_program(Bar::dc));
    EXPECT_EQ(run(s), 0);

    const Lines log = without_samples(lines_of(board_.log()));
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(Lines(log.end() - 3, log.end()), (Lines{"ona", "offa", "off"}));
    EXPECT_EQ(without_samples(lines_of(program_file("commands.log"))), log);
    EXPECT_EQ(e2e::state_of(state)["a.on"], "0");
}

// What ends a speed run in the middle: the motor is stopped, and the exit's
// one "off" is the last line the board hears.
struct RunEnding {
    const char *name;
    // what the user does once the motor turns
    std::function<void(e2e::Script &, const std::string &state)> act;
    // the board's log from the run's "go" on; empty: only its end is checked
    Lines from_go;
};

void PrintTo(const RunEnding &c, std::ostream *os) { *os << c.name; }

const RunEnding run_endings[] = {
    // A fresh install has no "stepper.s19": the download stops before the
    // board hears a word, and the stepper, stopped first, does not turn on
    // unseen.
    {"a_firmware_upgrade_stops_the_motor_first",
     [](e2e::Script &s, const std::string &state) {
         s.click(ctl::fw_upgrade)
             .answer("Warning", "File program.s19 may be missing or corrupted")
             .wait_for("the motor stopped", [state] { return !stepper_running(state); })
             .step("look at the panels", {},
                   [] {
                       EXPECT_FALSE(ui::panel_visible(Panel::stepper));
                       EXPECT_EQ(ui::get_text(ctl::run_state), "STOP");
                       for (Bar b : {Bar::main, Bar::stepper, Bar::dc})
                           EXPECT_FALSE(ui::bar_dimmed(b));
                   })
             // still connected: the motor type brings the panel back, ready to run
             .choose(item::stepper_menu)
             .wait_for("stepper panel back", [] { return ui::panel_visible(Panel::stepper); })
             .step("look at the stepper panel", {},
                   [] { EXPECT_TRUE(qt_app::widget(ctl::run)->isEnabled()); })
             .exit_program();
     },
     {"go", "stop", "off"}},
    // A desktop's "close all windows": the stepper window's request comes
    // while the exit's "off" waits for its answer, and is dropped with the
    // rest.
    {"windows_closed_together_end_with_one_off",
     [](e2e::Script &s, const std::string &) {
         s.step("close both windows", {}, [] {
             QTimer::singleShot(
                 20, [] { qt_app::panel_widget(Panel::stepper)->windowHandle()->close(); });
             qt_app::panel_widget(Panel::main)->windowHandle()->close();
         });
     },
     {}},
};

struct RunEndingTest : RunState, ::testing::WithParamInterface<RunEnding> {};

TEST_P(RunEndingTest, StopsTheMotorAndTheExitsOffIsTheLastLine)
{
    e2e::write_file(program_file("Gyrovan.ini"), e2e::settings_text(e2e::stored_setup));
    ASSERT_TRUE(board_.start({"--baud", "0"}));
    const std::string state = board_.state();

    e2e::Script s;
    s.connect_stepper().click(ctl::run).wait_for("the motor turns",
                                                 [state] { return stepper_running(state); });
    GetParam().act(s, state);
    EXPECT_EQ(run(s), 0);

    const Lines log = without_samples(lines_of(board_.log()));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "off");
    EXPECT_EQ(std::count(log.begin(), log.end(), "off"), 1);
    if (!GetParam().from_go.empty()) {
        const auto go = std::find(log.begin(), log.end(), "go");
        ASSERT_NE(go, log.end());
        EXPECT_EQ(Lines(go, log.end()), GetParam().from_go);
    }
    EXPECT_EQ(without_samples(lines_of(program_file("commands.log"))), log);
    EXPECT_FALSE(stepper_running(state));
}

INSTANTIATE_TEST_SUITE_P(Endings, RunEndingTest, ::testing::ValuesIn(run_endings),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
