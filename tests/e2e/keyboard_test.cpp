// The program's windows by keyboard through the real toolkit: which window Esc
// closes and where the keyboard goes then, and Tab out of every table.
#include "e2e.h"

#include "platform/qt/qt_app.h"
#include "platform/ui.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTableView>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
class Keyboard : public e2e::ProgramRun {};

QWindow *window_of(Panel p) { return qt_app::panel_widget(p)->windowHandle(); }

// Whether the window has the keyboard; if not, the user clicks into it.
bool has_keyboard(Panel p)
{
    if (QGuiApplication::focusWindow() == window_of(p))
        return true;
    qt_app::panel_widget(p)->activateWindow();
    return false;
}

void press_escape(Panel p) { QTest::keyClick(window_of(p), Qt::Key_Escape); }

// window × Esc: each window that is not a motor panel closes and gives the
// keyboard back to the panel it was opened from.
struct EscapeRow {
    const char *window;
    Panel panel;
    Item opened_by; // chosen on the stepper panel's bar
};

TEST_F(Keyboard, EscClosesEveryWindowButTheMotorPanelsWhereItOnlyStops)
{
    ASSERT_TRUE(board_.start({}));
    const std::vector<EscapeRow> rows = {
        {"About", Panel::about, item::about(Bar::stepper)},
        {"Documentation", Panel::documentation, item::devices_menu(Bar::stepper)},
        {"Line monitor", Panel::line_monitor, item::line_monitor(Bar::stepper)},
        {"Direct command", Panel::direct_command, item::direct_command(Bar::stepper)},
    };
    e2e::Script s;
    s.connect_stepper();
    for (const EscapeRow &row : rows) {
        const std::string name = row.window;
        const Panel p = row.panel;
        s.choose(row.opened_by)
            .wait_for(name + " has the keyboard",
                      [p] { return ui::panel_visible(p) && has_keyboard(p); })
            .step("Esc on " + name, {}, [p] { press_escape(p); })
            .wait_for(name + " closed, the stepper panel has the keyboard again", [p] {
                return !ui::panel_visible(p) &&
                       QGuiApplication::focusWindow() == window_of(Panel::stepper);
            });
    }
    // Windows the program shows of its own accord close the same way.
    for (Panel p : {Panel::link_failed, Panel::user_guide}) {
        s.step("show a window", {}, [p] { ui::display_panel(p); })
            .wait_for("it has the keyboard", [p] { return has_keyboard(p); })
            .step("Esc", {}, [p] { press_escape(p); })
            .wait_for("it closed", [p] { return !ui::panel_visible(p); });
    }
    // In the stepper panel Esc stops a run and closes nothing; a second Esc
    // does nothing at all.
    s.click(ctl::run)
        .wait_for("running", [] { return ui::get_text(ctl::run_state) == "RUN"; })
        .wait_for("stepper panel has the keyboard", [] { return has_keyboard(Panel::stepper); })
        .step("Esc while running", {}, [] { press_escape(Panel::stepper); })
        .wait_for("stopped", [] { return ui::get_text(ctl::run_state) == "STOP"; })
        .step("Esc while stopped", {}, [] { press_escape(Panel::stepper); })
        .step("the stepper panel stays", {},
              [] {
                  EXPECT_TRUE(ui::panel_visible(Panel::stepper));
                  EXPECT_EQ(ui::get_text(ctl::run_state), "STOP");
              })
        // A window over a running motor: the first Esc stops, the second closes.
        .click(ctl::run)
        .wait_for("running again", [] { return ui::get_text(ctl::run_state) == "RUN"; })
        .choose(item::line_monitor(Bar::stepper))
        .wait_for("monitor has the keyboard",
                  [] {
                      return ui::panel_visible(Panel::line_monitor) &&
                             has_keyboard(Panel::line_monitor);
                  })
        .step("first Esc", {}, [] { press_escape(Panel::line_monitor); })
        .wait_for("it stopped the motor", [] { return ui::get_text(ctl::run_state) == "STOP"; })
        .step("the monitor stays", {}, [] { EXPECT_TRUE(ui::panel_visible(Panel::line_monitor)); })
        .wait_for("monitor has the keyboard", [] { return has_keyboard(Panel::line_monitor); })
        .step("second Esc", {}, [] { press_escape(Panel::line_monitor); })
        .wait_for("it closed", [] { return !ui::panel_visible(Panel::line_monitor); })
        .exit_program();
    EXPECT_EQ(run(s), 0);
}

// Esc on the download asks whether to abort it, also while the transfer
// holds the program; Yes aborts.
TEST_F(Keyboard, EscOnTheDownloadAsksAndYesAbortsIt)
{
    e2e::write_file(program_file("stepper.s19"), e2e::srecord_image(20 * 1024));
    ASSERT_TRUE(board_.start({"--baud", "9600"}));
    e2e::Script s;
    s.choose(item::firmware_up_menu(Bar::main))
        .answer("KR4 Firmware Upgrade", "OK to Proceed?", QMessageBox::Yes)
        .wait_any_time(
            "the download under way",
            [] { return ui::panel_visible(Panel::download) && ui::get_int(ctl::progress_bar) > 0; })
        .step_any_time("Esc on it", {}, [] { press_escape(Panel::download); })
        .answer("KR4 Firmware Upgrade",
                "Abort the download? The board stays in its loader until a download completes.",
                QMessageBox::Yes)
        .answer("Warning", "Download Aborted")
        .wait_for("the download panel closed", [] { return !ui::panel_visible(Panel::download); })
        .exit_program();
    EXPECT_EQ(run(s), 0);
    EXPECT_NE(e2e::read_file(program_file("firmware.log")).find("-- download aborted after "),
              std::string::npos);
}

// Tab and Shift+Tab leave a table for the controls beside it.
TEST_F(Keyboard, TabLeavesTheMonitorsTable)
{
    ASSERT_TRUE(board_.start({}));
    e2e::Script s;
    // rows in the table, and a current cell for the keys to move from
    s.connect_stepper()
        .choose(item::line_monitor(Bar::main))
        .wait_for("monitor has the keyboard",
                  [] {
                      return ui::panel_visible(Panel::line_monitor) &&
                             has_keyboard(Panel::line_monitor);
                  })
        .step("focus the table, Tab", {},
              [] {
                  auto *table = static_cast<QTableView *>(qt_app::widget(ctl::monitor_rows));
                  table->setFocus(Qt::TabFocusReason);
                  table->setCurrentIndex(table->model()->index(0, 0));
                  // the arrows move between cells and stay in the table
                  QTest::keyClick(table, Qt::Key_Right);
                  EXPECT_EQ(table->currentIndex().column(), 1);
                  EXPECT_EQ(QApplication::focusWidget(), table);
                  QTest::keyClick(table, Qt::Key_Tab);
              })
        .wait_for("the focus left the table",
                  [] {
                      QWidget *f = QApplication::focusWidget();
                      return f && f != qt_app::widget(ctl::monitor_rows);
                  })
        .step("back into it, Shift+Tab", {},
              [] {
                  QWidget *table = qt_app::widget(ctl::monitor_rows);
                  table->setFocus(Qt::TabFocusReason);
                  QTest::keyClick(table, Qt::Key_Backtab, Qt::ShiftModifier);
              })
        .wait_for("the focus left it backwards",
                  [] {
                      QWidget *f = QApplication::focusWidget();
                      return f && f != qt_app::widget(ctl::monitor_rows);
                  })
        .click(ctl::monitor_close)
        .exit_program();
    EXPECT_EQ(run(s), 0);
}
} // namespace
