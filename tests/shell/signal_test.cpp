// A signal telling the program to end runs the orderly exit once, right after
// the callback that runs, whatever piled up behind that callback.
#include "tests/support/fixture.h"

#include "platform/clock.h"
#include "platform/dispatch.h"
#include "shell/shell.h"
#include "stepper/stepper.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {
struct SignalTest : GyrovanTest {
    void SetUp() override
    {
        GyrovanTest::SetUp();
        ui::install_exit_callback(exit_Gyrovan);
        connect_board();
    }
    long count_of(const std::string &line)
    {
        const auto lines = sent();
        return std::count(lines.begin(), lines.end(), line);
    }
};

// More bells than are kept, held input and a second signal, all behind one
// long exchange of a looped table: the exit still comes, once, and nothing
// kept runs after its "off".
TEST_F(SignalTest, ABellStormAndHeldInputCannotCrowdOutTheExit)
{
    indexing_m();
    headless::control(ctl::step_inputs[0]).value = 200;
    headless::control(ctl::index_loop).value = 1;
    ASSERT_TRUE(headless::fire(ctl::run_index));
    dispatch::run([] {
        for (int i = 1; i <= 8; ++i)
            headless::inject(headless::now() + 0.01 * i, "\x07");
        headless::close_request(Panel::stepper);
        headless::signal_exit();
        clk::pause(0.2);
        headless::signal_exit();
    });
    EXPECT_EQ(headless::quit_count(), 1);
    EXPECT_EQ(count_of("off"), 1);
    EXPECT_EQ(sent().back(), "off");

    // later bells and signals find the exit made
    headless::inject(headless::now() + 0.1, "\x07");
    headless::advance(1.0);
    headless::signal_exit();
    EXPECT_EQ(headless::quit_count(), 1);
    EXPECT_EQ(sent().back(), "off");
}

// Between callbacks the exit runs at once.
TEST_F(SignalTest, BetweenCallbacksTheExitRunsAtOnce)
{
    headless::signal_exit();
    EXPECT_EQ(headless::quit_count(), 1);
    EXPECT_EQ(sent(), (std::vector<std::string>{"off"}));
}
} // namespace
