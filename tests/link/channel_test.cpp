// Command lines through the channel: wire bytes, echoes, log, answer and displays.
#include "tests/support/fixture.h"

#include "tests/support/hostile_files.h"

#include "link/link.h"
#include "platform/clock.h"
#include "platform/serial.h"
#include "platform/ui.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
using Strings = std::vector<std::string>;

// Base for tests that need a working link: the board is connected before each test body runs, on a
// simulated clock that starts at 0. The two helpers below check what the user sees. They leave
// com_error and all_data_needed to the tests, because a line can bring back the connected display
// while all_data_needed stays 1.
struct Channel : GyrovanTest {
    void SetUp() override
    {
        GyrovanTest::SetUp();
        connect_board();
    }

    void expect_connected_display()
    {
        EXPECT_EQ(ui::get_int(ctl::connected_led), 1);
        for (const auto &c : ctl::status_texts) {
            EXPECT_EQ(ui::get_text(c), "KR4 Connected") << c.name;
            EXPECT_EQ(headless::control(c).color, 0xFF0000u) << c.name;
            EXPECT_TRUE(headless::control(c).highlight) << c.name;
        }
        EXPECT_FALSE(headless::panel_visible(Panel::link_failed));
    }

    void expect_failure_display()
    {
        EXPECT_EQ(ui::get_int(ctl::connected_led), 0);
        for (const auto &c : ctl::status_texts) {
            EXPECT_EQ(ui::get_text(c), "KR4 Not Connected") << c.name;
            EXPECT_EQ(headless::control(c).color, 0u) << c.name;
            EXPECT_FALSE(headless::control(c).highlight) << c.name;
        }
        EXPECT_TRUE(headless::panel_visible(Panel::link_failed));
    }
};

// A move's bell that comes between a line's flush and its acknowledge (a
// sampling line while a table runs) is the bell, not a wrong answer.
TEST_F(Channel, ABellAheadOfTheAcknowledgeIsNoWrongAnswer)
{
    // Due 1 ms from now, so the flush before the line cannot drop it, and 1 ms ahead of the
    // board's acknowledge, which comes after 2 ms.
    headless::inject(clk::now() + 0.001, "\x07");
    tx_cmd("stop");

    EXPECT_EQ(com_error, 0);
    EXPECT_EQ(all_data_needed, 0);
    expect_connected_display();
}

TEST_F(Channel, AcknowledgedLineIsSentEchoedLoggedAndShown)
{
    // The blank belongs to the word: the line is the word followed directly by the argument's
    // digits.
    tx_cmd_arg("accel ", 250);

    EXPECT_EQ(headless::wire(), "accel 250\r");
    for (const auto &echo : ctl::command_echoes)
        EXPECT_EQ(ui::get_text(echo), "accel 250") << echo.name;
    EXPECT_EQ(log_records(), Strings{"accel 250"});
    EXPECT_EQ(read_file("commands.log"), "accel 250\n");
    EXPECT_EQ(com_error, 0);
    EXPECT_EQ(all_data_needed, 0);
    expect_connected_display();
    EXPECT_STREQ(full_command, "");
    EXPECT_STREQ(command, "");
}

TEST_F(Channel, WordAloneCarriesNoEarlierArgument)
{
    // Leaves "10000" behind as argument text; if it were not cleared, the next line would go out
    // as "go10000".
    tx_cmd_arg("speed ", 10000);
    tx_cmd("go");

    EXPECT_EQ(headless::wire(), "speed 10000\rgo\r");
    EXPECT_EQ(log_records(), (Strings{"speed 10000", "go"}));
    for (const auto &echo : ctl::command_echoes)
        EXPECT_EQ(ui::get_text(echo), "go");
}

TEST_F(Channel, WaitsATenthOfASecondBeforeReadingTheAnswer)
{
    // The answer may take up to the pause plus the 0.5 s time-out.
    headless::board().ack_delay = 0.55;
    tx_cmd("go");
    EXPECT_EQ(headless::pauses(), std::vector<double>{0.1});
    EXPECT_EQ(com_error, 0);
    EXPECT_DOUBLE_EQ(headless::now(), 0.55);

    // The limit is 0.1 s pause plus 0.5 s time-out, 0.6 s in all. An answer at 0.55 s was in time;
    // one at 0.61 s is not, and the call gives up at 0.6 s.
    headless::board().ack_delay = 0.61;
    double start = headless::now();
    tx_cmd("go");
    EXPECT_EQ(com_error, 1);
    EXPECT_DOUBLE_EQ(headless::now() - start, 0.6);
}

TEST_F(Channel, SilentBoardGivesFailureDisplayAndFlags)
{
    headless::board().silent = true;
    tx_cmd("rv");

    EXPECT_EQ(com_error, 1);
    EXPECT_EQ(all_data_needed, 1);
    expect_failure_display();
    EXPECT_EQ(ui::get_text(ctl::failure_reason), "no answer from the board on headless:COM1");
    // the line itself still went out and was logged
    EXPECT_EQ(headless::wire(), "rv\r");
    EXPECT_EQ(log_records(), Strings{"rv"});
    EXPECT_STREQ(full_command, "");
}

// Whatever arrives in place of the acknowledge byte decides the outcome.
struct Answer {
    // A string rather than a char pointer, so that it can hold a NUL byte. It must not be empty,
    // since PrintTo reads its first byte with at(0).
    std::string byte;
    bool acknowledged;
};

void PrintTo(const Answer &c, std::ostream *os)
{
    // Without the unsigned cast, 0x86 could be negative and b >> 4 would index before the digit
    // string; as it is, it gives '8' and then '6'.
    const auto b = static_cast<unsigned char>(c.byte.at(0));
    *os << "byte_0x"
        << "0123456789ABCDEF"[b >> 4] << "0123456789ABCDEF"[b & 15];
}

// Channel already derives from the test base class, so only the parameter interface is added;
// TestWithParam would bring in a second test base.
class AnswerByte : public Channel, public ::testing::WithParamInterface<Answer> {};

TEST_P(AnswerByte, OnlyTheAcknowledgeByteCounts)
{
    // With the board silent, the injected byte is the only answer. At 0.05 s it arrives after the
    // flush at 0 and within the 0.1 s pause, so it is waiting when the read starts.
    headless::board().silent = true;
    headless::inject(0.05, GetParam().byte);
    tx_cmd("m 10");
    EXPECT_EQ(com_error, GetParam().acknowledged ? 0 : 1);
    EXPECT_EQ(all_data_needed, GetParam().acknowledged ? 0 : 1);
    EXPECT_EQ(ui::get_int(ctl::connected_led), GetParam().acknowledged ? 1 : 0);
}

// 0x86 is the acknowledge 0x06 with the top bit set, so the whole byte has to match. The bell 0x07
// is passed over when an acknowledge follows, but alone it ends in failure.
INSTANTIATE_TEST_SUITE_P(Bytes, AnswerByte,
                         ::testing::Values(Answer{"\x06", true}, Answer{"\x15", false},
                                           Answer{"\x07", false},
                                           Answer{std::string(1, '\0'), false},
                                           Answer{"\x86", false}));

TEST_F(Channel, WrongByteFromTheBoardFails)
{
    headless::board().wrong_byte = true;
    tx_cmd("go");
    EXPECT_EQ(com_error, 1);
    expect_failure_display();
}

TEST_F(Channel, StaleByteIsFlushedBeforeTheLine)
{
    // The silent board leaves the old acknowledge as the only byte that could be taken for an
    // answer. The assertion proves it is really queued before the line goes out; otherwise the
    // failure below would say nothing about flushing.
    headless::board().silent = true;
    headless::inject(0.0, "\x06");
    headless::advance(0.01);
    ASSERT_EQ(headless::queued_bytes(), "\x06");

    tx_cmd("go");
    EXPECT_EQ(com_error, 1);
}

TEST_F(Channel, IgnoredAnswersAreNotReadAndChangeNothing)
{
    // These start values expose either outcome of a read: an acknowledge would set com_error to 0
    // and the LED to 1, a failure would set all_data_needed to 1.
    ignore_KR4_connection = 1;
    com_error = 1;
    all_data_needed = 0;
    ui::set_int(ctl::connected_led, 0);
    for (const auto &c : ctl::status_texts)
        ui::set_text(c, "before");

    tx_cmd_arg("dca ", 40);

    EXPECT_EQ(headless::wire(), "dca 40\r");
    EXPECT_EQ(log_records(), Strings{"dca 40"});
    for (const auto &echo : ctl::command_echoes)
        EXPECT_EQ(ui::get_text(echo), "dca 40");
    EXPECT_TRUE(headless::pauses().empty());
    // The acknowledge comes 2 ms after the line, and the call returned without waiting, so the
    // clock has to move before the byte can be queued.
    headless::advance(0.01);
    EXPECT_EQ(headless::queued_bytes(), "\x06"); // the answer was left unread
    EXPECT_EQ(com_error, 1);
    EXPECT_EQ(all_data_needed, 0);
    EXPECT_EQ(ui::get_int(ctl::connected_led), 0);
    for (const auto &c : ctl::status_texts)
        EXPECT_EQ(ui::get_text(c), "before");
    EXPECT_FALSE(headless::panel_visible(Panel::link_failed));
    EXPECT_STREQ(full_command, "");
}

TEST_F(Channel, EmptyLineSendsCarriageReturnAloneAndExpectsAnAnswer)
{
    // Fills the line buffer directly and skips the step that joins word and argument.
    full_command[0] = '\0';
    tx_command();

    EXPECT_EQ(headless::wire(), "\r");
    EXPECT_EQ(log_records(), Strings{""});
    EXPECT_EQ(read_file("commands.log"), "\n");
    EXPECT_EQ(headless::pauses(), std::vector<double>{0.1});
    EXPECT_EQ(com_error, 0);
}

TEST_F(Channel, AcknowledgedLineAfterFailureHidesPanelButKeepsReinitialisation)
{
    headless::board().silent = true;
    tx_cmd("go");
    ASSERT_TRUE(headless::panel_visible(Panel::link_failed));

    headless::board().silent = false;
    tx_cmd("go");
    EXPECT_EQ(com_error, 0);
    // The acknowledge clears com_error but not all_data_needed, which the failed line set.
    EXPECT_EQ(all_data_needed, 1);
    expect_connected_display();
}

TEST_F(Channel, LineTooLongForTheBufferIsCut)
{
    // Fills command to its last usable byte, 63 characters. With the five digits that makes 68,
    // one more than the 67 full_command can hold beside its NUL, so the final '5' is dropped.
    std::memset(command, 'a', sizeof command - 1);
    command[sizeof command - 1] = '\0';
    std::snprintf(argument_string, sizeof argument_string, "12345");
    build_full_command();

    EXPECT_EQ(std::strlen(full_command), sizeof full_command - 1);
    EXPECT_EQ(std::string(full_command), std::string(63, 'a') + "1234");
    EXPECT_STREQ(command, "");
}

TEST_F(Channel, WithoutCommandLogLinesStillGoOut)
{
    fixture::close_command_log();
    tx_cmd("go");
    EXPECT_EQ(headless::wire(), "go\r");
    EXPECT_EQ(com_error, 0);
}

// A full disk in the middle of a run, made by a file size limit: the lines
// still go out, the log keeps only whole records up to the first that did
// not fit and takes no more, and the failure is said once.
TEST_F(Channel, ACommandLogThatCannotBeWrittenKeepsWholeRecordsAndSaysSoOnce)
{
    // The lambda packs its findings into one string, parted by bars: stderr text with popups, wire
    // bytes, com_error.
    const std::string outcome = hostile::with_file_size_limit(20, [] {
        // stderr into a pipe: a capture file would be cut by the limit too
        int pipe_ends[2];
        if (::pipe(pipe_ends) != 0)
            return std::string("<no pipe>");
        const int saved = ::dup(STDERR_FILENO);
        ::dup2(pipe_ends[1], STDERR_FILENO);
        // With their newlines, the first three records take 3 + 5 + 5 = 13 bytes. The fourth needs
        // 14 more and would reach 27, past the limit of 20. "off" would still fit, so its absence
        // shows that logging stopped for good.
        for (const char *word : {"go", "stop", "home", "speed 1234567", "off", "vel"})
            tx_cmd(word);
        // Pushes out buffered text while stderr still points to the pipe.
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(pipe_ends[1]);
        std::string report;
        char chunk[256];
        // The read returns 0 at the end only because both copies of the write end are closed by
        // now; with one left open, the loop would block.
        for (ssize_t n; (n = ::read(pipe_ends[0], chunk, sizeof chunk)) > 0;)
            report.append(chunk, std::size_t(n));
        report += "|";
        for (const auto &p : headless::popups())
            report += p.title + ": " + p.text + " / " + p.detail + "\n";
        return report + "|" + headless::wire() + "|" + std::to_string(com_error);
    });
    // EFBIG is the error a write gets at the file size limit; its text is expected in both the
    // stderr line and the popup.
    const std::string reason = std::strerror(EFBIG);
    EXPECT_EQ(outcome, "Gyrovan: " + std::string(commands_log_path) + " not written (" + reason +
                           "): later lines are not logged\n|"
                           "Warning: commands.log could not be written: the lines sent from now "
                           "on are not logged / " +
                           reason + "\n|go\rstop\rhome\rspeed 1234567\roff\rvel\r|0");
    EXPECT_EQ(hostile::contents_of(commands_log_path), "go\nstop\nhome\n");
}

// Skips connect_board, so no port is open unless the test opens one itself.
struct ClosedPort : GyrovanTest {};

TEST_F(ClosedPort, LineOnAPortNotOpenFailsAtOnce)
{
    com_port = 2;
    // Lit beforehand, so that the 0 expected below is a change made by the failed line.
    ui::set_int(ctl::connected_led, 1);
    tx_cmd("go");

    EXPECT_EQ(headless::wire(), "");
    // nothing went out, so nothing is logged
    EXPECT_TRUE(log_records().empty());
    EXPECT_EQ(ui::get_text(ctl::main_echo), "go");
    EXPECT_EQ(com_error, 1);
    EXPECT_EQ(all_data_needed, 1);
    EXPECT_EQ(ui::get_int(ctl::connected_led), 0);
    EXPECT_TRUE(headless::panel_visible(Panel::link_failed));
    // only the fixed pause: a closed port answers at once
    EXPECT_DOUBLE_EQ(headless::now(), 0.1);
}

TEST_F(ClosedPort, FailureDisplayShowsWhyThePortDidNotOpen)
{
    com_port = 3;
    // Has to be set before open_port, which then fails with this reason; the failure display shows
    // it once a line is tried.
    headless::fail_open("COM3: permission denied");
    open_port(0.5);
    EXPECT_FALSE(serial::is_open(3));

    tx_cmd("reset");
    EXPECT_EQ(ui::get_text(ctl::failure_reason), "COM3: permission denied");
    EXPECT_EQ(com_error, 1);
}

TEST_F(ClosedPort, OpenPortUsesComPortAndTheCallersTimeout)
{
    com_port = 4;
    open_port(4.0);
    EXPECT_TRUE(serial::is_open(4));
    EXPECT_EQ(headless::opened_port(), 4);
    EXPECT_DOUBLE_EQ(headless::timeout(), 4.0);

    // the time-out bounds the acknowledge wait
    headless::board().silent = true;
    tx_cmd("go");
    // 0.1 s pause plus the 4.0 s given to open_port.
    EXPECT_DOUBLE_EQ(headless::now(), 4.1);
}
} // namespace
