// The line monitor and the console in the real program against the simulator:
// what a connection shows, and a flood that must not freeze the window.
#include "e2e.h"

#include "link/monitor.h"
#include "platform/clock.h"
#include "platform/qt/qt_app.h"
#include "platform/ui.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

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
