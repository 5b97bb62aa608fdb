// The firmware download: the board is readied, the S-record image goes out byte
// by byte with an acknowledge awaited per line, and the outcome is logged and shown.
#include "firmware/firmware.h"
#include "firmware/loader_wait.h"
#include "firmware/srecord_check.h"
#include "firmware/transfer.h"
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
constexpr double reset_pause = 0.4;
constexpr int progress_full = 10000;
// Far more S-record text than the board can hold: such a file is refused by
// its size before it is read.
constexpr std::size_t largest_image = 1 << 20;

constexpr int completed = static_cast<int>(DownloadResult::completed);
constexpr int aborted = static_cast<int>(DownloadResult::aborted);
constexpr int not_acknowledged = static_cast<int>(DownloadResult::not_acknowledged);
constexpr int image_missing = static_cast<int>(DownloadResult::image_missing);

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
// Why the board's answers ended the transfer, said under its result.
std::string transfer_why;
// Said under the download's questions: what goes where.
std::string question_detail;

std::string port_text(int port)
{
    return "COM" + std::to_string(port) + " (" + serial::device_path(port) + ")";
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
    popup::message(o.title, o.text, detail);
    ui::set_wait_cursor(false);
    ui::hide_panel(Panel::download);
    ui::set_int(ctl::progress_bar, 0);
}
} // namespace

bool firmware_transfer_running() { return transfer_running; }

DownloadResult last_download_result() { return last_result; }

int acknowledged_records() { return records_acknowledged; }

void forget_downloads()
{
    last_result = DownloadResult::none;
    records_acknowledged = 0;
    forget_loader_wait();
}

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
    records_acknowledged = 0;
    transfer_why.clear();
    const int port = ui::get_int(ctl::com_settings);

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
    question_detail = "Image: " + std::string(firmware_path) + "\nPort: " + port_text(port);

    // Asked before anything is stopped, hidden or sent: a No leaves the board
    // in its firmware and the program as it was. No is the default: Enter
    // alone must not reflash the board.
    if (image &&
        !popup::confirm(firmware_title, "OK to Proceed?", popup::Default::no, question_detail)) {
        finish(aborted);
        return;
    }

    // Hiding a running motor's panel would hide its Stop.
    if (before_download)
        before_download();
    ui::hide_panel(Panel::stepper);
    ui::hide_panel(Panel::dc);
    // Whatever the board ends up running, it must be set up again before it moves.
    all_data_needed = 1;
    com_port = port;
    open_port(transfer::timeout);

    if (!image) {
        // A download is always of the stepper firmware, even one that stops here.
        motor = 0;
        const std::string looked_for =
            firmware_path[0] != '\0' ? std::string(firmware_path) : files::full_path(image_name);
        finish(image_missing, looked_for + ": " + why);
        return;
    }
    kept_image = std::move(*image);

    // From here on the download takes no input but its abort; a close is
    // asked about at the transfer's next progress step.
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
    if (transfer::closes_seen() > 0)
        ui::request_exit();
    dispatch::end_poll();
    transfer_running = false;
    kept_image.clear();
    // "ud" went out: only a whole image takes the board out of its loader.
    set_board_waits_in_loader(result != completed);
    finish(result, transfer_why);
}

int DownLoad_proc()
{
    ui::set_int(ctl::progress_bar, 0);
    ui::set_text(ctl::firmware_description, "Stepper motor firmware into KR4");
    motor = 0;
    ui::display_panel(Panel::download);

    // Only the image checked before "ud" is sent; the file is not read again.
    if (kept_image.empty())
        return image_missing;

    const transfer::Done done =
        transfer::send(kept_image, static_cast<std::int32_t>(kept_file_size), question_detail);
    records_acknowledged = done.acknowledged;
    transfer_why = done.why;
    if (done.result == completed)
        ui::set_int(ctl::progress_bar, progress_full);
    return done.result;
}
