// A new user's first day: the real program started once in the program
// directory and ended without anything touched, then started again and
// connected (the board must get what the panels showed the first time); the
// shipped default settings.
#include "e2e.h"

#include "platform/qt/qt_app.h"
#include "platform/ui.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
using e2e::lines_of;
using e2e::without_samples;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

class SecondStart : public e2e::ProgramRun {
  protected:
    // The program itself, beside this test's panels, until its command log
    // is there; then SIGTERM, the orderly exit. Its exit status.
    int first_start()
    {
        const pid_t pid = start_program_process(dir_.path("stderr"));
        if (pid < 0)
            return -1;
        for (int i = 0; i < 2000 && !fs::exists(program_file("commands.log")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

TEST_F(SecondStart, ShowsAndSendsWhatTheFirstStartShowed)
{
    ASSERT_TRUE(board_.start({"--baud", "0"}));
    ASSERT_EQ(first_start(), 0) << e2e::read_file(dir_.path("stderr"));
    ASSERT_TRUE(fs::exists(program_file("Gyrovan.ini")));
    EXPECT_EQ(e2e::read_file(board_.log()), "");

    e2e::Script s;
    s.step("look at the port selector", {},
           [] {
               auto *selector = qobject_cast<QComboBox *>(qt_app::widget(ctl::com_settings));
               ASSERT_NE(selector, nullptr);
               EXPECT_EQ(selector->currentText().toStdString(), "COM1");
               EXPECT_EQ(ui::get_int(ctl::com_settings), 1);
           })
        .click(ctl::stepper_button)
        .click(ctl::connect)
        .wait_for("connected",
                  [] {
                      return ui::get_int(ctl::connected_led) == 1 &&
                             ui::panel_visible(Panel::stepper);
                  })
        .exit_program();
    EXPECT_EQ(run(s), 0);

    // the forms' start values: rates and speed 100, forward, zero currents, full step
    const Lines expected = {"reset",     "rv",      "vel",  "accel 100", "speed 100",
                            "decel 100", "for",     "vel",  "atork 0",   "rtork 0",
                            "dtork 0",   "htork 0", "full", "off"};
    EXPECT_EQ(without_samples(lines_of(board_.log())), expected);
}
class DefaultSettings : public e2e::ProgramRun {};

// The file the build ships beside the program holds the panels' start values.
TEST_F(DefaultSettings, TheShippedFileBringsBackThePanelsStartValues)
{
    fs::copy_file(GYROVAN_BIN_DIR "/Default_Gyrovan.ini", program_file("Default_Gyrovan.ini"));
    e2e::Script s;
    s.step("change the speed and the port", {},
           [] {
               ui::set_int(ctl::running_speed, 555);
               ui::set_int(ctl::com_settings, 3);
           })
        .click(ctl::load_default_settings)
        .answer("Warning", "Current Settings will be lost", QMessageBox::Yes)
        .step("look at the panels", {},
              [] {
                  EXPECT_EQ(ui::get_int(ctl::running_speed), 100);
                  EXPECT_EQ(ui::get_int(ctl::acceleration_rate), 100);
                  EXPECT_EQ(ui::get_int(ctl::com_settings), 1);
                  EXPECT_EQ(ui::get_int(ctl::full_step_sel), 1);
              })
        .exit_program();
    EXPECT_EQ(run(s), 0);
}

} // namespace
