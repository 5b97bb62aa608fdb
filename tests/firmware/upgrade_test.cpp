// Downloads that send no image: refused images, a declined confirmation, an
// image gone by the time it is read; the log they leave; how a download starts.
#include "tests/firmware/firmware_fixture.h"

#include "link/link.h"
#include "platform/serial.h"
#include "shared/shared.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {
using namespace fw_test;

// Images refused before the board hears anything.
struct Refused {
    const char *name;
    bool present;
    std::string image;
    std::string reason; // under the message, after the path looked for
};
void PrintTo(const Refused &c, std::ostream *os) { *os << c.name; }

struct RefusedImageTest : FirmwareTest, ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedImageTest, NothingIsSent)
{
    if (GetParam().present)
        put_image(GetParam().image);
    ui::display_panel(Panel::stepper);
    motor = 2;

    ASSERT_TRUE(download());

    EXPECT_EQ(headless::wire(), "");
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(log_records().empty());
    // no question asked: the one popup is the result
    ASSERT_EQ(headless::popups().size(), 1u);
    EXPECT_EQ(result_text(), result(missing));
    EXPECT_EQ(headless::popups()[0].detail,
              headless::program_dir() + "/stepper.s19: " + GetParam().reason);
    // an empty log, as for a declined first download
    EXPECT_TRUE(log_exists());
    EXPECT_EQ(firmware_log(), "");

    EXPECT_EQ(all_data_needed, 1);
    EXPECT_EQ(motor, 0);
    EXPECT_EQ(headless::opened_port(), 3);
    EXPECT_DOUBLE_EQ(headless::timeout(), 4.0);
    EXPECT_FALSE(headless::panel_visible(Panel::stepper));
    EXPECT_FALSE(headless::panel_visible(Panel::download));
    EXPECT_FALSE(headless::wait_cursor());
    EXPECT_EQ(ui::get_int(ctl::progress_bar), 0);
    EXPECT_FALSE(firmware_transfer_running());
    EXPECT_FALSE(headless::board_in_loader());
}

INSTANTIATE_TEST_SUITE_P(
    Images, RefusedImageTest,
    ::testing::Values(
        Refused{"missing_file", false, "", "not found"},
        Refused{"empty_file", true, "", "the file is empty"},
        Refused{"blank_lines_only", true, "\n\r\n", "the file holds no records, only blank lines"},
        Refused{"bad_checksum", true, data_record(0) + "\nS9030000FD\n",
                "line 2: its checksum is wrong"},
        Refused{"binary_junk", true,
                std::string("\x7f"
                            "ELF\x02\x01\x01\0\0\0\x3e\0",
                            12),
                "line 1: it does not start with S"},
        Refused{"truncated_last_record", true,
                data_record(0) + "\n" + data_record(16).substr(0, 20),
                "line 2: its byte count does not match its length"},
        // a half-copied file, cut at a record boundary
        Refused{"no_end_record", true, joined(data_records(5), "\n"),
                "no end record (S7, S8 or S9) after the data records: the image is cut short"},
        Refused{"no_end_record_with_ctrl_z", true, joined(data_records(5), "\r\n") + "\x1a",
                "no end record (S7, S8 or S9) after the data records: the image is cut short"},
        Refused{"wrong_record_count", true,
                joined(data_records(3), "\n") + "S5030002FA\n" + end_record + "\n",
                "line 4: its record count is not the number of data records"},
        Refused{"over_1_mib", true,
                joined(data_records(1), "\n") + std::string((1 << 20) + 1, '\n'), "over 1 MiB"},
        // the transfer would stop at the blank line and report
        // half an image as a completed download
        Refused{"blank_line_mid_image", true, data_record(0) + "\n\n" + data_record(16) + "\n",
                "line 3: a record after a blank line, where the transfer would stop"},
        Refused{"blank_cr_lf_line_mid_image", true,
                data_record(0) + "\r\n\r\n" + data_record(16) + "\r\n",
                "line 3: a record after a blank line, where the transfer would stop"},
        Refused{"blank_cr_only_line_mid_image", true,
                data_record(0) + "\r\r" + data_record(16) + "\r",
                "line 3: a record after a blank line, where the transfer would stop"}),
    [](const auto &info) { return std::string(info.param.name); });

int before_download_runs = 0;

// "OK to Proceed?" comes before anything is stopped, hidden, opened or sent:
// No leaves the board in its firmware and the program as it was.
TEST_F(FirmwareTest, DeclinedConfirmationTouchesNothing)
{
    put_image(joined(records(3), "\n"));
    headless::answer_confirm(false);
    motor = 2;
    ui::display_panel(Panel::dc);
    before_download_runs = 0;
    set_before_download_hook([] { ++before_download_runs; });
    int polls = 0;
    headless::on_poll_input([&](int) { ++polls; });

    ASSERT_TRUE(download());

    EXPECT_EQ(headless::wire(), "");
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(headless::opened_port(), 0);
    EXPECT_EQ(before_download_runs, 0);
    EXPECT_EQ(all_data_needed, 0);
    EXPECT_EQ(motor, 2);
    EXPECT_TRUE(headless::panel_visible(Panel::dc));
    EXPECT_EQ(result_text(), result(aborted));
    EXPECT_EQ(last_download_result(), DownloadResult::aborted);
    EXPECT_FALSE(board_waits_in_loader());
    // Enter alone does not reflash: No is the default, and the question says
    // which image goes to which port
    const auto &asked = headless::popups().front();
    EXPECT_EQ(asked.text, "OK to Proceed?");
    EXPECT_TRUE(asked.default_no);
    EXPECT_EQ(asked.detail, "Image: " + headless::program_dir() + "/stepper.s19\nPort: COM3 (" +
                                serial::device_path(3) + ")");
    EXPECT_EQ(polls, 0);
    EXPECT_TRUE(log_exists());
    EXPECT_EQ(firmware_log(), "");
    EXPECT_FALSE(headless::panel_visible(Panel::download));
    EXPECT_FALSE(headless::wait_cursor());
    EXPECT_FALSE(firmware_transfer_running());

    // Yes then goes the whole way, the running motor stopped first.
    headless::answer_confirm(true);
    ASSERT_TRUE(download());
    EXPECT_EQ(before_download_runs, 1);
    EXPECT_EQ(headless::wire(), "reset\rud\r" + wire_for(records(3)));
    EXPECT_EQ(result_text(), result(completed));
    set_before_download_hook(nullptr);
}

// A later download that sends no image writes the earlier one's bytes again.
struct Later {
    const char *name;
    std::function<void(FirmwareTest &)> arrange;
    std::string result_text;
    std::string wire_added;
    int motor; // a declined download leaves the motor type as it was
};
void PrintTo(const Later &c, std::ostream *os) { *os << c.name; }

struct LaterDownloadTest : FirmwareTest, ::testing::WithParamInterface<Later> {};

TEST_P(LaterDownloadTest, RewritesTheEarlierLog)
{
    const Later &c = GetParam();
    const auto lines = records(2);
    put_image(joined(lines, "\n"));
    ASSERT_TRUE(download());
    ASSERT_EQ(firmware_log(), joined(lines, "\n"));
    // stands for anything that might have touched the file meanwhile
    write_file("firmware.log", "stale");
    const std::string wire_before = headless::wire();
    motor = 2;

    c.arrange(*this);
    ASSERT_TRUE(download());

    EXPECT_EQ(firmware_log(), joined(lines, "\n"));
    EXPECT_EQ(result_text(), result(c.result_text));
    EXPECT_EQ(headless::wire(), wire_before + c.wire_added);
    EXPECT_EQ(motor, c.motor);
}

INSTANTIATE_TEST_SUITE_P(
    Downloads, LaterDownloadTest,
    ::testing::Values(
        Later{"declined", [](FirmwareTest &) { headless::answer_confirm(false); }, aborted, "", 2},
        Later{"image_corrupted",
              [](FirmwareTest &t) { t.put_image(data_record(0).substr(0, 30) + "\n"); }, missing,
              "", 0},
        Later{
            "image_missing",
            [](FirmwareTest &) { std::remove((headless::program_dir() + "/stepper.s19").c_str()); },
            missing, "", 0}),
    [](const auto &info) { return std::string(info.param.name); });

// The bytes that were checked are the bytes that are sent: a file changed
// after the check (while "OK to Proceed?" is open, say) is not read again.
struct Change {
    const char *name;
    std::function<void()> change;
};
void PrintTo(const Change &c, std::ostream *os) { *os << c.name; }

struct ChangedImageTest : FirmwareTest, ::testing::WithParamInterface<Change> {};

TEST_P(ChangedImageTest, TheCheckedImageIsSent)
{
    const auto lines = records(12);
    put_image(joined(lines, "\n"));
    // during the pause before "reset", after the image was checked
    headless::at_time(0.2, GetParam().change);

    ASSERT_TRUE(download());

    EXPECT_EQ(image_on_wire(), wire_for(lines));
    EXPECT_EQ(firmware_log(), joined(lines, "\n"));
    EXPECT_EQ(result_text(), result(completed));
    EXPECT_TRUE(headless::board_image_loaded());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedImageTest,
    ::testing::Values(
        Change{"removed", [] { std::remove((headless::program_dir() + "/stepper.s19").c_str()); }},
        Change{"cut_to_its_first_lines",
               [] {
                   const auto lines = records(12);
                   std::ofstream(headless::program_dir() + "/stepper.s19", std::ios::trunc)
                       << joined({lines[0], lines[1], lines[2]}, "\n");
               }},
        Change{"replaced_by_another_image",
               [] {
                   std::ofstream(headless::program_dir() + "/stepper.s19", std::ios::trunc)
                       << joined(records(2), "\n");
               }}),
    [](const auto &info) { return std::string(info.param.name); });

// Each place a download starts from runs the same download.
struct Start {
    const char *name;
    std::function<bool()> start;
};
void PrintTo(const Start &c, std::ostream *os) { *os << c.name; }

struct StartTest : FirmwareTest, ::testing::WithParamInterface<Start> {};

TEST_P(StartTest, RunsTheDownload)
{
    const auto lines = records(2);
    put_image(joined(lines, "\n"));
    ASSERT_TRUE(GetParam().start());
    EXPECT_EQ(headless::wire(), "reset\rud\r" + wire_for(lines));
    EXPECT_EQ(result_text(), result(completed));
}

INSTANTIATE_TEST_SUITE_P(
    Starts, StartTest,
    ::testing::Values(
        Start{"control", [] { return headless::fire(ctl::fw_upgrade); }},
        Start{"main_menu", [] { return headless::select(item::firmware_up_menu(Bar::main)); }},
        Start{"stepper_menu",
              [] { return headless::select(item::firmware_up_menu(Bar::stepper)); }},
        Start{"dc_menu", [] { return headless::select(item::firmware_up_menu(Bar::dc)); }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FirmwareTest, ControlActsOnCommitOnlyAndTheAbortButtonAloneDoesNothing)
{
    put_image(joined(records(2), "\n"));
    for (Event e : {Event::timer_tick, Event::key_press, Event::other})
        headless::fire(ctl::fw_upgrade, e);
    EXPECT_TRUE(headless::is_bound(ctl::abort_download));
    EXPECT_TRUE(headless::fire(ctl::abort_download));

    EXPECT_EQ(headless::wire(), "");
    EXPECT_TRUE(headless::popups().empty());
    EXPECT_FALSE(log_exists());
}
} // namespace
