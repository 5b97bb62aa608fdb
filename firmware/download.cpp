// The firmware download: the board is readied, the S-record image goes out byte
// by byte with an acknowledge awaited per line, and the outcome is logged and shown.
#include "firmware/firmware.h"
#include "firmware/srecord_check.h"
#include "link/link.h"
#include "platform/clock.h"
#include "platform/dispatch.h"
#include "platform/files.h"
#include "platform/popup.h"
#include "platform/serial.h"
#include "platform/ui.h"
#include "shared/shared.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

char firmware_path[1000];
std::int32_t firmware_FileSize;
std::vector<char> firmware_log_array;
char firmware_log_path[1000];

namespace {
constexpr std::string_view image_name = "stepper.s19";
constexpr std::string_view log_name = "firmware.log";
constexpr const char *firmware_title = "KR4 Firmware Upgrade";
constexpr double download_timeout = 4.0;
constexpr double reset_pause = 0.4;

constexpr int progress_full = 10000;
constexpr int progress_step = 200;
constexpr int progress_steps = 50;

constexpr int cr = 13;
constexpr int lf = 10;
// Far more S-record text than the board can hold: such a file is refused by
// its size before it is read.
constexpr std::size_t largest_image = 1 << 20;

enum Result { completed = 0, aborted = 1, not_acknowledged = 2, image_missing = 3 };

struct Outcome {
    const char *title;
    const char *text;
};
constexpr std::array<Outcome, 4> outcomes{{
    {firmware_title, "Firmware Downloading Completed"},
    {"Warning", "Download Aborted"},
    {"Warning", "Download is not completed"},
    {"Warning", "File program.s19 may be missing or corrupted"},
}};

bool transfer_running = false;
DownloadResult last_result = DownloadResult::none;
int records_acknowledged = 0;
bool waits_in_loader = false;
void (*before_download)() = nullptr;

// The full path of a file beside the program, in a fixed buffer; a path too
// long for it leaves the buffer empty rather than cut.
bool resolve(char (&buffer)[1000], std::string_view name)
{
    std::string full = files::full_path(name);
    if (full.size() >= sizeof buffer) {
        buffer[0] = '\0';
        return false;
    }
    std::memcpy(buffer, full.c_str(), full.size() + 1);
    return true;
}

// The bytes that were checked are the bytes that are sent: the image is read
// once, before the board is put in its loader, and kept until it went out.
std::string kept_image;
// The image file's size as stored: progress steps are counted from it.
std::size_t kept_file_size = 0;

std::string port_text()
{
    return "COM" + std::to_string(com_port) + " (" + serial::device_path(com_port) + ")";
}

// The main window's close (the Exit button, File > Exit) during the
// transfer: the board would be left in its loader with a cut record, so the
// user decides. True when the transfer is to stop.
// Closes asked for since the poll began or since the last question.
int closes_seen()
{
    int closes = dispatch::polled_count(ctl::exit_all);
    for (Bar bar : {Bar::main, Bar::stepper, Bar::dc})
        closes += dispatch::polled_count(item::exit_program(bar));
    return closes;
}

bool close_confirmed()
{
    if (closes_seen() == 0)
        return false;
    // Seen once: a later close asks again. The requests themselves do not
    // run after the transfer; a Yes ends the program once it is over.
    dispatch::begin_poll();
    const bool stop = popup::confirm(
        firmware_title, "A firmware download is running. Abort it and exit?", popup::Default::no,
        "Image: " + std::string(firmware_path) + "\nPort: " + port_text());
    if (stop)
        ui::request_exit();
    return stop;
}

// An abort can fall in the middle of a record: the board's loader would glue
// the next command line onto it. A line end closes the record (the loader
// refuses so short a record), and the log says where the transfer stopped.
void end_aborted_record(int last_byte, std::int32_t bytes_sent, std::int32_t lines_ended)
{
    std::string note = "-- download aborted after " + std::to_string(bytes_sent) + " bytes, ";
    if (last_byte != cr) {
        serial::write_byte(com_port, static_cast<std::uint8_t>(cr));
        firmware_log_array.push_back('\n');
        note += "in line " + std::to_string(lines_ended + 1) +
                ", which was ended there and is not complete --\n";
    } else {
        note += "after line " + std::to_string(lines_ended) + " --\n";
    }
    firmware_log_array.insert(firmware_log_array.end(), note.begin(), note.end());
    firmware_FileSize = static_cast<std::int32_t>(firmware_log_array.size());
}

// The byte loop. Each line end goes out as one CR and is acknowledged; a CR
// right after a CR marks the end. The image is the kept text (LF line ends).
// Its size sets how often progress is shown and the abort button looked at.
int send_image(std::string_view image)
{
    const std::int32_t s = firmware_FileSize / progress_steps;
    std::int32_t i = 0;
    std::int32_t j = 0;
    int progress = 0;
    int byte = 0; // anything but CR before the first byte
    std::int32_t lines_ended = 0;
    records_acknowledged = 0;
    firmware_log_array.clear();
    // At most the image plus the CR of an unended last line and the lone CR.
    while (i <= firmware_FileSize + 1) {
        // Told to end, the program stops the transfer at once as Abort does,
        // so that its exit is not held up by the rest of the image.
        if (ui::exit_requested()) {
            end_aborted_record(i == 0 ? cr : byte, i, lines_ended);
            return aborted;
        }
        int previous = byte;
        const std::size_t at = static_cast<std::size_t>(i);
        // Past the end a CR goes out: the line end of a last line written
        // without one, then the lone CR that ends the image.
        if (at >= image.size() || image[at] == lf)
            byte = cr;
        else
            byte = static_cast<unsigned char>(image[at]);
        // Only an acknowledge that comes after the line's last byte answers
        // it: whatever came while the line went out (a jammed loader's stray
        // acknowledges) is dropped before the line end.
        if (byte == cr)
            serial::drop_waiting_input(com_port);
        serial::write_byte(com_port, static_cast<std::uint8_t>(byte));
        firmware_log_array.push_back(byte == cr ? '\n' : static_cast<char>(byte));

        if (byte == cr) {
            if (previous == cr) {
                // the lone CR itself is not part of the log
                firmware_FileSize = i;
                return completed;
            }
            if (serial::read_byte(com_port) != ACK) {
                failure_display();
                com_error = 1;
                firmware_FileSize = i + 1;
                return not_acknowledged;
            }
            connected_display();
            com_error = 0;
            ++lines_ended;
            ++records_acknowledged;
        }

        if (j == s) {
            j = 0;
            progress = std::min(progress + progress_step, progress_full);
            ui::set_int(ctl::progress_bar, progress);
            ui::poll_input();
            if (dispatch::polled(ctl::abort_download) || close_confirmed()) {
                end_aborted_record(byte, i + 1, lines_ended);
                return aborted;
            }
        }
        ++i;
        ++j;
    }
    firmware_FileSize = i;
    return completed;
}

// The log holds what the last transfer sent; one that sent nothing leaves the
// previous transfer's bytes to be written again.
// Empty when it was written, else why not.
std::string write_log()
{
    if (!resolve(firmware_log_path, log_name))
        return std::string(log_name) + " not written: the program directory's path is too long";
    std::size_t stored = static_cast<std::size_t>(std::max<std::int32_t>(firmware_FileSize, 0));
    stored = std::min(stored, firmware_log_array.size());
    std::string why;
    if (!files::replace_own_file(firmware_log_path,
                                 std::string_view(firmware_log_array.data(), stored), &why))
        return std::string(log_name) + " not written: " + why;
    return {};
}

void finish(int result, const std::string &why = {})
{
    last_result = static_cast<DownloadResult>(result);
    // A log that did not land is said under the outcome, never left unsaid.
    const std::string log_failure = write_log();
    std::string detail = why;
    if (!log_failure.empty())
        detail += (detail.empty() ? "" : "\n\n") + log_failure;
    const Outcome &o = outcomes[static_cast<std::size_t>(result)];
    ui::announce(Panel::download, o.text);
    popup::message(o.title, o.text, detail);
    ui::set_wait_cursor(false);
    ui::hide_panel(Panel::download);
    ui::set_int(ctl::progress_bar, 0);
}
} // namespace

bool firmware_transfer_running() { return transfer_running; }

DownloadResult last_download_result() { return last_result; }

int acknowledged_records() { return records_acknowledged; }

bool board_waits_in_loader() { return waits_in_loader; }

std::optional<std::string> firmware_read_image(const std::string &file, std::string *why,
                                               std::size_t *file_size)
{
    std::string reason;
    const auto bytes = files::read_regular(file, largest_image, &reason);
    if (!bytes) {
        if (why) {
            if (reason == std::strerror(ENOENT))
                *why = "not found";
            else if (reason.starts_with("larger than"))
                *why = "over 1 MiB";
            else
                *why = reason;
        }
        return std::nullopt;
    }
    const SrecordCheck check = srecord_check(*bytes);
    if (check.verdict != SrecordVerdict::valid) {
        if (why)
            *why = srecord_fault_text(check);
        return std::nullopt;
    }
    if (file_size)
        *file_size = bytes->size();
    return srecord_sendable(*bytes);
}

void set_before_download_hook(void (*fn)()) { before_download = fn; }

bool download_needs_reset_answer = false;

void fw_upgrade_2()
{
    // Hiding a running motor's panel would hide its Stop.
    if (before_download)
        before_download();
    records_acknowledged = 0;
    ui::hide_panel(Panel::stepper);
    ui::hide_panel(Panel::dc);
    // Whatever the board ends up running, it must be set up again before it moves.
    all_data_needed = 1;
    com_port = ui::get_int(ctl::com_settings);
    open_port(download_timeout);

    // The whole image must be well formed before the board is put in its
    // loader: once "ud" is sent the board expects an image, and a broken one
    // would leave it with none.
    kept_image.clear();
    std::string why;
    std::optional<std::string> image;
    if (!resolve(firmware_path, image_name))
        why = "the program directory's path is too long";
    else
        image = firmware_read_image(firmware_path, &why, &kept_file_size);
    if (!image) {
        // A download is always of the stepper firmware, even one that stops here.
        motor = 0;
        const std::string looked_for =
            firmware_path[0] != '\0' ? std::string(firmware_path) : files::full_path(image_name);
        finish(image_missing, looked_for + ": " + why);
        return;
    }
    kept_image = std::move(*image);

    // From here on the download takes no input but its abort; a close of the
    // main window is asked about at the transfer's first progress step.
    dispatch::begin_poll();
    serial::flush_input(com_port);
    clk::pause(reset_pause);
    // Their outcome does not matter: the image's own acknowledges tell.
    tx_cmd("reset");
    if (download_needs_reset_answer && com_error != 0) {
        dispatch::end_poll();
        finish(not_acknowledged);
        return;
    }
    transfer_running = true;
    tx_cmd("ud");
    ui::set_wait_cursor(true);
    int result = DownLoad_proc();
    // A close that was not asked about (made at the question, or after the
    // last progress step) still ends the program once the download is over.
    if (closes_seen() > 0)
        ui::request_exit();
    dispatch::end_poll();
    transfer_running = false;
    kept_image.clear();
    // "ud" went out: only a completed image takes the board out of its loader.
    waits_in_loader = result != completed;
    finish(result);
}

int DownLoad_proc()
{
    ui::set_int(ctl::progress_bar, 0);
    ui::set_text(ctl::firmware_description, "Stepper motor firmware into KR4");
    motor = 0;

    // No is the default: Enter alone must not reflash the board.
    if (!popup::confirm(firmware_title, "OK to Proceed?", popup::Default::no,
                        "Image: " + std::string(firmware_path) + "\nPort: " + port_text()))
        return aborted;
    ui::display_panel(Panel::download);
    ui::announce(Panel::download, "Firmware download started");

    // Only the image checked before "ud" is sent; the file is not read again.
    if (kept_image.empty())
        return image_missing;
    firmware_FileSize = static_cast<std::int32_t>(kept_file_size);

    int result = send_image(kept_image);
    if (result == completed)
        ui::set_int(ctl::progress_bar, progress_full);
    return result;
}
