// gyrovan-cli against board simulators: sixteen ports with one fault each
// flashed at once, the other commands, bad input and interruption.
#include "tests/cli/cli.h"

#include "platform/common/serial_open.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {
using Lines = std::vector<std::string>;

// One row of the fan-out test: how to start the simulator and what its port must come back with.
// The name doubles as the port's path inside the temporary directory and as the trace name in
// failures.
struct Port {
    std::string name;
    // A row without options still gets its Board object, but start() is not called for it, so the
    // path is either absent or whatever the test itself put there.
    std::vector<std::string> options; // the simulator's; none: no simulator
    // The status of this port alone, compared with the "exit" field of its JSON result. The
    // process as a whole has one status for the sixteen ports, checked separately.
    int exit;
    // what the simulator received; empty: not checked
    Lines received;
    // When false, the test asks for more than a difference: what the loader took must still be a
    // prefix of the image, and an empty text counts as one.
    bool image_whole; // its --image-out equals the image
};

// What a board receives for a completed download: "reset", "ud", every line
// of the image and the empty line that ends it, and the revision read that follows.
Lines flashed_lines(const std::string &image)
{
    Lines lines{"reset", "ud"};
    std::size_t at = 0;
    // The search for the newline happens in the loop condition, and the step moves past it. For
    // "ab\ncd\n", at 0 finds 2 and gives "ab", at 3 finds 5 and gives "cd", then at 6 finds
    // nothing and ends. Text after a last newline would be dropped, so the image has to end with
    // one.
    for (std::size_t end; (end = image.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(image.substr(at, end - at));
    lines.insert(lines.end(), {"", "reset", "rv"});
    return lines;
}

// One run of the program gets sixteen ports and one image, and each port is then judged by its own
// row. A fault on one board must not change the outcome, the received lines or the image of
// another.
TEST(CommandLine, SixteenPortsFlashedAtOnceEachWithItsOwnOutcome)
{
    // Declared before the boards, which are given a reference to it, so that it is destroyed after
    // them.
    cl::TempDir dir;
    // large enough to fill a jammed receiver's terminal
    const std::string image = cl::srecord_image(100 * 1024);
    const Lines flashed = flashed_lines(image);
    cl::write_file(dir.path("stepper.s19"), image);
    // A path that exists but is no serial port. Its row expects 3, the same status as the path
    // that does not exist.
    cl::write_file(dir.path("plain-file"), "not a port\n");

    // The order of the rows matters: boards[i] belongs to table[i], and the last check of the test
    // takes index 4 for "silent". "other" and "otherfixed" both start with revision " 2P3 " and
    // take the whole image; the first still reports " 2P3 " afterwards and ends with 7, the second
    // reports " 2P1 " and ends with 0.
    const std::vector<Port> table = {
        {"healthy1", {"--baud", "0"}, 0, flashed, true},
        {"healthy2", {"--baud", "0"}, 0, flashed, true},
        {"healthy3", {"--baud", "0"}, 0, flashed, true},
        {"healthy4", {"--baud", "0"}, 0, flashed, true},
        {"silent", {"--baud", "0", "--silent"}, 5, {"reset"}, false},
        {"wrong", {"--baud", "0", "--wrong-byte"}, 6, {"reset"}, false},
        {"fail0", {"--baud", "0", "--fail-after", "0"}, 5, {"reset"}, false},
        {"fail2", {"--baud", "0", "--fail-after", "2"}, 9, {}, false},
        {"loaderfail", {"--baud", "0", "--loader-fail-after", "20"}, 9, {}, false},
        {"jam", {"--baud", "0", "--loader-jam-after", "10"}, 9, {}, false},
        {"unplug", {"--baud", "0", "--unplug-after", "30"}, 10, {}, false},
        {"other", {"--baud", "0", "--revision", " 2P3 "}, 7, flashed, true},
        {"otherfixed",
         {"--baud", "0", "--revision", " 2P3 ", "--revision-after-download", " 2P1 "},
         0,
         flashed,
         true},
        {"busy", {"--baud", "0"}, 4, {}, false},
        {"missing", {}, 3, {}, false},
        {"plain-file", {}, 3, {}, false},
    };
    // Filled with one entry per row, also for rows without a simulator, so that the same index
    // serves both lists in the checks below.
    std::vector<std::unique_ptr<cl::Board>> boards;
    // JSON output is what cl::results() reads further down. The list is built in the order
    // options, command, file: "--json", the sixteen "--port" pairs, then "flash" and the image.
    std::vector<std::string> args{"--json"};
    for (const Port &p : table) {
        boards.push_back(std::make_unique<cl::Board>(dir, p.name));
        if (!p.options.empty()) {
            ASSERT_TRUE(boards.back()->start(p.options)) << p.name;
        }
        args.push_back("--port");
        args.push_back(dir.path(p.name));
    }
    // another program holds this one, as the window would
    serial_open::Failure why;
    // The test's own process holds the port while the program runs, which is what makes "busy" end
    // with 4 although its simulator is healthy. It can be opened only now, after the loop has
    // started that simulator.
    const int held = serial_open::open_exclusive(1, dir.path("busy"), why);
    ASSERT_GE(held, 0) << why.text;
    args.push_back("flash");
    args.push_back(dir.path("stepper.s19"));

    const cl::Run run = cl::run_cli(args, 120);
    // Released after the run has ended; an earlier release would let the program open the port and
    // flash the board.
    serial_open::release(held);
    // The table's exits range from 0 to 10, and the run ends with the highest of them, here that
    // of "unplug".
    EXPECT_EQ(run.status, 10) << run.err;
    const auto results = cl::results(run.out);
    // Failed ports must have a result too, even those that could not be opened. This is an EXPECT,
    // so that the loop below still runs and names the port that is missing.
    EXPECT_EQ(results.size(), table.size()) << run.out;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Port &p = table[i];
        SCOPED_TRACE(p.name);
        const auto found = results.find(dir.path(p.name));
        // An ASSERT, because the next line reads through the iterator, which must not be done with
        // end().
        ASSERT_NE(found, results.end()) << run.out;
        const auto &r = found->second;
        // The result's fields are texts, hence to_string. The outcome and the reason go into the
        // failure message, and the reason is looked up with count() first because a successful
        // port has none.
        EXPECT_EQ(r.at("exit"), std::to_string(p.exit))
            << r.at("outcome") << ": " << (r.count("reason") ? r.at("reason") : "");
        EXPECT_EQ(r.at("command"), "flash");
        // A reason goes with a failure and is absent on success, so the field's count is 1 or 0 to
        // match the exit.
        EXPECT_EQ(r.count("reason"), p.exit == 0 ? 0u : 1u);
        EXPECT_TRUE(r.count("seconds") && r.count("lines") && r.count("outcome"));
        // Rows that break off in the middle of the download leave this list empty and are judged
        // by their exit and by the part of the image the loader took.
        if (!p.received.empty()) {
            EXPECT_EQ(cl::lines_of(boards[i]->log()), p.received);
        }
        // For a port that took nothing this has to come back empty, which passes the checks for an
        // incomplete image: it differs from the image and is a prefix of length 0.
        const std::string got = cl::read_file(boards[i]->image());
        if (p.image_whole) {
            EXPECT_EQ(got, image);
            // An exit of 7 here means that the download was complete but the board still reports
            // another revision, so the result carries " 2P3 " instead of " 2P1 ".
            EXPECT_EQ(r.at("revision"), p.exit == 7 ? " 2P3 " : " 2P1 ");
        } else {
            EXPECT_NE(got, image);
            // what the loader took is the image's start, never anything else
            EXPECT_EQ(image.compare(0, got.size(), got), 0);
        }
    }
    // a board that answered no "reset" was not put in its loader
    EXPECT_EQ(cl::read_file(boards[4]->image()), "");
}

// A loader that answers out of turn fails the flash with status 9, and
// "records" counts only the lines the board acknowledged once each, whether
// its answers come at 9600 baud's pace or at once.
TEST(CommandLine, FlashCountsOnlyRecordsAcknowledgedOnce)
{
    cl::TempDir dir;
    const std::string image = cl::srecord_image(5600);
    cl::write_file(dir.path("stepper.s19"), image);
    // Four boards, one run. The two stray rows differ in pace alone and must give the same count,
    // which shows that the counting does not depend on how quickly the answers arrive.
    const struct {
        const char *name;
        std::vector<std::string> options;
        // The expected "records" field, as text. Stray answers set at 5 leave 4 counted, a jam set
        // at 3 leaves 2, while a loader that stops answering after 7 leaves the full 7.
        const char *records;
    } table[] = {
        {"stray_paced", {"--baud", "9600", "--loader-stray-acks", "5"}, "4"},
        {"stray_at_once", {"--baud", "0", "--loader-stray-acks", "5"}, "4"},
        {"jam_paced", {"--baud", "9600", "--loader-jam-after", "3"}, "2"},
        {"unanswered", {"--baud", "0", "--loader-fail-after", "7"}, "7"},
    };
    // Keeps the boards beyond the loop that starts them; as locals of the loop body they would be
    // destroyed before the program runs.
    std::vector<std::unique_ptr<cl::Board>> boards;
    std::vector<std::string> args{"--json"};
    for (const auto &row : table) {
        boards.push_back(std::make_unique<cl::Board>(dir, row.name));
        ASSERT_TRUE(boards.back()->start(row.options)) << row.name;
        args.insert(args.end(), {"--port", dir.path(row.name)});
    }
    args.insert(args.end(), {"flash", dir.path("stepper.s19")});

    const cl::Run run = cl::run_cli(args, 60);
    // Each of the four ports fails with 9, so the run does as well.
    EXPECT_EQ(run.status, 9) << run.err;
    const auto results = cl::results(run.out);
    for (const auto &row : table) {
        SCOPED_TRACE(row.name);
        const auto found = results.find(dir.path(row.name));
        ASSERT_NE(found, results.end()) << run.out;
        EXPECT_EQ(found->second.at("exit"), "9");
        EXPECT_EQ(found->second.at("records"), row.records);
    }
}

// The same kind of run without "--json": one healthy and one silent board, checked by searching
// for pieces of the text meant for people.
TEST(CommandLine, ReadableLinesAndASummaryWithoutJson)
{
    cl::TempDir dir;
    cl::Board good(dir, "good"), silent(dir, "silent");
    ASSERT_TRUE(good.start({"--baud", "0"}));
    ASSERT_TRUE(silent.start({"--baud", "0", "--silent"}));
    const cl::Run run = cl::run_cli({"--port", good.link(), "--port", silent.link(), "probe"});
    // One failed port is enough to fail the run, even though the other one was done.
    EXPECT_EQ(run.status, 5);
    EXPECT_NE(run.out.find(good.link() + ": probe done"), std::string::npos) << run.out;
    // The revision is printed in quotes with its blanks kept, so " 2P1 " must appear with the
    // space on both sides.
    EXPECT_NE(run.out.find("revision \" 2P1 \""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(silent.link() + ": probe no-answer"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("no answer from the board on " + silent.link()), std::string::npos);
    // The summary counts ports by outcome and repeats the status the process ends with, so this 5
    // and the one checked above belong together.
    EXPECT_NE(run.out.find("2 ports: 1 done, 1 failed; exit 5"), std::string::npos) << run.out;
}

// A board that acknowledges "rv" and sends nothing after it is told as that,
// by the probe and by a connection alike, not as a silent one.
TEST(CommandLine, ABoardThatSendsNoRevisionIsToldSo)
{
    cl::TempDir dir;
    cl::Board board(dir, "board");
    ASSERT_TRUE(board.start({"--baud", "0", "--revision-silent"}));
    cl::write_file(dir.path("set.ini"), cl::settings_text({}));
    // Both commands run in turn against the same board. The probe reads the revision as its
    // purpose, while configure reads it when it connects, and both have to give the same reason.
    for (const Lines &command : {Lines{"probe"}, Lines{"configure", dir.path("set.ini")}}) {
        SCOPED_TRACE(command.front());
        Lines args{"--json", "--port", board.link()};
        args.insert(args.end(), command.begin(), command.end());
        const cl::Run run = cl::run_cli(args);
        EXPECT_EQ(run.status, 5) << run.out << run.err;
        // Copied rather than referenced, so the fields do not depend on the life of the map they
        // were taken from.
        const auto r = cl::results(run.out).at(board.link());
        // The status is 5, as for a silent board, so the reason is what tells the two cases apart.
        // The field for the revision must be absent, not present and empty.
        EXPECT_EQ(r.at("reason"), "the board acknowledged rv but sent no revision");
        EXPECT_EQ(r.count("revision"), 0u);
    }
}

TEST(CommandLine, ConfigureSendsTheFileAndEndsWithOff)
{
    cl::TempDir dir;
    cl::Board board(dir, "board");
    ASSERT_TRUE(board.start({"--baud", "0"}));
    // out of the inputs' ranges: held as the window's inputs hold them
    cl::write_file(dir.path("set.ini"), cl::settings_text({{0, 250},
                                                           {1, 20000},
                                                           {2, 0},
                                                           {3, 1},
                                                           {4, 2},
                                                           {5, 3},
                                                           {6, 2},
                                                           {9, 1},
                                                           {12, 1},
                                                           {37, 1},
                                                           {53, 7}}));
    const cl::Run run = cl::run_cli({"--json", "--port", board.link(), "--log-dir",
                                     dir.path("logs"), "configure", dir.path("set.ini")});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    // The complete exchange in order, so an extra, missing or moved line fails the test. The
    // file's 20000 for setting 1 goes out as "speed 10000" and its 0 for setting 2 as "decel 1".
    // The closing "off" belongs to the command itself and is not in the file.
    const Lines expected = {"reset",   "rv",      "pos",  "accel 250", "speed 10000",
                            "decel 1", "for",     "pos",  "atork 1",   "rtork 2",
                            "dtork 3", "htork 0", "half", "off"};
    EXPECT_EQ(cl::lines_of(board.log()), expected);
    // the port's own commands.log holds the same lines
    std::string name = board.link().substr(1);
    // Builds the log's name as the program does: the leading slash is already cut off, and the
    // others become underscores, so "/tmp/x/board" gives "tmp_x_board.commands.log". A change to
    // the program's naming has to be repeated here.
    for (char &c : name)
        if (c == '/')
            c = '_';
    EXPECT_EQ(cl::logged_lines(dir.path("logs/" + name + ".commands.log")), expected);
    const auto r = cl::results(run.out).at(board.link());
    // The "lines" field counts what was sent to the board, with the reset, the revision read and
    // the final "off" included: 14 here.
    EXPECT_EQ(r.at("lines"), std::to_string(expected.size()));
    EXPECT_EQ(r.at("revision"), " 2P1 ");
}

// The table holds two moves, 100 and 200, with a wait of 10 for both, and is run for three passes.
// The board's log then shows which moves went out and in what order.
TEST(CommandLine, RunTableRunsTheMovesOfEveryPassOnTheBells)
{
    cl::TempDir dir;
    cl::Board board(dir, "board");
    ASSERT_TRUE(board.start({"--baud", "0", "--bell-delay", "30"}));
    cl::write_file(dir.path("table.ini"), cl::settings_text({{0, 5000},
                                                             {1, 2000},
                                                             {2, 5000},
                                                             {6, 2},
                                                             {9, 1},
                                                             {12, 1},
                                                             {13, 100},
                                                             {25, 10},
                                                             {14, 200},
                                                             {26, 10},
                                                             {37, 0}}));
    const cl::Run run = cl::run_cli(
        {"--json", "--port", board.link(), "run-table", dir.path("table.ini"), "--passes", "3"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const auto r = cl::results(run.out).at(board.link());
    // Two moves in each of three passes make 6; the wait line is not counted as a move.
    EXPECT_EQ(r.at("moves"), "6");
    Lines moves;
    // Keeps the move and wait lines and leaves out the setup. The blank after the letter is part
    // of the test, so a longer command that starts with the same letter is not picked up.
    for (const std::string &line : cl::lines_of(board.log()))
        if (line.starts_with("m ") || line.starts_with("w "))
            moves.push_back(line);
    // one wait line for the whole stretch of equal waits
    EXPECT_EQ(moves, (Lines{"w 10", "m 100", "m 200", "m 100", "m 200", "m 100", "m 200"}));
    EXPECT_EQ(cl::lines_of(board.log()).back(), "off");
}

// The run is asked for 60 seconds and is broken off by a signal long before that. The motor must
// be off by the time the program ends, whichever of the two signals came.
TEST(CommandLine, InterruptedRunSwitchesTheMotorOffFirst)
{
    cl::TempDir dir;
    cl::Board board(dir, "board");
    ASSERT_TRUE(board.start({"--baud", "0"}));
    cl::write_file(dir.path("run.ini"), cl::settings_text({{0, 500}, {1, 800}, {2, 500}, {12, 1}}));
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        const cl::Run run =
            cl::run_cli({"--json", "--port", board.link(), "run-speed", dir.path("run.ini"), "60"},
                        30, 3.5, sig);
        // The usual 128 plus the signal's number: 128 + 15 = 143 for SIGTERM and 128 + 2 = 130 for
        // SIGINT.
        EXPECT_EQ(run.status, sig == SIGTERM ? 143 : 130) << run.out << run.err;
        const Lines got = cl::lines_of(board.log());
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.back(), "off");
        // Shows that the motor had been started; without this, a run interrupted before "go" would
        // pass the check for the last line too.
        EXPECT_NE(std::find(got.begin(), got.end(), "go"), got.end());
        // An interrupted run goes straight to "off" and leaves out the "stop" that a run ending by
        // itself sends first.
        EXPECT_EQ(std::find(got.begin(), got.end(), "stop"), got.end());
        EXPECT_NE(run.out.find("\"outcome\":\"interrupted\""), std::string::npos);
    }
}

TEST(CommandLine, RunSpeedRunsForItsSecondsAndStops)
{
    cl::TempDir dir;
    cl::Board board(dir, "board");
    ASSERT_TRUE(board.start({"--baud", "0"}));
    cl::write_file(dir.path("run.ini"), cl::settings_text({{0, 500}, {1, 800}, {2, 500}, {12, 1}}));
    const cl::Run run =
        cl::run_cli({"--port", board.link(), "run-speed", dir.path("run.ini"), "0.5"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const Lines got = cl::lines_of(board.log());
    // Guards the iterator arithmetic below, which steps back three lines from the end.
    ASSERT_GE(got.size(), 4u);
    // The lines before these are the connection and the settings, so the comparison takes the last
    // three alone: started, stopped after the 0.5 seconds, then switched off.
    EXPECT_EQ(Lines(got.end() - 3, got.end()), (Lines{"go", "stop", "off"}));
}

TEST(CommandLine, SendAndOff)
{
    cl::TempDir dir;
    cl::Board board(dir, "board");
    ASSERT_TRUE(board.start({"--baud", "0"}));
    // "Go" is written with a capital on purpose: the board's log below must show it unchanged.
    cl::Run run = cl::run_cli({"--json", "--port", board.link(), "send", "rv", "Go"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("{\"line\":\"rv\",\"outcome\":\"acknowledged\""), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\"reply\":\" 2P1 \""), std::string::npos) << run.out;
    run = cl::run_cli({"--port", board.link(), "off"});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    // The log covers both runs. The send added its two lines and nothing around them, neither a
    // reset before nor an "off" after; the last three lines come from the separate off command.
    EXPECT_EQ(cl::lines_of(board.log()), (Lines{"rv", "Go", "offa", "offb", "off"}));
}

// A command line that cannot succeed, or that needs no board, with the status and a piece of text
// it must give. BOARD, DIR and the file names are replaced by real paths before the run.
struct BadInput {
    const char *what;
    std::vector<std::string> args; // BOARD stands for a healthy simulator's link
    int exit;
    // An empty text is found at position 0 of whatever was printed, so such a row checks the
    // status alone.
    const char *said; // in stdout or stderr
};

TEST(CommandLine, BadInputGetsOneReasonAndItsStatusNeverAHang)
{
    cl::TempDir dir;
    cl::Board board(dir, "board");
    ASSERT_TRUE(board.start({"--baud", "0"}));
    cl::write_file(dir.path("word.ini"), "speed\n");
    cl::write_file(dir.path("bad.s19"), "S1 not hex\n");
    // Status 2 is for the command line, 8 for a file or text that cannot be used, 3 for the port.
    // The 68 characters are one more than the 67 allowed. "/a/b" and "/a_b" both turn into the log
    // name "a_b"; the expected 2 instead of 3 shows that this is found before a port is opened.
    const std::vector<BadInput> table = {
        {"unknown command", {"--port", "BOARD", "dance"}, 2, "unknown command dance"},
        {"unknown option", {"--fast", "--port", "BOARD", "probe"}, 2, "unknown option --fast"},
        {"no port", {"probe"}, 2, "no --port given"},
        {"missing argument", {"--port", "BOARD", "flash"}, 2, "missing argument"},
        {"bad seconds", {"--port", "BOARD", "run-speed", "x.ini", "soon"}, 2, "SECONDS"},
        {"missing settings", {"--port", "BOARD", "configure", "none.ini"}, 8, "no such file"},
        {"refused settings", {"--port", "BOARD", "configure", "word.ini"}, 8, "line 1"},
        {"settings directory", {"--port", "BOARD", "configure", "."}, 8, "not loaded"},
        {"missing image", {"--port", "BOARD", "flash", "none.s19"}, 8, "none.s19"},
        {"broken image", {"--port", "BOARD", "flash", "bad.s19"}, 8, "line 1"},
        {"a directory as port", {"--port", "DIR", "probe"}, 3, "DIR"},
        {"a line too long",
         {"--port", "BOARD", "send", std::string(68, 'x')},
         8,
         "at most 67 characters"},
        {"same device twice", {"--port", "BOARD", "--port", "BOARD", "probe"}, 2, "same device"},
        {"logs of two ports under one name",
         {"--log-dir", "logs", "--port", "/a/b", "--port", "/a_b", "probe"},
         2,
         "would share their logs"},
        {"list needs no port", {"list"}, 0, ""},
        {"help", {"--help"}, 0, "Usage: gyrovan-cli"},
        {"version", {"--version"}, 0, "gyrovan-cli 2.0"},
    };
    for (const BadInput &c : table) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args;
        // Taken by value, because the placeholders are replaced in the copy and the table stays as
        // it is.
        for (std::string a : c.args) {
            // File names are moved into the temporary directory by their ending, also those that
            // were not written there, such as "none.ini": the program then meets a path that is
            // truly missing.
            if (a == "BOARD")
                a = board.link();
            else if (a == "DIR")
                a = dir.path("");
            else if (a.ends_with(".ini") || a.ends_with(".s19") || a == ".")
                a = dir.path(a);
            args.push_back(a);
        }
        const cl::Run run = cl::run_cli(args, 20);
        EXPECT_EQ(run.status, c.exit) << run.out << run.err;
        std::string said = c.said;
        if (said == "DIR")
            said = dir.path("");
        // Output and errors are searched as one text, since the table does not say which of the
        // two carries the message.
        EXPECT_NE((run.out + run.err).find(said), std::string::npos) << run.out << run.err;
    }
    // nothing of the refused files reached the board
    for (const std::string &line : cl::lines_of(board.log()))
        EXPECT_TRUE(line == "reset" || line == "rv") << line;
}
} // namespace

namespace {
// A board whose firmware configure must refuse, with the lines it may receive up to the refusal
// and a piece of the reason.
struct Refusal {
    const char *what;
    std::vector<std::string> board;
    Lines received;
    const char *reason;
};

TEST(CommandLine, ConfigureAcceptsNoOtherFirmwareAndAsksNothing)
{
    // A readable but different revision is refused after one read. The invalid one is reset and
    // read a second time before the refusal. In both cases "off" is the last line and no setting
    // is sent.
    const std::vector<Refusal> table = {
        {"another revision", {"--revision", " 2P3 "}, {"reset", "rv", "off"}, "\" 2P3 \""},
        // the window would replace it at once; with no image named nothing is sent
        {"invalid firmware",
         {"--revision", " 2X1 "},
         {"reset", "rv", "reset", "rv", "off"},
         "invalid firmware"},
    };
    for (const Refusal &c : table) {
        SCOPED_TRACE(c.what);
        // A new directory and board for each row, so the log compared below holds the lines of
        // this row alone.
        cl::TempDir dir;
        cl::Board board(dir, "board");
        std::vector<std::string> options{"--baud", "0"};
        options.insert(options.end(), c.board.begin(), c.board.end());
        ASSERT_TRUE(board.start(options));
        cl::write_file(dir.path("set.ini"), cl::settings_text({{0, 250}, {1, 800}, {2, 250}}));
        const cl::Run run =
            cl::run_cli({"--json", "--port", board.link(), "configure", dir.path("set.ini")});
        EXPECT_EQ(run.status, 7) << run.out << run.err;
        EXPECT_EQ(cl::lines_of(board.log()), c.received);
        EXPECT_NE(run.out.find(c.reason), std::string::npos) << run.out;
    }
}

TEST(CommandLine, PortsByTheWindowsNamesAndLogsPerPort)
{
    cl::TempDir dir;
    cl::Board board(dir, "board");
    ASSERT_TRUE(board.start({"--baud", "0"}));
    const std::string image = cl::srecord_image(2000);
    cl::write_file(dir.path("stepper.s19"), image);
    ::setenv("GYROVAN_COM3", board.link().c_str(), 1);
    // The name is given in lower case and found through the variable GYROVAN_COM3, which holds the
    // simulator's link. The variable is set before the run and removed right after it, so it does
    // not reach later tests in this process.
    const cl::Run run = cl::run_cli({"--log-dir", dir.path("logs"), "--json", "--port", "com3",
                                     "flash", dir.path("stepper.s19")});
    ::unsetenv("GYROVAN_COM3");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    // The result is filed under the name from the command line, not under the link it led to.
    EXPECT_EQ(cl::results(run.out).count("com3"), 1u) << run.out;
    EXPECT_EQ(cl::read_file(board.image()), image);
    // the port's logs are named after it as given
    EXPECT_EQ(cl::logged_lines(dir.path("logs/com3.commands.log")),
              (Lines{"reset", "ud", "reset", "rv"}));
    // The download is split over two logs: the commands log checked above has neither the image's
    // lines nor the empty line that ends them, and the firmware log holds the image itself.
    EXPECT_EQ(cl::logged_text(dir.path("logs/com3.firmware.log")), image);
    // progress without a terminal: a line per 10 %
    EXPECT_NE(run.err.find("com3: 50 %"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("com3: 100 %"), std::string::npos) << run.err;
}
} // namespace
