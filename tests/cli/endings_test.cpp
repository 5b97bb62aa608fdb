// How gyrovan-cli ends a port's work: outcomes from the parts' results, not
// from their words; a motor off at every ending; a board good only when it is.
#include "tests/cli/cli.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <unistd.h>

namespace {
using Lines = std::vector<std::string>;

// The simulator's state file as key to value.
std::map<std::string, std::string> state_of(const std::string &path)
{
    std::map<std::string, std::string> state;
    // Splits at the first '=', so a value may hold further ones. Lines without '=' are skipped,
    // and a repeated key keeps its last value.
    for (const std::string &line : cl::lines_of(path))
        if (const auto eq = line.find('='); eq != std::string::npos)
            state[line.substr(0, eq)] = line.substr(eq + 1);
    return state;
}

// A board with a state file beside its log.
class StatefulBoard : public kit::Board {
  public:
    // Unlike cl::Board, which leaves the third path empty, this one names a state file, so state()
    // can be read back.
    StatefulBoard(const cl::TempDir &dir, const std::string &name)
        : kit::Board({dir.path(name), dir.path(name + ".log"), dir.path(name + ".state"),
                      dir.path(name + ".image")})
    {
    }
};

struct Reworded {
    const char *what;
    std::vector<std::string> board;
    std::vector<std::string> args; // IMAGE and SET stand for the files
    // The status expected of both runs, the plain one and the reworded one.
    int exit;
};

TEST(CommandLineEndings, ARewordedMessageChangesNoExitStatus)
{
    // Each outcome a message used to tell: the download's, the revision
    // check's and the connection's.
    const std::vector<Reworded> table = {
        {"download completed", {}, {"flash", "IMAGE"}, 0},
        {"download not acknowledged", {"--loader-fail-after", "3"}, {"flash", "IMAGE"}, 9},
        {"another revision after the download", {"--revision", " 2P3 "}, {"flash", "IMAGE"}, 7},
        {"configure: another revision", {"--revision", " 2P3 "}, {"configure", "SET"}, 7},
        {"configure: invalid firmware", {"--revision", " 2X1 "}, {"configure", "SET"}, 7},
        {"configure: accepted", {}, {"configure", "SET"}, 0},
        {"probe: invalid firmware", {"--revision", " 2X1 "}, {"probe"}, 7},
    };
    for (const Reworded &c : table) {
        SCOPED_TRACE(c.what);
        cl::TempDir dir;
        cl::write_file(dir.path("stepper.s19"), cl::srecord_image(1500));
        cl::write_file(dir.path("set.ini"), cl::settings_text({{0, 250}, {1, 800}, {2, 250}}));
        // a board each: a failed download leaves one in its loader
        cl::Board board(dir, "board"), second(dir, "second");
        std::vector<std::string> options{"--baud", "0"};
        options.insert(options.end(), c.board.begin(), c.board.end());
        ASSERT_TRUE(board.start(options));
        ASSERT_TRUE(second.start(options));
        // Fills in the paths of this case's files and the link of the given board, so both runs
        // differ in their port alone.
        auto args_for = [&](const cl::Board &b) {
            std::vector<std::string> args{"--json", "--port", b.link()};
            for (const std::string &a : c.args)
                args.push_back(a == "IMAGE" ? dir.path("stepper.s19")
                               : a == "SET" ? dir.path("set.ini")
                                            : a);
            return args;
        };
        // The first run is the real program. The second is the worker in a child process with its
        // texts reversed. Equal statuses mean that no outcome is read out of a message.
        const cl::Run plain = cl::run_cli(args_for(board));
        const cl::Run reworded = cl::run_worker_reworded(args_for(second));
        EXPECT_EQ(plain.status, c.exit) << plain.out << plain.err;
        EXPECT_EQ(reworded.status, c.exit) << reworded.out;
        // The status must also stand in the worker's result object, not just in how the process
        // ended.
        EXPECT_NE(reworded.out.find("\"exit\":" + std::to_string(c.exit)), std::string::npos)
            << reworded.out;
    }
}

struct Ending {
    const char *what;
    std::vector<std::string> board;
    int exit;
    // Sought in the raw JSON output, where quotes inside a string carry a backslash. That is why
    // the second case's text spells them that way.
    const char *reason;
};

TEST(CommandLineEndings, ARunTableThatFailsLeavesTheMotorOffAndTheBoardNotReset)
{
    // Two rows, three passes: six moves unless something ends the run.
    const std::string table_file = cl::settings_text(
        {{0, 5000}, {1, 2000}, {2, 5000}, {12, 1}, {13, 100}, {25, 10}, {14, 200}, {26, 10}});
    // Losing bell 2 hits "m 200" of the first pass. In the other case 13 + 3 = 16 lines are
    // answered, so the 17th, the second "m 100", gets nothing: the unchanged wait is not sent
    // again.
    const std::vector<Ending> table = {
        {"a bell that never comes", {"--lose-bell", "2"}, 5, "no bell within"},
        // 13 lines of the connection and its batch, "w 10", "m 100", "m 200",
        // then the second pass's first move goes unanswered
        {"a move line unanswered", {"--fail-after", "16"}, 5, "\\\"m 100\\\": no answer"},
    };
    for (const Ending &c : table) {
        SCOPED_TRACE(c.what);
        cl::TempDir dir;
        cl::write_file(dir.path("table.ini"), table_file);
        StatefulBoard board(dir, "board");
        // With a fixed bell delay of 30 ms the passes take little time, whatever speeds the table
        // asks for.
        std::vector<std::string> options{"--baud", "0", "--bell-delay", "30"};
        options.insert(options.end(), c.board.begin(), c.board.end());
        ASSERT_TRUE(board.start(options));
        const cl::Run run = cl::run_cli(
            {"--json", "--port", board.link(), "run-table", dir.path("table.ini"), "--passes", "3"},
            40);
        EXPECT_EQ(run.status, c.exit) << run.out << run.err;
        EXPECT_NE(run.out.find(c.reason), std::string::npos) << run.out;
        const Lines got = cl::lines_of(board.log());
        ASSERT_FALSE(got.empty());
        // The board logs lines it does not answer, so the closing "off" can be checked even after
        // its answers have stopped.
        EXPECT_EQ(got.back(), "off");
        // nothing after the failure sets the board up again
        const auto first_move = std::find(got.begin(), got.end(), "m 100");
        // The search begins at the first move, so a "reset" sent while connecting does not count.
        EXPECT_EQ(std::find(first_move, got.end(), "reset"), got.end());
        // The state is checked only where the board still answers its lines. There the lost bell
        // must leave the stepper both stopped and disabled.
        if (c.exit == 5 && std::string(c.what).starts_with("a bell")) {
            const auto state = state_of(board.state());
            EXPECT_EQ(state.at("stepper.running"), "0");
            EXPECT_EQ(state.at("stepper.enabled"), "0");
        }
    }
}

TEST(CommandLineEndings, RunSpeedWaitsForTheDecelerationBeforeOff)
{
    // From speed 800: 0.1 s to stop at 8000 steps/s², 1.6 s at 500.
    std::map<int, double> seconds;
    // Two runs that differ only in their deceleration, so the start-up and connection times cancel
    // out when the durations are subtracted.
    for (int decel : {8000, 500}) {
        cl::TempDir dir;
        cl::Board board(dir, "board");
        ASSERT_TRUE(board.start({"--baud", "0"}));
        cl::write_file(dir.path("run.ini"),
                       cl::settings_text({{0, 8000}, {1, 800}, {2, double(decel)}, {12, 1}}));
        const cl::Run run = cl::run_cli(
            {"--json", "--port", board.link(), "run-speed", dir.path("run.ini"), "0.3"});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        const Lines got = cl::lines_of(board.log());
        // The next check steps back three lines from the end, which needs at least three to be
        // there.
        ASSERT_GE(got.size(), 3u);
        // "stop" only begins the slowing down. "off" must come last, once the motor has had time
        // to stand still.
        EXPECT_EQ(Lines(got.end() - 3, got.end()), (Lines{"go", "stop", "off"}));
        // The duration is the one the program reports in its result. A missing port or member
        // makes at() throw, which fails the test.
        seconds[decel] = std::stod(cl::results(run.out).at(board.link()).at("seconds"));
    }
    // The ramps differ by 1.6 - 0.1 = 1.5 s. The bound of 1.2 leaves 0.3 s for scatter between the
    // runs, while a fixed pause before "off" would give a difference near 0.
    EXPECT_GT(seconds[500] - seconds[8000], 1.2);
}

TEST(CommandLineEndings, AnInterruptDuringAFlashEndsWithinASecond)
{
    cl::TempDir dir;
    cl::Board board(dir, "board");
    // At 9600 baud, about 960 bytes a second, an image of some 20000 bytes takes around 20 s, so a
    // signal after 2.5 s falls well inside the download.
    ASSERT_TRUE(board.start({"--baud", "9600"}));
    cl::write_file(dir.path("stepper.s19"), cl::srecord_image(20000));
    const double signal_at = 2.5;
    const cl::Run run =
        cl::run_cli({"--json", "--port", board.link(), "flash", dir.path("stepper.s19")}, 30,
                    signal_at, SIGTERM);
    // 128 + 15, the number for SIGTERM.
    EXPECT_EQ(run.status, 143) << run.out << run.err;
    // run.seconds counts from the start of the program, so the signal time is taken off. The
    // second also has to cover the short lateness with which run_cli sends the signal.
    EXPECT_LT(run.seconds - signal_at, 1.0);
    // nothing follows the cut record into the loader
    EXPECT_NE(cl::lines_of(board.log()).back(), "off");
}

struct Probe {
    const char *what;
    std::vector<std::string> board;
    std::vector<std::string> options;
    int exit;
    // These runs go without --json. A refusal puts a colon before the quoted reply, while an
    // accepted revision is followed by a comma and the remark, so the texts tell the two apart.
    const char *said; // on the readable line
};

TEST(CommandLineEndings, ProbePassesOnlyTheExpectedRevisionUnlessAnyIsAccepted)
{
    const std::vector<Probe> table = {
        {"expected", {}, {}, 0, "probe done"},
        {"another revision", {"--revision", " 2P3 "}, {}, 7, "another revision: \" 2P3 \""},
        {"invalid firmware", {"--revision", " 2X1 "}, {}, 7, "invalid firmware: \" 2X1 \""},
        {"another revision accepted",
         {"--revision", " 2P3 "},
         {"--any-revision"},
         0,
         "revision \" 2P3 \", another revision"},
        {"invalid firmware accepted",
         {"--revision", " 2X1 "},
         {"--any-revision"},
         0,
         ", invalid firmware"},
    };
    for (const Probe &c : table) {
        SCOPED_TRACE(c.what);
        cl::TempDir dir;
        cl::Board board(dir, "board");
        std::vector<std::string> options{"--baud", "0"};
        options.insert(options.end(), c.board.begin(), c.board.end());
        ASSERT_TRUE(board.start(options));
        std::vector<std::string> args = c.options;
        // The case's own options go in front of the port and the command.
        args.insert(args.end(), {"--port", board.link(), "probe"});
        const cl::Run run = cl::run_cli(args);
        EXPECT_EQ(run.status, c.exit) << run.out << run.err;
        EXPECT_NE(run.out.find(c.said), std::string::npos) << run.out;
        // words, never code names
        EXPECT_EQ(run.out.find('_'), std::string::npos) << run.out;
    }
}

struct Refused {
    const char *what;
    // The capital words are replaced by paths in the loop below, and anything else is passed on as
    // it stands.
    std::vector<std::string> args; // BOARD, LINK, IMAGE, TABLE as in the test
    int exit;
    const char *said;
};

TEST(CommandLineEndings, InputsAndPortsRefusedBeforeAnyLineGoesOut)
{
    // All cases share one board, so a single look at its log after the loop covers every one of
    // them.
    cl::TempDir dir;
    cl::Board board(dir, "board");
    ASSERT_TRUE(board.start({"--baud", "0"}));
    // The board's link is itself a symlink to its terminal. The alias adds a second step, so the
    // two ports are seen as equal only when both are resolved to the end.
    std::filesystem::create_symlink(board.link(), dir.path("alias"));
    // Both images hold well-formed records, so only the missing one is at fault: 03 + 00 + 00
    // gives FC as its complement, and 13 plus the bytes 00 to 0F (78) gives 8B, whose complement
    // is 74.
    cl::write_file(dir.path("end-only.s19"), "S9030000FC\n");
    cl::write_file(dir.path("no-end.s19"), "S1130000000102030405060708090A0B0C0D0E0F74\n");
    // Only the first three values are set and no row has a step count, so the table has nothing to
    // move.
    cl::write_file(dir.path("empty-table.ini"), cl::settings_text({{0, 250}, {1, 800}, {2, 250}}));
    const std::vector<Refused> table = {
        {"a link and its target",
         {"--port", "BOARD", "--port", "ALIAS", "probe"},
         2,
         "same device"},
        {"./x and x", {"--port", "BOARD", "--port", "DOTTED", "probe"}, 2, "same device"},
        {"ESC in a line", {"--port", "BOARD", "send", "rv", "go\x1b"}, 8, "control byte 0x1B"},
        {"0x01 in a line", {"--port", "BOARD", "send", "a\x01"}, 8, "control byte 0x01"},
        {"DEL in a line", {"--port", "BOARD", "send", "a\x7f"}, 8, "control byte 0x7F"},
        {"an image of an end record alone",
         {"--port", "BOARD", "flash", "END_ONLY"},
         8,
         "no data record"},
        {"an image without its end record",
         {"--port", "BOARD", "flash", "NO_END"},
         8,
         "no end record"},
        {"a table with no move", {"--port", "BOARD", "run-table", "EMPTY_TABLE"}, 8, "no move"},
        {"the status of an internal fault is told",
         {"--help"},
         0,
         "1 no temporary directory or no \"Gyrovan.uir\""},
    };
    for (const Refused &c : table) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args;
        for (const std::string &a : c.args)
            args.push_back(a == "BOARD"         ? board.link()
                           : a == "ALIAS"       ? dir.path("alias")
                           : a == "DOTTED"      ? dir.path("./board")
                           : a == "END_ONLY"    ? dir.path("end-only.s19")
                           : a == "NO_END"      ? dir.path("no-end.s19")
                           : a == "EMPTY_TABLE" ? dir.path("empty-table.ini")
                                                : a);
        const cl::Run run = cl::run_cli(args, 20);
        EXPECT_EQ(run.status, c.exit) << run.out << run.err;
        // Some refusals may be told on stdout and others on stderr, so the text is looked for in
        // both.
        EXPECT_NE((run.out + run.err).find(c.said), std::string::npos) << run.out << run.err;
        // The reason must reach the user in words, not as the name used for it in the code.
        EXPECT_EQ(run.out.find("no_end_record"), std::string::npos) << run.out;
    }
    // An empty log shows that each refusal came before the first line to the board, the
    // connection's own lines included.
    EXPECT_EQ(cl::lines_of(board.log()), Lines{});
}

TEST(CommandLineEndings, ALogThatCannotBeWrittenIsNamedInTheResult)
{
    cl::TempDir dir;
    cl::Board board(dir, "board");
    ASSERT_TRUE(board.start({"--baud", "0"}));
    std::filesystem::create_directory(dir.path("logs"));
    // Builds the log's name as the program does: the leading slash goes and the others become
    // underscores, so "/tmp/x/board" gives "tmp_x_board". A different name would leave the link
    // below unused and the log would be written normally.
    std::string name = board.link().substr(1);
    for (char &c : name)
        if (c == '/')
            c = '_';
    // a full disk
    std::filesystem::create_symlink("/dev/full", dir.path("logs/" + name + ".commands.log"));
    const cl::Run run =
        cl::run_cli({"--json", "--log-dir", dir.path("logs"), "--port", board.link(), "probe"});
    // A log that cannot be written is a warning. It does not change the outcome of the work on the
    // board.
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const auto r = cl::results(run.out).at(board.link());
    ASSERT_EQ(r.count("warnings"), 1u) << run.out;
    EXPECT_NE(r.at("warnings").find("commands.log not written"), std::string::npos);
    // Told twice: in the result object for programs and on stderr for people.
    EXPECT_NE(run.err.find("commands.log not written"), std::string::npos) << run.err;
}

// The processes whose command line holds `text`.
std::vector<pid_t> processes_with(const std::string &text)
{
    std::vector<pid_t> found;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return found;
    while (dirent *e = ::readdir(proc)) {
        // Names that are not numbers, such as "self", give 0 and are passed over.
        const pid_t pid = std::atoi(e->d_name);
        if (pid <= 0)
            continue;
        // The arguments in this file are separated by NUL bytes, which std::string keeps, so the
        // search runs through all of them. A process that has ended meanwhile reads as empty and
        // does not match.
        std::ifstream in(std::string("/proc/") + e->d_name + "/cmdline", std::ios::binary);
        const std::string cmdline((std::istreambuf_iterator<char>(in)), {});
        // The second condition picks the worker alone and leaves out the gyrovan-cli that started
        // it, which has to survive to clean up.
        if (cmdline.find(text) != std::string::npos &&
            cmdline.find("--worker") != std::string::npos)
            found.push_back(pid);
    }
    ::closedir(proc);
    return found;
}

TEST(CommandLineEndings, TheTemporaryDirectoryOfAKilledWorkerIsRemoved)
{
    cl::TempDir dir;
    cl::Board board(dir, "board");
    ASSERT_TRUE(board.start({"--baud", "0"}));
    cl::write_file(dir.path("run.ini"), cl::settings_text({{0, 500}, {1, 800}, {2, 500}}));
    // Must exist before the run. The worker's temporary directory is made in it, and its path on
    // the worker's command line is what the search goes by.
    std::filesystem::create_directory(dir.path("tmp"));
    ::setenv("TMPDIR", dir.path("tmp").c_str(), 1);
    std::thread killer([&] {
        // Looks every 50 ms for about 5 s, far less than the 30 s asked of the motor, so the
        // worker is found while it still has work to do.
        for (int i = 0; i < 100; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (const auto pids = processes_with(dir.path("tmp")); !pids.empty()) {
                // Gives the worker time to get going, so the kill does not hit it right at its
                // start.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                for (pid_t pid : pids)
                    ::kill(pid, SIGKILL);
                return;
            }
        }
    });
    const cl::Run run =
        cl::run_cli({"--port", board.link(), "run-speed", dir.path("run.ini"), "30"}, 30);
    // The thread uses dir by reference and must be finished before the test returns.
    killer.join();
    // The killed worker must show as the program's own exit with 1. Had the signal ended the
    // program itself, run_cli would give 128 + 9 = 137.
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    // a TMPDIR where nothing can be made: status 1 before the board is touched
    ::setenv("TMPDIR", dir.path("none").c_str(), 1);
    // "none" was never created, so no temporary directory can be made in it.
    const cl::Run none = cl::run_cli({"--port", board.link(), "probe"});
    ::unsetenv("TMPDIR");
    EXPECT_EQ(none.status, 1) << none.out << none.err;
    EXPECT_NE(none.out.find("no temporary directory"), std::string::npos) << none.out;
    // The killed worker could not tidy up after itself, so an empty directory means that the
    // surviving program did. The second run adds nothing here, as its TMPDIR was another path.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path("tmp")));
}
} // namespace
