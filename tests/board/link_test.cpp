// The simulator's line handling: acknowledgement, log, revision reply, faults, shutdown.
#include "tests/board/fixture.h"

#include <filesystem>
#include <sys/wait.h>

namespace {

const std::string ack = "\x06";

using LinkTest = BoardProcess;

TEST_F(LinkTest, AcknowledgesAndLogsEveryLineAlsoAcrossAReopen)
{
    // A fast line keeps the 5000-byte line short in time; the pacing still applies.
    start({"--baud", "115200"});
    const std::string long_line(5000, 'x');
    // LF is no line end: "sp\need 5" is the line "speed 5". Garbage and an
    // over-long line are taken like any other; the log keeps 4096 bytes of it.
    const std::vector<std::string> sent = {"accel 250", "go", "\x01\xfe\x7f#",
                                           "sp\need 5", "",   long_line};
    for (const std::string &line : sent) {
        send(line);
        EXPECT_EQ(read_bytes(1), ack) << "line: " << line.substr(0, 20);
    }
    std::string expected_log =
        "accel 250\ngo\n\x01\xfe\x7f#\nspeed 5\n\n" + std::string(4096, 'x') + "\n";
    EXPECT_EQ(read_file(path("log")), expected_log);

    // A program closing and reopening the port still finds the board.
    reopen();
    send("rv");
    EXPECT_EQ(read_bytes(6), ack + " 2P1 ");
    EXPECT_EQ(device(), std::filesystem::read_symlink(link_path()).string());
}

struct RevisionCase {
    const char *name;
    std::vector<std::string> args;
    std::string reply; // what follows the acknowledgement of "rv"
};
// Test listings name a case, not its bytes.
void PrintTo(const RevisionCase &c, std::ostream *os) { *os << c.name; }

class RevisionTest : public BoardProcess, public ::testing::WithParamInterface<RevisionCase> {};

TEST_P(RevisionTest, ReplyFollowsTheAcknowledgement)
{
    start(GetParam().args);
    send("rv");
    // Wait for more than any reply could hold, so a missing or extra byte shows.
    EXPECT_EQ(read_bytes(8, quiet_ms), ack + GetParam().reply);
}

INSTANTIATE_TEST_SUITE_P(Board, RevisionTest,
                         ::testing::Values(RevisionCase{"Default", {}, " 2P1 "},
                                           RevisionCase{"Other", {"--revision", " 3P0 "}, " 3P0 "},
                                           RevisionCase{
                                               "ShortSendsJustThose", {"--revision", "2P"}, "2P"},
                                           RevisionCase{"Silent", {"--revision-silent"}, ""}),
                         [](const auto &info) { return std::string(info.param.name); });

struct FaultCase {
    const char *name;
    std::vector<std::string> args;
    std::string answers; // the answers to three lines, in order
};
void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.name; }

class FaultTest : public BoardProcess, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, AnswersToThreeLines)
{
    start(GetParam().args);
    std::string got;
    for (const char *line : {"go", "rv", "stop"}) {
        send(line);
        // "rv" may bring its reply: take whatever comes for each line.
        got += read_bytes(6, quiet_ms);
    }
    EXPECT_EQ(got, GetParam().answers);
}

INSTANTIATE_TEST_SUITE_P(Board, FaultTest,
                         ::testing::Values(FaultCase{"Healthy", {}, "\x06\x06 2P1 \x06"},
                                           FaultCase{"FailAfterOne", {"--fail-after", "1"}, "\x06"},
                                           FaultCase{"FailAfterZero", {"--fail-after", "0"}, ""},
                                           FaultCase{
                                               "WrongByte", {"--wrong-byte"}, "\x15\x15 2P1 \x15"},
                                           FaultCase{"Silent", {"--silent"}, ""}),
                         [](const auto &info) { return std::string(info.param.name); });

class SignalTest : public BoardProcess, public ::testing::WithParamInterface<int> {};

TEST_P(SignalTest, EndsCleanlyAndRemovesItsSymlink)
{
    start({"--state", path("state")});
    send("ona");
    ASSERT_EQ(read_bytes(1), ack);
    ASSERT_TRUE(std::filesystem::is_symlink(link_path()));
    EXPECT_EQ(stop(GetParam()), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link_path())));
}

INSTANTIATE_TEST_SUITE_P(Board, SignalTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto &info) { return info.param == SIGTERM ? "Term" : "Int"; });

} // namespace

namespace {

// Exit status and stdout of the simulator run with `args` (it must end by itself).
std::pair<int, std::string> run_board(const std::string &args)
{
    std::string cmd = GYROVAN_BIN_DIR "/gyrovan-board " + args + " 2>/dev/null";
    FILE *p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(BoardOptions, HelpListsEveryOptionAndBadOnesAreRefused)
{
    auto [rc, help] = run_board("--help");
    EXPECT_EQ(rc, 0);
    for (const char *name : {"--link",
                             "--baud",
                             "--log",
                             "--state",
                             "--image-out",
                             "--revision ",
                             "--revision-silent",
                             "--revision-after-download",
                             "--silent",
                             "--fail-after",
                             "--wrong-byte",
                             "--bell-delay",
                             "--late-bell",
                             "--lose-bell",
                             "--bell-storm",
                             "--loader-fail-after",
                             "--loader-ack-delay",
                             "--loader-jam-after",
                             "--unplug-after",
                             "--replug-after",
                             "--help"})
        EXPECT_NE(help.find(name), std::string::npos) << name;

    for (const char *bad :
         {"--bogus", "--baud x", "--fail-after -1", "--bell-storm 0", "extra", "--lose-bell",
          "--unplug-after x", "--replug-after -5", "--loader-jam-after 0"})
        EXPECT_EQ(run_board(bad).first, 2) << bad;
}

} // namespace
