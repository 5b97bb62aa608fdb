// Unplugging the simulated adapter: the line hangs up, its name goes away and
// comes back as a new terminal; the board keeps what it was told.
#include "tests/board/fixture.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

const std::string ack = "\x06";
namespace fs = std::filesystem;

using PlugTest = BoardProcess;

bool link_exists(const std::string &path) { return fs::exists(fs::symlink_status(path)); }

// Polls for at most 5 s.
template <typename F> bool eventually(F done)
{
    for (int i = 0; i < 500 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

TEST_F(PlugTest, UnplugAfterTwoLinesAnswersThemThenHangsUpAndReplugsLater)
{
    start({"--unplug-after", "2", "--replug-after", "300", "--state", path("state")});
    send("dca 40");
    ASSERT_EQ(read_bytes(1), ack);
    send("ona");
    // The second line's answer still reaches the program before the hang-up.
    EXPECT_EQ(read_bytes(1), ack);
    EXPECT_TRUE(hung_up());
    EXPECT_TRUE(eventually([&] { return !link_exists(link_path()); }));

    // Back under the same name, as a new terminal; the board kept its state.
    ASSERT_TRUE(eventually([&] { return link_exists(link_path()); }));
    EXPECT_NE(fs::read_symlink(link_path()).string(), device());
    reopen();
    send("rv");
    EXPECT_EQ(read_bytes(6), ack + " 2P1 ");
    EXPECT_EQ(state("a.voltage"), "40");
    EXPECT_EQ(state("a.on"), "1");
    // Unplugged once only: later lines are answered.
    send("go");
    EXPECT_EQ(read_bytes(1), ack);
}

TEST_F(PlugTest, WithoutReplugItStaysAwayUntilSigusr2)
{
    start({"--unplug-after", "1"});
    send("stop");
    EXPECT_EQ(read_bytes(1), ack);
    EXPECT_TRUE(hung_up());
    ASSERT_TRUE(eventually([&] { return !link_exists(link_path()); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(quiet_ms));
    EXPECT_FALSE(link_exists(link_path()));

    signal(SIGUSR2);
    ASSERT_TRUE(eventually([&] { return link_exists(link_path()); }));
    reopen();
    send("go");
    EXPECT_EQ(read_bytes(1), ack);
}

TEST_F(PlugTest, Sigusr2TogglesTheLinkAndTheBoardStillEndsCleanly)
{
    start({});
    send("go");
    ASSERT_EQ(read_bytes(1), ack);
    signal(SIGUSR2);
    EXPECT_TRUE(hung_up());
    ASSERT_TRUE(eventually([&] { return !link_exists(link_path()); }));
    signal(SIGUSR2);
    ASSERT_TRUE(eventually([&] { return link_exists(link_path()); }));
    reopen();
    send("rv");
    EXPECT_EQ(read_bytes(6), ack + " 2P1 ");
    EXPECT_EQ(stop(), 0);
    EXPECT_FALSE(link_exists(link_path()));
}

} // namespace
