// The stepper through the program's own panels on the simulated board:
// connecting with a stored set-up, and a looped move table run on the board's bells.
#include "e2e.h"

#include "platform/qt/qt_app.h"
#include "platform/ui.h"

#include <QCheckBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {
using e2e::lines_of;
using e2e::moves_in;
using e2e::without_samples;
using Lines = std::vector<std::string>;

class Stepper : public e2e::ProgramRun {};

TEST_F(Stepper, ConnectingSendsTheStoredSetUpAndTheExitSwitchesTheMotorOff)
{
    e2e::write_file(program_file("Gyrovan.ini"), e2e::settings_text(e2e::stored_setup));
    ASSERT_TRUE(board_.start({"--baud", "0"}));

    e2e::Script s;
    s.connect_stepper()
        .step("look at the panels", {},
              [] {
                  EXPECT_EQ(ui::get_text(ctl::revision_display), " 2P1 ");
                  for (const Ctrl &status : ctl::status_texts)
                      EXPECT_EQ(ui::get_text(status), "KR4 Connected") << status.name;
                  EXPECT_FALSE(qt_app::widget(ctl::stepper_button)->isEnabled());
                  EXPECT_FALSE(qt_app::widget(ctl::dc_button)->isEnabled());
                  EXPECT_FALSE(ui::panel_visible(Panel::link_failed));
                  EXPECT_EQ(ui::get_text(ctl::mode_title), "Speed Control Mode");
              })
        .exit_program();
    EXPECT_EQ(run(s), 0);

    Lines expected = {"reset", "rv", "vel"};
    expected.insert(expected.end(), e2e::stored_batch.begin(), e2e::stored_batch.end());
    expected.push_back("off");
    EXPECT_EQ(without_samples(lines_of(board_.log())), expected);
    EXPECT_EQ(without_samples(lines_of(program_file("commands.log"))), expected);

    // the board took every value and was switched off last
    auto state = e2e::state_of(board_.state());
    EXPECT_EQ(state["stepper.accel"], "1500");
    EXPECT_EQ(state["stepper.speed"], "800");
    EXPECT_EQ(state["stepper.decel"], "900");
    EXPECT_EQ(state["stepper.direction"], "0");
    EXPECT_EQ(state["stepper.step_mode"], "half");
    EXPECT_EQ(state["stepper.atork"], "1");
    EXPECT_EQ(state["stepper.rtork"], "2");
    EXPECT_EQ(state["stepper.dtork"], "3");
    EXPECT_EQ(state["stepper.htork"], "1");
    EXPECT_EQ(state["stepper.mode"], "vel");
    EXPECT_EQ(state["stepper.enabled"], "0");
    EXPECT_EQ(state["lines.unknown"], "0");

    // what was loaded at start is saved at exit
    const auto saved = e2e::settings_values(program_file("Gyrovan.ini"));
    ASSERT_EQ(saved.size(), 100u);
    EXPECT_EQ(saved[0], 1500);
    EXPECT_EQ(saved[1], 800);
}

TEST_F(Stepper, ABoardThatNeverAnswersShowsTheLinkFailureWithoutAPopup)
{
    ASSERT_TRUE(board_.start({"--baud", "0", "--silent"}));

    e2e::Script s;
    s.click(ctl::stepper_button)
        .click(ctl::connect)
        .wait_for("link failure shown", [] { return ui::panel_visible(Panel::link_failed); })
        .step("look at the panels", {},
              [] {
                  EXPECT_EQ(ui::get_int(ctl::connected_led), 0);
                  for (const Ctrl &status : ctl::status_texts)
                      EXPECT_EQ(ui::get_text(status), "KR4 Not Connected") << status.name;
                  // the set-up never ran
                  EXPECT_FALSE(ui::panel_visible(Panel::stepper));
                  EXPECT_TRUE(qt_app::widget(ctl::stepper_button)->isEnabled());
              })
        .click(ctl::close_com_failed)
        .wait_for("link failure closed", [] { return !ui::panel_visible(Panel::link_failed); })
        .exit_program();
    EXPECT_EQ(run(s), 0);

    // the handshake stopped after "rv"; not connected, the exit sends nothing
    EXPECT_EQ(lines_of(board_.log()), (Lines{"reset", "rv"}));
    EXPECT_EQ(lines_of(program_file("commands.log")), (Lines{"reset", "rv"}));
}

// The wait and move lines of a looped table of rows (200, 50), (400, 50),
// (300, 80), from its start on: a wait line only where the wait changes, and
// at the start of the run.
Lines looped_table_lines(std::size_t count)
{
    // the wrap from 80 back to 50 sends the wait again, as the start does
    const Lines cycle = {"w 50", "m 200", "m 400", "w 80", "m 300"};
    Lines lines;
    while (lines.size() < count)
        lines.insert(lines.end(), cycle.begin(), cycle.end());
    lines.resize(count);
    return lines;
}

TEST_F(Stepper, ALoopedTableRunsOnTheBellsUntilStopped)
{
    e2e::write_file(program_file("Gyrovan.ini"), e2e::settings_text(e2e::stored_setup));
    // A row's exchange takes 0.1 to 0.2 s; bells 0.5 s after each move line
    // leave the user a moment between steps to press Stop.
    ASSERT_TRUE(board_.start({"--baud", "9600", "--bell-delay", "500"}));
    const std::string log = board_.log();

    e2e::Script s;
    s.connect_stepper()
        .click(ctl::speed_side_button)
        .wait_for("indexing mode shown",
                  [] {
                      return ui::get_text(ctl::mode_title) == "Indexing Mode" &&
                             qt_app::widget(ctl::step_inputs[0])->isVisible();
                  })
        .type(ctl::step_inputs[0], 200)
        .type(ctl::wait_inputs[0], 50)
        .type(ctl::step_inputs[1], 400)
        .type(ctl::wait_inputs[1], 50)
        .type(ctl::step_inputs[2], 300)
        .type(ctl::wait_inputs[2], 80)
        .click(ctl::index_loop)
        .wait_for("loop checked", [] { return ui::get_int(ctl::index_loop) == 1; })
        .click(ctl::run_index)
        .wait_for("three cycles of the table", [log] { return moves_in(lines_of(log)) >= 9; })
        .click(ctl::stop_index)
        .wait_for("the table stopped", [] { return ui::get_text(ctl::run_state) == "STOP"; })
        // Run index comes back with the bell of the move the stop cut short
        .wait_for("Run index usable again",
                  [] { return qt_app::widget(ctl::run_index)->isEnabled(); })
        .step("look at the stopped panel", {},
              [] {
                  EXPECT_TRUE(qt_app::widget(ctl::run_index)->isEnabled());
                  EXPECT_FALSE(qt_app::widget(ctl::stop_index)->isEnabled());
                  EXPECT_TRUE(qt_app::widget(ctl::step_inputs[0])->isEnabled());
                  // looped: the last wait matters, so it is open
                  EXPECT_TRUE(qt_app::widget(ctl::wait_inputs[11])->isEnabled());
              })
        .exit_program();
    EXPECT_EQ(run(s), 0);

    const Lines lines = without_samples(lines_of(log));
    Lines head = {"reset", "rv", "vel"};
    head.insert(head.end(), e2e::stored_batch.begin(), e2e::stored_batch.end());
    head.push_back("pos");
    ASSERT_GT(lines.size(), head.size() + 1);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + std::ptrdiff_t(head.size())), head);
    // then only the table's lines, up to the stop, which sends nothing; the
    // exit switches the motor off
    const Lines table(lines.begin() + std::ptrdiff_t(head.size()), lines.end() - 1);
    EXPECT_EQ(table, looped_table_lines(table.size()));
    EXPECT_GE(moves_in(table), 9u);
    EXPECT_TRUE(table.back().starts_with("m ")) << table.back();
    EXPECT_EQ(lines.back(), "off");
    EXPECT_EQ(without_samples(lines_of(program_file("commands.log"))), lines);
}

} // namespace
