// Stopping a running move table by keyboard and by an accessibility action,
// while the board's bells keep the program busy nearly all the time.
#include "e2e.h"

#include "link/link.h"
#include "platform/qt/qt_app.h"
#include "platform/ui.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>

namespace {
using e2e::lines_of;
using e2e::moves_in;
using Lines = std::vector<std::string>;

QWindow *stepper_window() { return qt_app::panel_widget(Panel::stepper)->windowHandle(); }

class StopKeys : public e2e::ProgramRun {};

// Whether the stepper panel has the keyboard; if not, the user clicks into it.
// (A line that fails on a slow machine raises the link failure panel, which
// takes the keyboard.)
bool stepper_has_keyboard()
{
    if (QGuiApplication::focusWindow() == stepper_window())
        return true;
    qt_app::panel_widget(Panel::stepper)->activateWindow();
    return false;
}

// Each way is tried three times. The press comes whenever the script's timer
// does, which is nearly always inside an exchange; a press the program dropped
// leaves the table running, and the wait for "STOP" fails.
TEST_F(StopKeys, ShortcutSpaceAndAccessibilityPressStopALoopedTableEveryTime)
{
    e2e::write_file(program_file("Gyrovan.ini"), e2e::settings_text(e2e::stored_setup));
    // The bell comes 20 ms after each move line, well inside that line's own
    // acknowledge wait: the next row goes out at once, so an exchange is
    // under way nearly all the time.
    ASSERT_TRUE(board_.start({"--baud", "9600", "--bell-delay", "20"}));
    const std::string log = board_.log();
    auto moves_at_run = std::make_shared<std::size_t>(0);

    e2e::Script s;
    s.connect_stepper()
        .click(ctl::speed_side_button)
        .wait_for("indexing mode shown",
                  [] { return qt_app::widget(ctl::step_inputs[0])->isVisible(); })
        .type(ctl::step_inputs[0], 10)
        .type(ctl::step_inputs[1], 20)
        .type(ctl::wait_inputs[1], 5)
        .click(ctl::index_loop)
        .wait_for("loop checked", [] { return ui::get_int(ctl::index_loop) == 1; })
        .wait_for("stepper panel has the keyboard", stepper_has_keyboard);

    struct Way {
        const char *name;
        void (*press)();
    };
    const Way ways[] = {
        {"Alt+X", [] { QTest::keyClick(stepper_window(), Qt::Key_X, Qt::AltModifier); }},
        // the run put the focus on Stop index; Space goes to the focused widget
        {"Space", [] { QTest::keyClick(stepper_window(), Qt::Key_Space); }},
        {"accessibility press",
         [] {
             QAccessibleInterface *a =
                 QAccessible::queryAccessibleInterface(qt_app::widget(ctl::stop_index));
             a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
         }},
    };
    for (int round = 0; round < 3; ++round)
        for (const Way &way : ways) {
            const std::string name = way.name;
            s.step("note the moves so far", {},
                   [log, moves_at_run] { *moves_at_run = moves_in(lines_of(log)); })
                .click(ctl::run_index)
                .wait_any_time("the table under way",
                               [log, moves_at_run] {
                                   return ui::get_text(ctl::run_state) == "RUN" &&
                                          moves_in(lines_of(log)) >= *moves_at_run + 6;
                               })
                .wait_any_time("stepper panel has the keyboard", stepper_has_keyboard)
                .step_any_time("press Stop index by " + name, {}, way.press)
                .wait_any_time("the table stopped by " + name,
                               [] { return ui::get_text(ctl::run_state) == "STOP"; });
        }
    s.exit_program();
    EXPECT_EQ(run(s), 0);

    // the table's lines only, nine runs of them, and the exit's "off"
    const Lines lines = e2e::without_samples(lines_of(log));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "off");
    EXPECT_GE(moves_in(lines), 9u * 6u);
}

// A key for the stepper panel, once it has the keyboard.
e2e::Script &press_on_stepper(e2e::Script &s, const std::string &what, Qt::Key key)
{
    return s.step(what, stepper_has_keyboard,
                  [key] { QTest::keyClick(stepper_window(), key, Qt::AltModifier); });
}

// A hundred presses of Run and Stop by their Alt letters, the first one
// starting a re-initialisation batch: the keys that follow act in turn on the
// panel the one before left, and the board hears "go" and "stop" in turn,
// whole lines one at a time, ending stopped.
TEST_F(StopKeys, AHundredPressesOfRunAndStopDuringABatchEndStopped)
{
    e2e::write_file(program_file("Gyrovan.ini"), e2e::settings_text(e2e::stored_setup));
    ASSERT_TRUE(board_.start({"--baud", "9600"}));
    const std::string log = board_.log();

    e2e::Script s;
    s.connect_stepper()
        // the first Run re-initialises the board: reset, revision, batch
        .step("ask for a re-initialisation", {}, [] { all_data_needed = 1; });
    for (int i = 0; i < 50; ++i) {
        press_on_stepper(s, "Alt+R, press " + std::to_string(2 * i + 1), Qt::Key_R);
        press_on_stepper(s, "Alt+T, press " + std::to_string(2 * i + 2), Qt::Key_T);
    }
    s.wait_for("stopped", [] { return ui::get_text(ctl::run_state) == "STOP"; })
        .step("look at the stopped panel", {},
              [] {
                  EXPECT_TRUE(qt_app::widget(ctl::run)->isEnabled());
                  EXPECT_FALSE(qt_app::widget(ctl::stop)->isEnabled());
              })
        .exit_program();
    EXPECT_EQ(run(s), 0);

    const Lines lines = e2e::without_samples(lines_of(log));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "off");
    Lines motion;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(motion),
                 [](const std::string &l) { return l == "go" || l == "stop"; });
    Lines expected;
    for (int i = 0; i < 50; ++i) {
        expected.push_back("go");
        expected.push_back("stop");
    }
    EXPECT_EQ(motion, expected);
    // the re-initialisation came before the first "go"
    const auto first_go = std::find(lines.begin(), lines.end(), "go");
    EXPECT_EQ(std::count(lines.begin(), first_go, "reset"), 2);
    auto state = e2e::state_of(board_.state());
    EXPECT_EQ(state["lines.unknown"], "0");
    EXPECT_EQ(state["stepper.enabled"], "0");
}

} // namespace
