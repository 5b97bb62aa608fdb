// Every way of closing a running motor's panel in the real program (the
// window's close request, Ctrl+W, File > Close panel) is its Close button:
// the board gets what that button sends, and the menus come back.
#include "e2e.h"

#include "platform/qt/qt_app.h"
#include "platform/ui.h"

#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {
using e2e::lines_of;
using e2e::without_samples;
using Lines = std::vector<std::string>;

class ClosePanel : public e2e::ProgramRun {};

struct Way {
    std::string name;
    std::function<void(e2e::Script &, Panel, Bar)> close;
};

const std::vector<Way> ways = {
    {"the window's close request",
     [](e2e::Script &s, Panel p, Bar) {
         // what the title bar's close button makes the window system send
         s.step("close request", {}, [p] { qt_app::panel_widget(p)->windowHandle()->close(); });
     }},
    {"Ctrl+W",
     [](e2e::Script &s, Panel p, Bar) {
         s.step("Ctrl+W", {},
                [p] { QTest::keyClick(qt_app::panel_widget(p), Qt::Key_W, Qt::ControlModifier); });
     }},
    {"File > Close panel", [](e2e::Script &s, Panel, Bar b) { s.choose(item::exit_panel(b)); }},
};

bool connected_with(Panel p)
{
    return ui::get_int(ctl::connected_led) == 1 && ui::panel_visible(p);
}

void expect_menus_back(const std::string &way)
{
    for (Bar b : {Bar::main, Bar::stepper, Bar::dc})
        EXPECT_FALSE(ui::bar_dimmed(b)) << way;
    EXPECT_TRUE(qt_app::widget(ctl::stepper_button)->isEnabled()) << way;
    EXPECT_TRUE(qt_app::widget(ctl::dc_button)->isEnabled()) << way;
    EXPECT_TRUE(qt_app::action(item::load(Bar::main))->isEnabled()) << way;
}

// The lines that follow each `start` line of the log, `count` of them.
std::vector<Lines> after_each(const Lines &lines, const std::string &start, std::size_t count)
{
    std::vector<Lines> found;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == start)
            found.emplace_back(lines.begin() + std::ptrdiff_t(i + 1),
                               lines.begin() +
                                   std::ptrdiff_t(std::min(lines.size(), i + 1 + count)));
    return found;
}

TEST_F(ClosePanel, ARunningStepperStopsHoweverItsPanelIsClosed)
{
    e2e::write_file(program_file("Gyrovan.ini"), e2e::settings_text(e2e::stored_setup));
    ASSERT_TRUE(board_.start({"--baud", "0"}));
    const std::string state = board_.state();

    e2e::Script s;
    s.click(ctl::stepper_button);
    for (const Way &way : ways) {
        // closing the panel leaves only the connect button to bring it back
        s.click(ctl::connect)
            .wait_for("connected, stepper panel shown",
                      [] { return connected_with(Panel::stepper); })
            .click(ctl::run)
            .wait_for("running at the board",
                      [state] { return e2e::state_of(state)["stepper.running"] == "1"; })
            .step("menus dimmed", {}, [] { EXPECT_TRUE(ui::bar_dimmed(Bar::stepper)); });
        way.close(s, Panel::stepper, Bar::stepper);
        s.wait_for("closed: " + way.name, [] { return !ui::panel_visible(Panel::stepper); })
            .wait_for("stopped at the board",
                      [state] { return e2e::state_of(state)["stepper.running"] == "0"; })
            .step("menus back after " + way.name, {}, [name = way.name] {
                expect_menus_back(name);
                EXPECT_EQ(ui::get_text(ctl::run_state), "STOP");
            });
    }
    s.exit_program();
    EXPECT_EQ(run(s), 0);

    // each run ended with what the Close button sends: the motor off
    const Lines lines = without_samples(lines_of(board_.log()));
    EXPECT_EQ(after_each(lines, "go", 1), (std::vector<Lines>(3, Lines{"off"})));
}

TEST_F(ClosePanel, RunningDcChannelsGoOffHoweverTheirPanelIsClosed)
{
    e2e::write_file(program_file("Gyrovan.ini"), e2e::settings_text(e2e::stored_setup));
    ASSERT_TRUE(board_.start({"--baud", "0"}));
    const std::string state = board_.state();

    e2e::Script s;
    s.click(ctl::dc_button);
    for (const Way &way : ways) {
        // a board that answers runs the stepper firmware: connecting shows
        // the stepper, the menu brings the DC panel
        s.click(ctl::connect)
            .wait_for("connected, stepper panel shown",
                      [] { return connected_with(Panel::stepper); })
            .choose(item::dc_menu)
            .wait_for("DC panel shown", [] { return ui::panel_visible(Panel::dc); })
            .click(ctl::run_dc1)
            .click(ctl::run_dc2)
            .wait_for("both channels on at the board",
                      [state] {
                          auto st = e2e::state_of(state);
                          return st["a.on"] == "1" && st["b.on"] == "1";
                      })
            .step("menus dimmed", {}, [] { EXPECT_TRUE(ui::bar_dimmed(Bar::dc)); });
        way.close(s, Panel::dc, Bar::dc);
        s.wait_for("closed: " + way.name, [] { return !ui::panel_visible(Panel::dc); })
            .wait_for("both channels off at the board",
                      [state] {
                          auto st = e2e::state_of(state);
                          return st["a.on"] == "0" && st["b.on"] == "0";
                      })
            .step("menus back after " + way.name, {},
                  [name = way.name] { expect_menus_back(name); });
    }
    s.exit_program();
    EXPECT_EQ(run(s), 0);

    // each run ended with what the Close button sends: both channels off
    const Lines lines = without_samples(lines_of(board_.log()));
    EXPECT_EQ(after_each(lines, "onb", 2), (std::vector<Lines>(3, Lines{"offa", "offb"})));
}
} // namespace
