// A production bench's run of gyrovan-cli: a steps file on several ports, the
// bench record (reports, appended logs), time limits, retries, progress as
// JSON, quiet and dry runs.
#include "tests/cli/cli.h"

#include "cli/record.h"
#include "platform/common/serial_open.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <thread>

namespace {
using Lines = std::vector<std::string>;

// Turns a link into the name the program uses for that port's logs and reports: "/tmp/x/good"
// becomes "tmp_x_good". The link must start with a slash, since the first character is dropped
// unseen.
std::string file_name_of_link(const std::string &link)
{
    std::string name = link.substr(1);
    for (char &c : name)
        if (c == '/')
            c = '_';
    return name;
}

TEST(CommandLineRecord, Sha256OfKnownTexts)
{
    // the standard's own test vectors
    EXPECT_EQ(cli::sha256_hex(""),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // Three bytes, which fit in one 64-byte block together with the padding.
    EXPECT_EQ(cli::sha256_hex("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // These 56 bytes leave no room for the padding byte and the 8-byte length in the same block
    // (56 + 1 + 8 = 65), so a second block is needed.
    EXPECT_EQ(cli::sha256_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // Many blocks in a row: 1000000 / 64 is exactly 15625, so the padding gets a block of its own.
    EXPECT_EQ(cli::sha256_hex(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// Two boards get the same steps file. One runs it to the end; the other is refused at the first
// step, and its port must stop there without holding up the first.
TEST(CommandLineRecord, AStepsFileRunsOnEveryPortAndStopsAPortAtItsFirstFailure)
{
    cl::TempDir dir;
    const std::string image = cl::srecord_image(1200);
    cl::write_file(dir.path("stepper.s19"), image);
    const std::string settings = cl::settings_text({{0, 5000}, {1, 800}, {2, 5000}, {12, 1}});
    cl::write_file(dir.path("set.ini"), settings);
    cl::write_file(dir.path("bench.steps"), "# a production bench\n"
                                            "probe\n"
                                            "\n"
                                            "flash " +
                                                dir.path("stepper.s19") +
                                                "\n"
                                                "configure " +
                                                dir.path("set.ini") +
                                                "\n"
                                                "run-speed " +
                                                dir.path("set.ini") +
                                                " 0.2\n"
                                                "send rv \"speed 500\"\n"
                                                "off\n");
    cl::Board good(dir, "good"), other(dir, "other");
    ASSERT_TRUE(good.start({"--baud", "0"}));
    // another revision before and after its download: refused at the probe
    ASSERT_TRUE(other.start({"--baud", "0", "--revision", " 2P3 "}));
    const cl::Run run =
        cl::run_cli({"--json", "--report", dir.path("reports"), "--port", good.link(), "--port",
                     other.link(), "steps", dir.path("bench.steps")},
                    90);
    // The status of the failed port, although the other one completed its steps.
    EXPECT_EQ(run.status, 7) << run.out << run.err;
    // Kept in a variable because the references g and o below point into it.
    const auto results = cl::results(run.out);
    const auto &g = results.at(good.link());
    EXPECT_EQ(g.at("exit"), "0");
    for (const char *step :
         {"\"line\":2,\"command\":\"probe\"", "\"line\":4,\"command\":\"flash\"",
          "\"line\":6,\"command\":\"run-speed\"", "\"line\":8,\"command\":\"off\""})
        EXPECT_NE(g.at("steps").find(step), std::string::npos) << step << "\n" << g.at("steps");
    // The last five lines come from the last two steps: "rv" and "speed 500" from send, then
    // "offa", "offb" and "off" from the off command.
    const Lines got = cl::lines_of(good.log());
    EXPECT_EQ(Lines(got.end() - 5, got.end()), (Lines{"rv", "speed 500", "offa", "offb", "off"}));
    EXPECT_EQ(cl::read_file(good.image()), image);

    const auto &o = results.at(other.link());
    EXPECT_EQ(o.at("exit"), "7");
    // The result names the step that failed, by its line in the file and its command.
    EXPECT_EQ(o.at("step"), "{\"line\":2,\"command\":\"probe\"}");
    // nothing after the failing step
    EXPECT_EQ(cl::lines_of(other.log()), (Lines{"reset", "rv"}));

    // one report per port and run
    const std::string stem = dir.path("reports/" + file_name_of_link(good.link()) + ".");
    std::string report;
    // The rest of a report's name is not known here, so the directory is searched by its
    // beginning. The stem ends with a dot, which keeps a port whose name merely starts the same
    // from matching.
    for (const auto &e : std::filesystem::directory_iterator(dir.path("reports")))
        if (e.path().string().starts_with(stem))
            report = cl::read_file(e.path().string());
    ASSERT_FALSE(report.empty());
    // The elements are written as std::string because a braced list in a for loop needs one type
    // throughout. The report names the image without its directory, and the size and checksum tie
    // it to the exact file that was flashed.
    for (const std::string &part :
         {std::string("\"start\":\"20"), std::string("\"end\":\"20"),
          std::string("\"revision\":\" 2P1 \""),
          "{\"file\":\"stepper.s19\",\"size\":" + std::to_string(image.size()) + ",\"sha256\":\"" +
              cli::sha256_hex(image) + "\"}",
          "\"sha256\":\"" + cli::sha256_hex(settings) + "\"",
          std::string("\"command\":\"configure\",\"outcome\":\"done\",\"exit\":0,\"seconds\":")})
        EXPECT_NE(report.find(part), std::string::npos) << part << "\n" << report;
    // Counts the directory's entries: two ports give two reports, so the port that failed has one
    // as well.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path("reports")),
                            std::filesystem::directory_iterator()),
              2);
}

struct BadSteps {
    const char *what;
    const char *text;
    const char *said;
};

// The whole file is checked before the first step is run. In the first row two good probes stand
// before the bad line, and still the board must receive nothing.
TEST(CommandLineRecord, AStepsFileWithALineItCannotRunIsRefusedBeforeAnyBoard)
{
    cl::TempDir dir;
    cl::Board board(dir, "board");
    ASSERT_TRUE(board.start({"--baud", "0"}));
    const std::vector<BadSteps> table = {
        {"unknown command", "probe\nprobe\ndance\n", "line 3: unknown command dance"},
        {"missing argument", "flash\n", "line 1: flash: missing argument"},
        {"bad seconds", "# c\nrun-speed x.ini soon\n", "line 2: run-speed: SECONDS"},
        {"a steps file in a steps file", "steps other\n", "line 1: steps cannot be a step"},
        {"an open quote", "send \"rv\n", "line 1: a \" without its closing \""},
        {"nothing to run", "# only\n\n", "no step to run"},
    };
    for (const BadSteps &c : table) {
        SCOPED_TRACE(c.what);
        cl::write_file(dir.path("bad.steps"), c.text);
        const cl::Run run = cl::run_cli({"--port", board.link(), "steps", dir.path("bad.steps")});
        // A faulty steps file ends with the same status as a faulty command line, and the message
        // goes to stderr.
        EXPECT_EQ(run.status, 2) << run.out << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    }
    // One board serves the six rows, so a single look at its log at the end covers them together.
    EXPECT_EQ(cl::lines_of(board.log()), Lines{});
}

TEST(CommandLineRecord, LogsAreAppendedPerRunUnderAHeader)
{
    cl::TempDir dir;
    cl::Board board(dir, "board");
    ASSERT_TRUE(board.start({"--baud", "0"}));
    // Two separate runs write to the same log directory. If the second one replaced the file, "rv"
    // and the first header would be missing below.
    for (const char *line : {"rv", "go"}) {
        const cl::Run run =
            cl::run_cli({"--log-dir", dir.path("logs"), "--port", board.link(), "send", line});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
    }
    const std::string log = dir.path("logs/" + file_name_of_link(board.link()) + ".commands.log");
    EXPECT_EQ(cl::logged_lines(log), (Lines{"rv", "go"}));
    const Lines headers = cl::log_headers(log);
    // An ASSERT, since both headers are read by index below. The second must be that of the later
    // run, which shows that new entries go to the end.
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_NE(headers[1].find(" send go"), std::string::npos) << headers[1];
    EXPECT_TRUE(headers[0].starts_with("== 20")) << headers[0];
}

TEST(CommandLineRecord, APortPastItsTimeLimitEndsTimedOutWithTheMotorOff)
{
    cl::TempDir dir;
    cl::Board board(dir, "board");
    ASSERT_TRUE(board.start({"--baud", "0"}));
    cl::write_file(dir.path("run.ini"), cl::settings_text({{0, 500}, {1, 800}, {2, 500}}));
    // The limit of 3 seconds falls well inside the 60 seconds asked of run-speed, so the motor is
    // still meant to be running when the time is up.
    const cl::Run run = cl::run_cli({"--json", "--timeout", "3", "--port", board.link(),
                                     "run-speed", dir.path("run.ini"), "60"},
                                    30);
    EXPECT_EQ(run.status, 11) << run.out << run.err;
    // Leaves two seconds beyond the limit for switching the motor off and ending.
    EXPECT_LT(run.seconds, 5.0);
    const auto r = cl::results(run.out).at(board.link());
    EXPECT_EQ(r.at("outcome"), "timed-out");
    EXPECT_EQ(r.at("reason"), "timed out after 3 s");
    const Lines got = cl::lines_of(board.log());
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), "off");
}

TEST(CommandLineRecord, ABoardStillPoweringUpIsTriedAgain)
{
    // The same late board is tried without and with retries. The first turn shows that a single
    // try fails, so the success in the second is owed to the retries.
    for (int retries : {0, 3}) {
        SCOPED_TRACE(retries);
        cl::TempDir dir;
        cl::Board board(dir, "board");
        ASSERT_TRUE(board.start({"--baud", "0"}));
        // the board comes to life 1.5 s after the run began
        const pid_t board_pid = board.pid();
        ::kill(board_pid, SIGSTOP);
        // Wakes the simulator from a second thread, because this one is blocked in run_cli() until
        // the program ends. Until then the stopped process keeps its port but answers nothing.
        std::thread wake([board_pid] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            ::kill(board_pid, SIGCONT);
        });
        std::vector<std::string> args{"--json", "--port", board.link(), "probe"};
        // Put in front, so that the option stands before the command like the others.
        if (retries > 0)
            args.insert(args.begin(), {"--retries", std::to_string(retries)});
        const cl::Run run = cl::run_cli(args, 30);
        // Joined before the checks: a thread still joinable when it is destroyed would end the
        // whole test program.
        wake.join();
        const auto r = cl::results(run.out).at(board.link());
        if (retries == 0) {
            EXPECT_EQ(run.status, 5) << run.out;
            EXPECT_EQ(r.count("tries"), 0u);
        } else {
            EXPECT_EQ(run.status, 0) << run.out << run.err;
            // At least 2, not an exact number, because how many tries fall into the 1.5 seconds
            // depends on timing. Without retries the field is absent.
            EXPECT_GE(std::stoi(r.at("tries")), 2) << run.out;
            EXPECT_EQ(r.at("revision"), " 2P1 ");
        }
    }
}

TEST(CommandLineRecord, ProgressAsJsonLinesAndQuietRuns)
{
    cl::TempDir dir;
    cl::Board board(dir, "board");
    ASSERT_TRUE(board.start({"--baud", "0"}));
    cl::write_file(dir.path("stepper.s19"), cl::srecord_image(3000));
    cl::Run run = cl::run_cli(
        {"--progress", "json", "--port", board.link(), "flash", dir.path("stepper.s19")});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::string step = "{\"port\":\"" + board.link() +
                             "\",\"step\":{\"line\":0,\"command\":\"flash\"},\"fraction\":";
    EXPECT_NE(run.err.find(step + "0.50}"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(step + "1.00}"), std::string::npos) << run.err;
    // no other kind of line on stderr
    for (std::size_t at = 0, end; (end = run.err.find('\n', at)) != std::string::npos; at = end + 1)
        EXPECT_EQ(run.err[at], '{') << run.err.substr(at, end - at);

    run = cl::run_cli({"--quiet", "--port", board.link(), "send", "rv"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    // Quiet drops the progress and the closing summary, but the port's own result line stays.
    ASSERT_NE(run.out.find(board.link() + ": send done"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("1 port:"), std::string::npos) << run.out;
}

// A dry run must give the statuses a real one would, 8 for a missing file, 3 for a missing port
// and 4 for a busy one, while both boards' logs stay empty.
TEST(CommandLineRecord, ADryRunChecksEverythingAndTouchesNoBoard)
{
    cl::TempDir dir;
    cl::Board board(dir, "board"), held(dir, "held");
    ASSERT_TRUE(board.start({"--baud", "0"}));
    ASSERT_TRUE(held.start({"--baud", "0"}));
    cl::write_file(dir.path("stepper.s19"), cl::srecord_image(1000));
    cl::write_file(dir.path("set.ini"), cl::settings_text({{0, 250}, {1, 800}, {2, 250}}));
    cl::write_file(dir.path("good.steps"), "probe\nconfigure " + dir.path("set.ini") + "\nflash " +
                                               dir.path("stepper.s19") + "\n");
    cl::write_file(dir.path("missing.steps"), "probe\nflash " + dir.path("none.s19") + "\n");
    const cl::Run good = cl::run_cli(
        {"--json", "--dry-run", "--port", board.link(), "steps", dir.path("good.steps")});
    EXPECT_EQ(good.status, 0) << good.out << good.err;
    // The dry run lists the lines the configure step would send, made from the settings file: its
    // 250 shows up as "accel 250".
    EXPECT_NE(good.out.find("\"would_send\":[\"reset\",\"rv\",\"vel\",\"accel 250\""),
              std::string::npos)
        << good.out;
    const cl::Run missing =
        cl::run_cli({"--dry-run", "--port", board.link(), "steps", dir.path("missing.steps")});
    EXPECT_EQ(missing.status, 8) << missing.out << missing.err;
    EXPECT_NE(missing.out.find("none.s19: not found"), std::string::npos) << missing.out;
    const cl::Run absent = cl::run_cli({"--dry-run", "--port", dir.path("absent"), "probe"});
    EXPECT_EQ(absent.status, 3) << absent.out << absent.err;
    // another program holds this one, as the window would
    serial_open::Failure why;
    // Opened after the simulator has started, as the link must exist, and released after the run.
    // The expected 4 shows that a dry run does find out whether a port is free.
    const int fd = serial_open::open_exclusive(1, held.link(), why);
    ASSERT_GE(fd, 0) << why.text;
    const cl::Run busy = cl::run_cli({"--dry-run", "--port", held.link(), "probe"});
    serial_open::release(fd);
    EXPECT_EQ(busy.status, 4) << busy.out << busy.err;
    // Not even the revision was read: neither the checked port nor the held one received a line.
    EXPECT_EQ(cl::lines_of(board.log()), Lines{});
    EXPECT_EQ(cl::lines_of(held.log()), Lines{});
}
} // namespace
