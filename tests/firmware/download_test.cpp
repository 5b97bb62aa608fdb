// The image transfer: line ends, where an image ends, a board that stops
// answering, abort, progress, and the state a download leaves behind.
#include "tests/firmware/firmware_fixture.h"

#include "link/link.h"
#include "shared/shared.h"

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace {
using namespace fw_test;

TEST_F(FirmwareTest, CompletedDownloadSendsEveryLineAndLeavesTheBoardToBeSetUp)
{
    const auto lines = records(3);
    put_image(joined(lines, "\n"));
    ui::display_panel(Panel::stepper);
    ui::display_panel(Panel::dc);
    motor = 2;

    ASSERT_TRUE(download());

    std::vector<std::string> expected_lines{"reset", "ud"};
    expected_lines.insert(expected_lines.end(), lines.begin(), lines.end());
    expected_lines.push_back("");
    EXPECT_EQ(sent(), expected_lines);
    EXPECT_EQ(image_on_wire(), wire_for(lines));
    EXPECT_TRUE(headless::board_image_loaded());
    // the image's lines are not command lines
    EXPECT_EQ(log_records(), (std::vector<std::string>{"reset", "ud"}));
    EXPECT_EQ(firmware_log(), joined(lines, "\n"));

    ASSERT_EQ(headless::popups().size(), 2u);
    EXPECT_EQ(headless::popups()[0].kind, headless::Popup::confirm);
    EXPECT_EQ(headless::popups()[0].title, "KR4 Firmware Upgrade");
    EXPECT_EQ(headless::popups()[0].text, "OK to Proceed?");
    EXPECT_EQ(result_text(), result(completed));

    // port from the selector, opened with the download's time-out, and the
    // board given 0.4 s before "reset"
    EXPECT_EQ(headless::opened_port(), 3);
    EXPECT_EQ(com_port, 3);
    EXPECT_DOUBLE_EQ(headless::timeout(), 4.0);
    ASSERT_FALSE(headless::pauses().empty());
    EXPECT_DOUBLE_EQ(headless::pauses()[0], 0.4);
    EXPECT_GE(headless::lines()[0].time, 0.4);

    EXPECT_EQ(all_data_needed, 1);
    EXPECT_EQ(motor, 0);
    EXPECT_EQ(com_error, 0);
    EXPECT_EQ(ui::get_int(ctl::connected_led), 1);
    EXPECT_FALSE(headless::panel_visible(Panel::stepper));
    EXPECT_FALSE(headless::panel_visible(Panel::dc));
    EXPECT_FALSE(headless::panel_visible(Panel::download));
    EXPECT_FALSE(headless::wait_cursor());
    EXPECT_EQ(ui::get_int(ctl::progress_bar), 0);
    EXPECT_FALSE(firmware_transfer_running());
}

// Every way of writing the same three lines goes out the same way: the
// file's line ends (and a missing last one) never reach the board as such.
struct LineEnds {
    const char *name;
    std::string image;
};
void PrintTo(const LineEnds &c, std::ostream *os) { *os << c.name; }

struct LineEndTest : FirmwareTest, ::testing::WithParamInterface<LineEnds> {};

const std::vector<std::string> three = records(3);

TEST_P(LineEndTest, SameWireAndLog)
{
    put_image(GetParam().image);
    ASSERT_TRUE(download());
    EXPECT_EQ(image_on_wire(), wire_for(three));
    EXPECT_EQ(firmware_log(), joined(three, "\n"));
    EXPECT_EQ(result_text(), result(completed));
}

INSTANTIATE_TEST_SUITE_P(
    Images, LineEndTest,
    ::testing::Values(
        LineEnds{"lf", joined(three, "\n")}, LineEnds{"cr_lf", joined(three, "\r\n")},
        LineEnds{"mixed", three[0] + "\r\n" + three[1] + "\n" + three[2] + "\r\n"},
        LineEnds{"lf_last_line_unended", three[0] + "\n" + three[1] + "\n" + three[2]},
        LineEnds{"cr_lf_last_line_unended", three[0] + "\r\n" + three[1] + "\r\n" + three[2]},
        LineEnds{"cr_only", joined(three, "\r")},
        LineEnds{"cr_only_last_line_unended", three[0] + "\r" + three[1] + "\r" + three[2]},
        // the end-of-file mark of old editors never reaches the board
        LineEnds{"final_ctrl_z", joined(three, "\r\n") + "\x1a"},
        LineEnds{"final_ctrl_z_on_the_last_line",
                 three[0] + "\n" + three[1] + "\n" + three[2] + "\x1a"},
        // blank lines after the last record: the first of them ends the image
        LineEnds{"trailing_blank_lines", joined(three, "\n") + "\n\r\n\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// An empty first line is sent as a line; an empty line after a line ends the
// image there (an image with records after such a line is refused before it
// is sent: see the refused images).
struct Ending {
    const char *name;
    std::string image;
    std::string wire;
    std::string log;
};
void PrintTo(const Ending &c, std::ostream *os) { *os << c.name; }

struct EndingTest : FirmwareTest, ::testing::WithParamInterface<Ending> {};

TEST_P(EndingTest, WhereTheTransferStops)
{
    put_image(GetParam().image);
    ASSERT_TRUE(download());
    EXPECT_EQ(image_on_wire(), GetParam().wire);
    EXPECT_EQ(firmware_log(), GetParam().log);
    EXPECT_EQ(result_text(), result(completed));
    EXPECT_FALSE(headless::board_in_loader());
}

INSTANTIATE_TEST_SUITE_P(
    Images, EndingTest,
    ::testing::Values(Ending{"blank_line_at_the_end", end_record + "\n\n", end_record + "\r\r",
                             end_record + "\n"},
                      Ending{"blank_cr_lf_lines_at_the_end", end_record + "\r\n\r\n\r\n",
                             end_record + "\r\r", end_record + "\n"},
                      Ending{"empty_first_line_is_a_line", "\n" + end_record + "\n",
                             "\r" + end_record + "\r\r", "\n" + end_record + "\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// A board that stops acknowledging: the transfer stops at that line, which is
// the last one in the log, and the link shows as lost.
struct Silence {
    const char *name;
    headless::Board board;
    bool answers_ignored;
    std::size_t lines_sent;
    bool waits_time_out;
};
void PrintTo(const Silence &c, std::ostream *os) { *os << c.name; }

headless::Board loader_fails_after(int n)
{
    headless::Board b;
    b.loader_fail_after = n;
    return b;
}
headless::Board silent_board()
{
    headless::Board b;
    b.silent = true;
    return b;
}
headless::Board wrong_byte_board()
{
    headless::Board b;
    b.wrong_byte = true;
    return b;
}

struct SilenceTest : FirmwareTest, ::testing::WithParamInterface<Silence> {};

TEST_P(SilenceTest, TransferStopsAtTheUnacknowledgedLine)
{
    const Silence &c = GetParam();
    headless::board() = c.board;
    ignore_KR4_connection = c.answers_ignored ? 1 : 0;
    const auto lines = records(6);
    put_image(joined(lines, "\n"));

    ASSERT_TRUE(download());

    const std::vector<std::string> got(lines.begin(),
                                       lines.begin() + static_cast<std::ptrdiff_t>(c.lines_sent));
    EXPECT_EQ(image_on_wire(), joined(got, "\r"));
    EXPECT_EQ(firmware_log(), joined(got, "\n"));
    EXPECT_EQ(result_text(), result(not_completed));
    EXPECT_TRUE(headless::panel_visible(Panel::link_failed));
    EXPECT_EQ(com_error, 1);
    EXPECT_EQ(ui::get_int(ctl::connected_led), 0);
    EXPECT_EQ(ui::get_text(ctl::main_status), "KR4 Not Connected");
    EXPECT_FALSE(headless::panel_visible(Panel::download));
    if (c.waits_time_out) {
        EXPECT_GE(headless::now() - headless::lines().back().time, 4.0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boards, SilenceTest,
    ::testing::Values(Silence{"acks_three_lines", loader_fails_after(3), false, 4, true},
                      Silence{"no_board", silent_board(), false, 1, true},
                      // the image's acknowledges are awaited all the same
                      Silence{"no_board_answers_ignored", silent_board(), true, 1, true},
                      Silence{"wrong_byte", wrong_byte_board(), false, 1, false}),
    [](const auto &info) { return std::string(info.param.name); });

// A loader that talks on its own (jammed, babbling, a burst of answers): an
// acknowledge counts only for the line just sent, so a byte already there
// when a line starts, or a second byte after a line's acknowledge, ends the
// transfer there, for every image size, with the answers at 9600 baud's pace
// or all at once.
struct Babble {
    std::string name;
    int lines;       // of the image
    int stray_after; // the image line from which the loader talks (0: after "ud")
    double gap;      // between its bytes
};
void PrintTo(const Babble &c, std::ostream *os) { *os << c.name; }

std::vector<Babble> babbles()
{
    std::vector<Babble> cases;
    for (int lines : {1, 3, 131})
        for (double gap : {0.0, 10.0 / 9600})
            for (int after : {0, 1, lines}) {
                if (after == 1 && lines == 1)
                    continue;
                cases.push_back({std::to_string(lines) + "_lines_from_" +
                                     (after == 0 ? std::string("ud") : std::to_string(after)) +
                                     (gap > 0 ? "_paced" : "_at_once"),
                                 lines, after, gap});
            }
    return cases;
}

struct BabbleTest : FirmwareTest, ::testing::WithParamInterface<Babble> {};

TEST_P(BabbleTest, EndsTheTransferWhereTheLoaderSpokeOutOfTurn)
{
    const Babble &c = GetParam();
    headless::board().loader_stray_acks_after = c.stray_after;
    headless::board().loader_stray_gap = c.gap;
    const auto lines = records(c.lines);
    put_image(joined(lines, "\n"));

    ASSERT_TRUE(download());

    const int acknowledged = std::max(c.stray_after - 1, 0);
    const std::string why = c.stray_after == 0
                                ? "a byte (0x06) came before line 1 was sent"
                                : "line " + std::to_string(c.stray_after) +
                                      " was answered by more than one byte (0x06, then 0x06)";
    EXPECT_EQ(result_text(), result(not_completed));
    EXPECT_EQ(headless::popups().back().detail, why);
    EXPECT_EQ(last_download_result(), DownloadResult::not_acknowledged);
    EXPECT_EQ(acknowledged_records(), acknowledged);
    // the image up to the line that was answered out of turn, then where and why
    const std::vector<std::string> sent_lines(
        lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(c.stray_after));
    EXPECT_EQ(image_on_wire(), joined(sent_lines, "\r"));
    EXPECT_EQ(firmware_log(),
              joined(sent_lines, "\n") + "-- download not completed: " + why + " --\n");
    EXPECT_EQ(com_error, 1);
    EXPECT_TRUE(headless::panel_visible(Panel::link_failed));
    EXPECT_EQ(ui::get_text(ctl::failure_reason), why);
    EXPECT_TRUE(board_waits_in_loader());
}

INSTANTIATE_TEST_SUITE_P(Loaders, BabbleTest, ::testing::ValuesIn(babbles()),
                         [](const auto &info) { return info.param.name; });

// A single answer that comes late, but within the time-out, is still the
// line's answer; every line acknowledged once is a completed download.
TEST_F(FirmwareTest, SlowButSingleAcknowledgesComplete)
{
    headless::board().ack_delay = 1.5;
    const auto lines = records(4);
    put_image(joined(lines, "\n"));

    ASSERT_TRUE(download());

    EXPECT_EQ(result_text(), result(completed));
    EXPECT_EQ(acknowledged_records(), 4);
    EXPECT_EQ(last_download_result(), DownloadResult::completed);
    EXPECT_FALSE(board_waits_in_loader());
}

// 60 data records of 43 bytes and the end record: 2591 bytes, a progress
// step every 51 bytes.
const std::string sixty_records = joined(data_records(60), "\n") + end_record + "\n";
constexpr int step_of_60_records = 2591 / 50;

TEST_F(FirmwareTest, AbortIsSeenOnlyAtTheNextProgressStep)
{
    put_image(sixty_records);
    // slow acknowledges, so that the press falls in the middle of the image
    headless::board().ack_delay = 0.01;
    std::size_t sent_at_press = 0;
    headless::at_time(0.9, [&] {
        sent_at_press = image_on_wire().size();
        headless::fire(ctl::abort_download);
    });

    ASSERT_TRUE(download());

    // The press came during the wait for a line's acknowledge, after byte
    // index sent_at_press - 1; the next step is at the next multiple of s.
    ASSERT_GT(sent_at_press, 0u);
    const std::size_t s = step_of_60_records;
    ASSERT_NE((sent_at_press - 1) % s, 0u);
    const std::size_t index_seen = ((sent_at_press - 1) / s + 1) * s;
    // The image up to that byte, which is inside a record, then the line end
    // that closes the record.
    const std::string on_wire = image_on_wire();
    ASSERT_EQ(on_wire.size(), index_seen + 2);
    EXPECT_GT(on_wire.size(), sent_at_press);
    ASSERT_NE(index_seen % 43, 42u) << "the press must fall inside a record";
    EXPECT_EQ(on_wire.back(), '\r');

    std::string logged = on_wire;
    std::replace(logged.begin(), logged.end(), '\r', '\n');
    EXPECT_EQ(firmware_log(), logged + "-- download aborted after " +
                                  std::to_string(index_seen + 1) + " bytes, in line " +
                                  std::to_string(index_seen / 43 + 1) +
                                  ", which was ended there and is not complete --\n");
    EXPECT_EQ(result_text(), result(aborted));
    // the board's loader refused the short record and waits for the rest
    EXPECT_TRUE(headless::board_in_loader());
    EXPECT_FALSE(headless::panel_visible(Panel::download));
}

struct AbortAt {
    const char *name;
    std::string image;
    int poll;
    std::size_t bytes_sent; // of the image, before the line end that closes the record
    std::string note;       // the log's last line: where the transfer stopped
};
void PrintTo(const AbortAt &c, std::ostream *os) { *os << c.name; }

struct AbortAtPollTest : FirmwareTest, ::testing::WithParamInterface<AbortAt> {};

TEST_P(AbortAtPollTest, StopsAtThatStep)
{
    const AbortAt &c = GetParam();
    put_image(c.image);
    headless::on_poll_input([&](int poll) {
        // the gate is busy: the press is only recorded
        if (poll == c.poll) {
            EXPECT_FALSE(headless::fire(ctl::abort_download));
        }
    });

    ASSERT_TRUE(download());

    const std::string on_wire = image_on_wire();
    ASSERT_EQ(on_wire.size(), c.bytes_sent + 1);
    EXPECT_EQ(on_wire.back(), '\r');
    std::string logged = on_wire;
    std::replace(logged.begin(), logged.end(), '\r', '\n');
    EXPECT_EQ(firmware_log(), logged + c.note + "\n");
    EXPECT_EQ(result_text(), result(aborted));

    // the next command line stands on a line of its own
    tx_cmd("rv");
    const auto lines = headless::line_texts();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "rv");
    // the board took the half-sent record as a line before it
    const std::string body = on_wire.substr(0, on_wire.size() - 1);
    const auto cut = body.rfind('\r');
    EXPECT_EQ(lines[lines.size() - 2], cut == std::string::npos ? body : body.substr(cut + 1));
}

INSTANTIATE_TEST_SUITE_P(Polls, AbortAtPollTest,
                         ::testing::Values(
                             // byte 154 is the 25th of the fourth 43-byte record
                             AbortAt{"third_step", sixty_records, 3, 3 * step_of_60_records + 1,
                                     "-- download aborted after 154 bytes, in line 4, which was "
                                     "ended there and is not complete --"},
                             // under 50 bytes the first byte is the only step
                             AbortAt{"tiny_image_first_byte", "S9030000FC\n", 1, 1,
                                     "-- download aborted after 1 bytes, in line 1, which was "
                                     "ended there and is not complete --"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Told to end, the program stops the transfer as Abort does, at the next
// byte rather than the next progress step, and then makes its exit.
TEST_F(FirmwareTest, ASignalAbortsTheTransferThenTheExitRuns)
{
    // the shell's exit, as far as the board sees it
    ui::install_exit_callback([] {
        tx_cmd("off");
        ui::quit_event_loop();
    });
    put_image(joined(records(60), "\n"));
    headless::board().ack_delay = 0.01;
    std::size_t sent_at_signal = 0;
    headless::at_time(0.9, [&] {
        sent_at_signal = image_on_wire().size();
        headless::signal_exit();
    });

    ASSERT_TRUE(download());

    // The signal came in a line's acknowledge wait: not one byte more of the
    // image, only the exit's "off".
    ASSERT_GT(sent_at_signal, 0u);
    const std::string on_wire = image_on_wire();
    ASSERT_EQ(on_wire.size(), sent_at_signal + 4);
    ASSERT_EQ(on_wire[sent_at_signal - 1], '\r');
    EXPECT_EQ(on_wire.substr(sent_at_signal), "off\r");
    EXPECT_EQ(result_text(), result(aborted));
    std::string logged = on_wire.substr(0, sent_at_signal);
    std::replace(logged.begin(), logged.end(), '\r', '\n');
    EXPECT_EQ(firmware_log(), logged + "-- download aborted after " +
                                  std::to_string(sent_at_signal) + " bytes, after line " +
                                  std::to_string(sent_at_signal / 43) + " --\n");
    EXPECT_EQ(headless::quit_count(), 1);
}

TEST_F(FirmwareTest, AbortOfOneDownloadDoesNotCarryIntoTheNext)
{
    put_image(joined(records(60), "\n"));
    headless::on_poll_input([](int poll) {
        if (poll == 2)
            headless::fire(ctl::abort_download);
    });
    ASSERT_TRUE(download());
    ASSERT_EQ(result_text(), result(aborted));

    headless::on_poll_input(nullptr);
    const std::vector<std::string> lines{"S00600004844521B", "S9030000FC"};
    put_image(joined(lines, "\n"));
    ASSERT_TRUE(download());
    EXPECT_EQ(result_text(), result(completed));
    EXPECT_EQ(firmware_log(), joined(lines, "\n"));
}

TEST_F(FirmwareTest, ImageLinesShowTheLinkEvenWhileAnswersAreIgnored)
{
    // "reset" and "ud" read no answer then and leave the link display alone;
    // the image's own acknowledges turn it on.
    ignore_KR4_connection = 1;
    com_error = 1;
    put_image(joined(records(2), "\n"));

    ASSERT_TRUE(download());

    EXPECT_EQ(result_text(), result(completed));
    EXPECT_EQ(ui::get_int(ctl::connected_led), 1);
    EXPECT_EQ(ui::get_text(ctl::stepper_status), "KR4 Connected");
    EXPECT_EQ(com_error, 0);
}

// The bar at each step: 200 more each time, never past 10000, polled at the
// step's byte; back at 0 once the download is over.
struct Steps {
    const char *name;
    std::string image;
    std::size_t polls;
};
void PrintTo(const Steps &c, std::ostream *os) { *os << c.name; }

struct ProgressTest : FirmwareTest, ::testing::WithParamInterface<Steps> {};

TEST_P(ProgressTest, BarRisesByStepsAndEndsAtZero)
{
    const Steps &c = GetParam();
    put_image(c.image);
    const std::size_t s = c.image.size() / 50;
    std::vector<int> values;
    std::vector<std::size_t> bytes_at_poll;
    headless::on_poll_input([&](int) {
        values.push_back(headless::control(ctl::progress_bar).value);
        bytes_at_poll.push_back(image_on_wire().size());
        EXPECT_TRUE(firmware_transfer_running());
        EXPECT_TRUE(headless::panel_visible(Panel::download));
        EXPECT_TRUE(headless::wait_cursor());
        EXPECT_EQ(ui::get_text(ctl::firmware_description), "Stepper motor firmware into KR4");
    });

    ASSERT_TRUE(download());

    ASSERT_EQ(values.size(), c.polls);
    for (std::size_t k = 1; k <= values.size(); ++k) {
        EXPECT_EQ(values[k - 1], std::min<int>(200 * static_cast<int>(k), 10000)) << "step " << k;
        EXPECT_EQ(bytes_at_poll[k - 1], k * s + 1) << "step " << k;
    }
    EXPECT_EQ(result_text(), result(completed));
    EXPECT_EQ(ui::get_int(ctl::progress_bar), 0);
    EXPECT_FALSE(firmware_transfer_running());
}

// Poll counts: steps fall at byte indexes s, 2s, ... before the lone final CR,
// which sits at index size for LF files and size minus the line count for CR LF.
INSTANTIATE_TEST_SUITE_P(
    Images, ProgressTest,
    ::testing::Values(
        Steps{"fifty_steps", sixty_records, 2590 / 51},
        // 61 CR LF pairs count twice in the size, once in the transfer
        Steps{"cr_lf_stops_short", joined(data_records(60), "\r\n") + end_record + "\r\n",
              2590 / 53},
        // 157 bytes, s = 3: the bar is full long before the end
        Steps{"small_image_runs_past_full",
              "S00600004844521B\n" + joined(data_records(3), "\n") + end_record + "\n", 156 / 3},
        Steps{"tiny_image_polls_once", "S9030000FC\n", 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FirmwareTest, NothingElseReachesTheBoardDuringTheTransfer)
{
    put_image(joined(records(60), "\n"));
    ui::set_timer_enabled(ctl::timer, true);
    std::vector<bool> ran;
    headless::on_poll_input([&](int poll) {
        if (poll != 5)
            return;
        ran.push_back(headless::fire(ctl::connect));
        ran.push_back(headless::fire(ctl::run));
        ran.push_back(headless::tick(ctl::timer));
        ran.push_back(headless::select(item::firmware_up_menu(Bar::main)));
        ran.push_back(headless::select(item::stepper_menu));
    });

    // and once during the pause after the port is cleared, before "reset"
    headless::at_time(headless::now() + 0.2,
                      [&] { ran.push_back(headless::select(item::firmware_up_menu(Bar::main))); });
    ASSERT_TRUE(download());

    // Clicks and ticks are dropped; a menu choice (by keyboard or an
    // assistive tool) is held as in the window, and what was held during the
    // transfer does not run after it either (the dimmed Motor item is not
    // taken at all).
    EXPECT_EQ(ran, (std::vector<bool>{true, false, false, false, true, false}));
    EXPECT_EQ(image_on_wire(), wire_for(records(60)));
    EXPECT_EQ(sent().size(), 2u + 60u + 1u);
    EXPECT_EQ(headless::popups().size(), 2u) << "no second download asked about";
}
} // namespace
