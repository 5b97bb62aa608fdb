// The bench command line's configure against the window's Connect: the same
// settings file gives the board the same lines in the same order.
#include "tests/e2e/e2e.h"

#include "platform/ui.h"

#include <cstdlib>
#include <sys/wait.h>

namespace {
using e2e::lines_of;
using e2e::without_samples;
using Lines = std::vector<std::string>;

class CommandLine : public e2e::ProgramRun {};

TEST_F(CommandLine, ConfigureSendsWhatTheWindowsConnectSendsForTheSameFile)
{
    // indexing mode, a table, and values beyond the inputs' ranges, which the
    // inputs hold as they can
    auto setup = e2e::stored_setup;
    setup[1] = 20000; // speed
    setup[2] = 0;     // deceleration rate
    setup[37] = 1;    // indexing mode
    setup[53] = 7;    // holding level
    setup[13] = 400;
    setup[25] = 20;
    const std::string settings = e2e::settings_text(setup);
    e2e::write_file(program_file("Gyrovan.ini"), settings);
    ASSERT_TRUE(board_.start({"--baud", "0"}));
    e2e::Script s;
    s.connect_stepper().exit_program();
    EXPECT_EQ(run(s), 0);
    const Lines window = without_samples(lines_of(board_.log()));

    e2e::TempDir other;
    e2e::Simulator second(other);
    ASSERT_TRUE(second.start({"--baud", "0"}));
    e2e::write_file(other.path("set.ini"), settings);
    const std::string command = std::string(GYROVAN_BIN_DIR) + "/gyrovan-cli --port " +
                                second.link() + " configure " + other.path("set.ini") + " >" +
                                other.path("out") + " 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << e2e::read_file(other.path("out"));
    const Lines command_line = lines_of(second.log());

    ASSERT_GE(window.size(), 14u);
    EXPECT_EQ(window.front(), "reset");
    EXPECT_EQ(window.back(), "off");
    ASSERT_EQ(command_line.size(), window.size());
    for (std::size_t i = 0; i < window.size(); ++i)
        EXPECT_EQ(command_line[i], window[i]) << "line " << i + 1;
}
} // namespace
