// A first start as a new user sees it: Connect dimmed and saying why, and DC
// motors chosen before connecting, where the board is set up for the stepper.
#include "e2e.h"

#include "platform/qt/qt_app.h"
#include "platform/ui.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace {
// Runs one script from an untouched start to a connection made with DC motors selected. The script
// is queued first and executes only in run(), so its lambdas read the panels as they stand at that
// point. The connect note is followed through three states: the reason for the dimming, hidden,
// then the result of connecting.
class FirstStart : public e2e::ProgramRun {};

// True only when the note exists, is visible and matches the whole text, so leftover text in a
// hidden note does not count.
bool note_says(const std::string &text)
{
    QWidget *note = qt_app::widget(ctl::connect_note);
    return note && note->isVisible() && ui::get_text(ctl::connect_note) == text;
}

TEST_F(FirstStart, DimmedConnectSaysWhyAndConnectingWithDcMotorsSaysWhatItDid)
{
    ASSERT_TRUE(board_.start({}));
    e2e::Script s;
    s.wait_for("the main panel", [] { return ui::panel_visible(Panel::main); })
        .step("Connect is dimmed and says why", {},
              [] {
                  QWidget *connect = qt_app::widget(ctl::connect);
                  EXPECT_FALSE(connect->isEnabled());
                  EXPECT_EQ(connect->toolTip().toStdString(),
                            "Choose the motor type first (Stepper motor or DC motors)");
                  EXPECT_TRUE(note_says("Choose the motor type first"));
              })
        .click(ctl::dc_button)
        .step("the line goes once a type is chosen", {},
              [] {
                  EXPECT_TRUE(qt_app::widget(ctl::connect)->isEnabled());
                  // Checks visibility alone, since note_says() would also be false for a visible
                  // note with other wording.
                  EXPECT_FALSE(qt_app::widget(ctl::connect_note)->isVisible());
              })
        .click(ctl::connect)
        .wait_for("connected, with the stepper panel",
                  [] {
                      // The stepper panel is expected here although DC motors were clicked.
                      return ui::get_int(ctl::connected_led) == 1 &&
                             ui::panel_visible(Panel::stepper);
                  })
        .wait_for("the main panel says why",
                  [] {
                      return note_says("Connected with the board set up for the stepper; the DC "
                                       "panel: Motor › DC motors");
                  })
        .exit_program();
    EXPECT_EQ(run(s), 0);
}
} // namespace
