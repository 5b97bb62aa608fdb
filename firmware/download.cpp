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
#include <cstdio>
#include <cstring>
#include <memory>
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
constexpr int ctrl_z = 0x1A;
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

using File = std::unique_ptr<std::FILE, int (*)(std::FILE *)>;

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

// The image is a text file: a CR LF pair reads as one LF, a lone CR stays.
// EOF at the end, and for a Ctrl-Z that closes the file.
int next_text_byte(std::FILE *image)
{
    int c = std::getc(image);
    if (c == ctrl_z) {
        const int after = std::getc(image);
        if (after == EOF)
            return EOF;
        std::ungetc(after, image);
        return c;
    }
    if (c != '\r')
        return c;
    int after = std::getc(image);
    if (after == '\n')
        return '\n';
    if (after != EOF)
        std::ungetc(after, image);
    return c;
}

// The whole image must be well formed before the board is put in its loader:
// once "ud" is sent the board expects an image, and a broken one would leave
// it with none.
bool image_fit_to_send()
{
    if (!resolve(firmware_path, image_name))
        return false;
    const auto bytes = files::read_regular(firmware_path, largest_image);
    return bytes && srecord_check(*bytes).verdict == SrecordVerdict::valid;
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
// right after a CR marks the end. The size taken before the loop sets how
// often progress is shown and the abort button looked at.
int send_image(std::FILE *image)
{
    const std::int32_t s = firmware_FileSize / progress_steps;
    std::int32_t i = 0;
    std::int32_t j = 0;
    int progress = 0;
    int byte = 0; // anything but CR before the first byte
    std::int32_t lines_ended = 0;
    firmware_log_array.clear();
    // At most the stored size plus the CR of an unended last line: a file
    // that grows while it is sent is not followed past what its size said.
    while (i <= firmware_FileSize + 1) {
        // Told to end, the program stops the transfer at once as Abort does,
        // so that its exit is not held up by the rest of the image.
        if (ui::exit_requested()) {
            end_aborted_record(i == 0 ? cr : byte, i, lines_ended);
            return aborted;
        }
        int previous = byte;
        int next = next_text_byte(image);
        // Past the end a CR goes out: the line end of a last line written
        // without one, then the lone CR that ends the image.
        if (next == EOF || next == lf)
            byte = cr;
        else
            byte = next;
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
        }

        if (j == s) {
            j = 0;
            progress = std::min(progress + progress_step, progress_full);
            ui::set_int(ctl::progress_bar, progress);
            ui::poll_input();
            if (dispatch::polled(ctl::abort_download)) {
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

void finish(int result)
{
    // A log that did not land is said under the outcome, never left unsaid.
    const std::string log_failure = write_log();
    const Outcome &o = outcomes[static_cast<std::size_t>(result)];
    popup::message(o.title, o.text, log_failure);
    ui::set_wait_cursor(false);
    ui::hide_panel(Panel::download);
    ui::set_int(ctl::progress_bar, 0);
}
} // namespace

bool firmware_transfer_running() { return transfer_running; }

bool download_needs_reset_answer = false;

void fw_upgrade_2()
{
    ui::hide_panel(Panel::stepper);
    ui::hide_panel(Panel::dc);
    // Whatever the board ends up running, it must be set up again before it moves.
    all_data_needed = 1;
    com_port = ui::get_int(ctl::com_settings);
    open_port(download_timeout);

    if (!image_fit_to_send()) {
        // A download is always of the stepper firmware, even one that stops here.
        motor = 0;
        finish(image_missing);
        return;
    }

    serial::flush_input(com_port);
    clk::pause(reset_pause);
    // Their outcome does not matter: the image's own acknowledges tell.
    tx_cmd("reset");
    if (download_needs_reset_answer && com_error != 0) {
        finish(not_acknowledged);
        return;
    }
    transfer_running = true;
    tx_cmd("ud");
    ui::set_wait_cursor(true);
    int result = DownLoad_proc();
    transfer_running = false;
    finish(result);
}

int DownLoad_proc()
{
    ui::set_int(ctl::progress_bar, 0);
    ui::set_text(ctl::firmware_description, "Stepper motor firmware into KR4");
    resolve(firmware_path, image_name);
    motor = 0;

    if (!popup::confirm(firmware_title, "OK to Proceed?"))
        return aborted;
    ui::display_panel(Panel::download);

    if (firmware_path[0] == '\0')
        return image_missing;
    // Read once, whole, and sent from memory: only a regular file of
    // bounded size, never a FIFO or device that could block the transfer.
    auto bytes = files::read_regular(firmware_path, largest_image);
    // An empty image has nothing to load; reporting it as a completed
    // download would hide that the board got no firmware.
    if (!bytes || bytes->empty())
        return image_missing;
    File image(fmemopen(bytes->data(), bytes->size(), "rb"), std::fclose);
    if (!image) {
        popup::message("Error", "Open File ERROR");
        return image_missing;
    }
    firmware_FileSize = static_cast<std::int32_t>(bytes->size());

    dispatch::begin_poll();
    int result = send_image(image.get());
    dispatch::end_poll();
    if (result == completed)
        ui::set_int(ctl::progress_bar, progress_full);
    return result;
}
