// The adapter pulled out of a connected program and plugged back in, with the
// simulator's --unplug-after and --replug-after: the unplugged reason shows
// without waiting for another line, and Reconnect sets the board up again.
#include "e2e.h"

#include "platform/qt/qt_app.h"
#include "platform/ui.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {
using e2e::lines_of;
using Lines = std::vector<std::string>;

class Unplug : public e2e::ProgramRun {};

bool shown(const Ctrl &c) { return qt_app::widget(c)->isVisible(); }

TEST_F(Unplug, UnpluggedReasonAtOnceThenReconnectSendsTheFullBatchAgain)
{
    e2e::write_file(program_file("Gyrovan.ini"), e2e::settings_text(e2e::stored_setup));
    Lines handshake = {"reset", "rv", "vel"};
    handshake.insert(handshake.end(), e2e::stored_batch.begin(), e2e::stored_batch.end());
    // Out right after the last line of the batch, back 1.5 s later.
    ASSERT_TRUE(board_.start({"--baud", "0", "--unplug-after", std::to_string(handshake.size()),
                              "--replug-after", "1500"}));
    const std::string reason = "the adapter was unplugged (" + board_.link() + ")";

    e2e::Script s;
    s.click(ctl::stepper_button)
        .click(ctl::connect)
        .wait_for("the unplugged reason",
                  [&] { return ui::get_text(ctl::failure_reason) == reason; })
        .step("look at the panels", {},
              [&] {
                  EXPECT_TRUE(ui::panel_visible(Panel::link_failed));
                  EXPECT_EQ(ui::get_int(ctl::connected_led), 0);
                  for (const Ctrl &status : ctl::status_texts)
                      EXPECT_EQ(ui::get_text(status), "KR4 Not Connected") << status.name;
                  EXPECT_FALSE(ui::timer_enabled(ctl::timer));
                  // noticed by itself: no line after the batch revealed it
                  EXPECT_EQ(lines_of(program_file("commands.log")), handshake);
                  for (const Ctrl &button : ctl::reconnect_buttons)
                      EXPECT_FALSE(shown(button)) << button.name;
              })
        .wait_for(
            "Reconnect offered once the adapter is back",
            [] { return shown(ctl::reconnect_buttons[0]) && shown(ctl::reconnect_buttons[2]); })
        .click(ctl::reconnect_buttons[2])
        .wait_for("connected again", [] { return ui::get_int(ctl::connected_led) == 1; })
        .step("look at the panels again", {},
              [] {
                  EXPECT_FALSE(ui::panel_visible(Panel::link_failed));
                  EXPECT_TRUE(ui::timer_enabled(ctl::timer));
                  for (const Ctrl &button : ctl::reconnect_buttons)
                      EXPECT_FALSE(shown(button)) << button.name;
              })
        .exit_program();
    EXPECT_EQ(run(s), 0);

    // The board heard the whole handshake twice: reset, revision, full batch.
    Lines twice = handshake;
    twice.insert(twice.end(), handshake.begin(), handshake.end());
    twice.push_back("off");
    EXPECT_EQ(e2e::without_samples(lines_of(board_.log())), twice);
}
} // namespace
