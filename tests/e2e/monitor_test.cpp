// The line monitor and the console in the real program against the simulator:
// what a connection shows, and a flood that must not freeze the window.
#include "e2e.h"

#include "link/monitor.h"
#include "platform/clock.h"
#include "platform/qt/qt_app.h"
#include "platform/ui.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {
class LineMonitor : public e2e::ProgramRun {};

QAbstractItemModel *rows_model()
{
    return static_cast<QTableView *>(qt_app::widget(ctl::monitor_rows))->model();
}

// The row whose text is `text`, or -1.
int row_with_text(const std::string &text)
{
    QAbstractItemModel *m = rows_model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 3).data().toString().toStdString() == text)
            return r;
    return -1;
}

TEST_F(LineMonitor, ConnectingShowsEachLineAcknowledgedAndTheRevisionReply)
{
    ASSERT_TRUE(board_.start({}));
    e2e::Script s;
    s.click(ctl::stepper_button)
        .click(ctl::connect)
        .wait_for("connected", [] { return ui::get_int(ctl::connected_led) == 1; })
        .choose(item::line_monitor(Bar::stepper))
        .wait_for(
            "the reply listed",
            [] { return ui::panel_visible(Panel::line_monitor) && row_with_text(" 2P1 ") > 0; })
        .step("look at the rows", {},
              [] {
                  QAbstractItemModel *m = rows_model();
                  const int rv = row_with_text("rv");
                  ASSERT_GE(rv, 0);
                  EXPECT_EQ(m->index(rv, 2).data().toString(), "sent");
                  EXPECT_EQ(m->index(rv, 4).data().toString(), "acknowledged");
                  // at 9600 baud the three bytes out and the one back take
                  // 4 ms of line time; the latency can be no less
                  EXPECT_GE(m->index(rv, 5).data().toString().toDouble(), 4.0);
                  EXPECT_EQ(m->index(rv + 1, 2).data().toString(), "received");
                  EXPECT_EQ(m->headerData(5, Qt::Horizontal).toString(), "Latency (ms)");
              })
        .click(ctl::monitor_close)
        .choose(item::direct_command(Bar::stepper))
        .step(
            "type rv", [] { return ui::panel_visible(Panel::direct_command); },
            [] {
                auto *box = static_cast<QLineEdit *>(qt_app::widget(ctl::send_direct_command));
                box->setText("rv");
                emit box->returnPressed();
            })
        .wait_for("the console shows the reply",
                  [] {
                      return static_cast<QLabel *>(qt_app::widget(ctl::console_answers))
                          ->text()
                          .startsWith("rv: acknowledged in ");
                  })
        .step("and the reply after it", {},
              [] {
                  EXPECT_TRUE(static_cast<QLabel *>(qt_app::widget(ctl::console_answers))
                                  ->text()
                                  .endsWith("then \" 2P1 \""));
              })
        .click(ctl::close_direct_command)
        .exit_program();
    EXPECT_EQ(run(s), 0);
}

QTableView *rows_view() { return static_cast<QTableView *>(qt_app::widget(ctl::monitor_rows)); }

bool at_newest_row()
{
    const QScrollBar *bar = rows_view()->verticalScrollBar();
    return bar->maximum() > 0 && bar->value() == bar->maximum();
}

bool pause_shown()
{
    return static_cast<QAbstractButton *>(qt_app::widget(ctl::monitor_pause))->isChecked();
}

// Whether the window has the keyboard; if not, the user clicks into it.
bool has_keyboard(Panel p)
{
    QWidget *w = qt_app::panel_widget(p);
    if (QGuiApplication::focusWindow() == w->windowHandle())
        return true;
    w->activateWindow();
    return false;
}

// During a run, with every other menu dimmed, Ctrl+L opens the monitor on its
// newest row; scrolling up or selecting pauses it (Pause shows it), End and
// the Pause button follow again.
TEST_F(LineMonitor, OpensDuringARunOnTheNewestRowAndPausesWhileTheUserLooksBack)
{
    // enough lines for a scroll bar: the connection and a few sampling ticks
    ASSERT_TRUE(board_.start({}));
    auto rows_then = std::make_shared<int>(0);
    e2e::Script s;
    s.connect_stepper();
    for (int i = 0; i < 12; ++i)
        s.click(ctl::home);
    s.click(ctl::run)
        .wait_for("menus dimmed by the run", [] { return ui::bar_dimmed(Bar::stepper); })
        .wait_for("stepper panel has the keyboard", [] { return has_keyboard(Panel::stepper); })
        .step("Ctrl+L", {},
              [] {
                  QTest::keyClick(qt_app::panel_widget(Panel::stepper)->windowHandle(), Qt::Key_L,
                                  Qt::ControlModifier);
              })
        .wait_for("monitor open on its newest row",
                  [] { return ui::panel_visible(Panel::line_monitor) && at_newest_row(); })
        .step("scroll up", {},
              [rows_then] {
                  EXPECT_FALSE(pause_shown());
                  rows_view()->verticalScrollBar()->triggerAction(
                      QAbstractSlider::SliderPageStepSub);
                  *rows_then = rows_model()->rowCount();
              })
        .wait_for("Pause shows it", pause_shown)
        .click(ctl::home)
        .click(ctl::home)
        .step("the list holds still meanwhile", {},
              [rows_then] {
                  EXPECT_EQ(rows_model()->rowCount(), *rows_then);
                  EXPECT_FALSE(at_newest_row());
              })
        .wait_for("monitor has the keyboard", [] { return has_keyboard(Panel::line_monitor); })
        .step("End", {}, [] { QTest::keyClick(rows_view(), Qt::Key_End); })
        .wait_for("following again",
                  [rows_then] {
                      return !pause_shown() && rows_model()->rowCount() > *rows_then &&
                             at_newest_row();
                  })
        .step("select a row", {},
              [] {
                  rows_view()->selectionModel()->select(rows_model()->index(1, 0),
                                                        QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
              })
        .wait_for("a selection pauses too", pause_shown)
        .click(ctl::monitor_pause)
        .wait_for("the button follows again",
                  [] {
                      return !pause_shown() && at_newest_row() &&
                             !rows_view()->selectionModel()->hasSelection();
                  })
        .click(ctl::monitor_close)
        .click(ctl::stop)
        .exit_program();
    EXPECT_EQ(run(s), 0);
}

// Unpaced random bytes, megabytes a second, with the monitor open: every step
// of the script still runs within its bound (the window keeps taking input),
// the ring stays at its size and the table follows it.
TEST_F(LineMonitor, FloodFillsTheRingButDoesNotFreezeTheWindow)
{
    ASSERT_TRUE(board_.start({"--flood", "--baud", "0"}));
    auto since = std::make_shared<double>(0.0);
    e2e::Script s;
    // Random bytes are no acknowledge: the link failure panel comes up, the
    // port stays open and the flood comes in.
    s.click(ctl::stepper_button)
        .click(ctl::connect)
        .wait_for("link failure shown", [] { return ui::panel_visible(Panel::link_failed); })
        .choose(item::line_monitor(Bar::main))
        .step(
            "monitor shown", [] { return ui::panel_visible(Panel::line_monitor); },
            [since] { *since = clk::now(); })
        .wait_for("the ring full", [] { return monitor::row_count() == monitor::capacity; })
        .wait_for("three seconds of flood", [since] { return clk::now() - *since > 3.0; })
        .step("ring and table bounded", {},
              [] {
                  EXPECT_EQ(monitor::row_count(), monitor::capacity);
                  EXPECT_LE(rows_model()->rowCount(), int(monitor::capacity));
              })
        // Nothing reads the flood: the port's queue is full and the window
        // counts what it dropped.
        .wait_for("the count line shows the drop",
                  [] {
                      const std::string line = ui::get_text(ctl::monitor_status);
                      return line.rfind("100000 rows, ", 0) == 0 &&
                             line.find(" bytes dropped while the input queue was full") !=
                                 std::string::npos;
                  })
        .click(ctl::monitor_pause)
        .click(ctl::monitor_only_failures)
        .click(ctl::monitor_clear)
        .click(ctl::monitor_close)
        .click(ctl::close_com_failed)
        .exit_program();
    EXPECT_EQ(run(s), 0);
}
} // namespace
