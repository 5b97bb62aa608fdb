// A board that goes silent while the user types: the link failure panel the
// sampling tick brings up neither takes the keyboard nor sends the half-typed
// number; Return does.
#include "e2e.h"

#include "platform/qt/qt_app.h"
#include "platform/ui.h"

#include <QApplication>
#include <QSpinBox>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {
using e2e::lines_of;
using Lines = std::vector<std::string>;

class Focus : public e2e::ProgramRun {};

bool sent(const std::string &log, const std::string &line)
{
    const Lines lines = lines_of(log);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

QSpinBox *speed_box() { return qobject_cast<QSpinBox *>(qt_app::widget(ctl::running_speed)); }

TEST_F(Focus, AHalfTypedSpeedIsNotSentWhenTheLinkFailurePanelAppears)
{
    e2e::write_file(program_file("Gyrovan.ini"), e2e::settings_text(e2e::stored_setup));
    // The handshake and the parameter batch are 13 lines; from then on the
    // board answers nothing, so the first sampling tick fails.
    ASSERT_TRUE(board_.start({"--baud", "0", "--fail-after", "13"}));
    const std::string log = board_.log();

    e2e::Script s;
    s.click(ctl::stepper_button)
        .click(ctl::connect)
        .wait_for("connected, stepper panel shown",
                  [] {
                      return ui::get_int(ctl::connected_led) == 1 &&
                             ui::panel_visible(Panel::stepper);
                  })
        .step("the stepper panel active", {},
              [] { qt_app::panel_widget(Panel::stepper)->activateWindow(); })
        .wait_for(
            "the stepper panel has the keyboard",
            [] { return QApplication::activeWindow() == qt_app::panel_widget(Panel::stepper); })
        .step("type 555 into the running speed, no Return", {},
              [] {
                  QSpinBox *box = speed_box();
                  QTest::mouseClick(box, Qt::LeftButton);
                  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
                  QTest::keyClicks(box, "555");
              })
        .wait_for("the tick's failure shown", [] { return ui::panel_visible(Panel::link_failed); })
        .wait_for("the keyboard back with the half-typed speed",
                  [] {
                      return QApplication::activeWindow() == qt_app::panel_widget(Panel::stepper) &&
                             QApplication::focusWidget() == speed_box();
                  })
        .step("look at the half-typed speed", {},
              [log] {
                  EXPECT_EQ(speed_box()->text().toStdString(), "555");
                  EXPECT_EQ(
                      ui::get_text(ctl::failure_reason).rfind("no answer from the board on ", 0),
                      0u)
                      << ui::get_text(ctl::failure_reason);
                  EXPECT_FALSE(sent(log, "speed 555"));
              })
        // the user's own Return sends it
        .step("Return", {}, [] { QTest::keyClick(speed_box(), Qt::Key_Return); })
        .wait_for("speed 555 sent", [log] { return sent(log, "speed 555"); })
        .exit_program();
    EXPECT_EQ(run(s), 0);

    // nothing but the set-up, the failing samples and the confirmed speed
    const Lines lines = e2e::without_samples(lines_of(program_file("commands.log")));
    Lines expected = {"reset", "rv", "vel"};
    expected.insert(expected.end(), e2e::stored_batch.begin(), e2e::stored_batch.end());
    expected.insert(expected.end(), {"accel 1500", "decel 900", "speed 555"});
    EXPECT_EQ(lines, expected);
}
} // namespace
