// The byte loop of a download: each line's one acknowledge, progress, and the
// abort (its button, or a close that is asked about).
#include "firmware/transfer.h"

#include "firmware/firmware.h"
#include "link/link.h"
#include "platform/clock.h"
#include "platform/dispatch.h"
#include "platform/popup.h"
#include "platform/serial.h"
#include "platform/ui.h"
#include "shared/shared.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr int progress_full = 10000;
constexpr int progress_step = 200;
constexpr int progress_steps = 50;

constexpr int cr = 13;
constexpr int lf = 10;

// How long the line must stay quiet after an acknowledge: a loader that
// babbles sends its next byte one byte time (about 1 ms at 9600 baud) after
// the last, so a second byte within a few of them shows the acknowledge was
// no answer to the line. Five leave room for a late wake-up at either end;
// at 9600 baud a record of 43 bytes takes 45 ms on the line.
constexpr double answer_quiet = 0.005;
// The pause before any line's answer is read.
constexpr double ud_answer_pause = 0.1;

constexpr const char *abort_question =
    "Abort the download? The board stays in its loader until a download completes.";

std::string hex(int byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(byte) & 0xFFu);
    return text;
}

// The next byte from the board within `seconds` (0: only one already
// there), or -1. The download's time-out is back in force afterwards.
int byte_within(double seconds)
{
    serial::set_timeout(com_port, seconds);
    const int byte = serial::read_byte(com_port);
    serial::set_timeout(com_port, transfer::timeout);
    return byte;
}

// A close request of the download window (its close button, Esc), recorded
// apart from the Abort button's press.
int window_closes_seen() { return dispatch::polled_count(ctl::download_close_request); }

// Esc, the download window's close or the main window's asks whether to stop:
// the board would be left in its loader. True when the transfer is to stop; a
// Yes to a main window's close also ends the program once it is over.
bool abort_confirmed(const std::string &detail)
{
    const int closes = transfer::closes_seen();
    if (closes == 0 && window_closes_seen() == 0)
        return false;
    // Seen once: a later request asks again.
    dispatch::begin_poll();
    const bool stop = popup::confirm(FIRMWARE_TITLE, abort_question, popup::Default::no, detail);
    if (stop && closes > 0)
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

// The board answered out of turn: the link shows it, the log's last line and
// the result say where and why.
transfer::Done answered_out_of_turn(transfer::Done done, const std::string &why)
{
    failure_display();
    ui::set_text(ctl::failure_reason, why);
    com_error = 1;
    done.result = static_cast<int>(DownloadResult::not_acknowledged);
    done.why = why;
    const std::string note = "-- download not completed: " + why + " --\n";
    firmware_log_array.insert(firmware_log_array.end(), note.begin(), note.end());
    firmware_FileSize = static_cast<std::int32_t>(firmware_log_array.size());
    return done;
}
} // namespace

namespace transfer {
int closes_seen()
{
    int closes = dispatch::polled_count(ctl::exit_all);
    for (Bar bar : {Bar::main, Bar::stepper, Bar::dc})
        closes += dispatch::polled_count(item::exit_program(bar));
    return closes;
}

// Each line end goes out as one CR and is answered by one acknowledge; a CR
// right after a CR marks the end.
Done send(std::string_view image, std::int32_t file_size, const std::string &question_detail)
{
    Done done;
    firmware_FileSize = file_size;
    const std::int32_t s = firmware_FileSize / progress_steps;
    std::int32_t i = 0;
    std::int32_t j = 0;
    int progress = 0;
    int byte = 0; // anything but CR before the first byte
    firmware_log_array.clear();
    // The answer to "ud" is left unread while answers are ignored: it is given
    // the time any line's answer gets, then dropped, as it is none to the image.
    if (ignore_KR4_connection != 0) {
        clk::pause(ud_answer_pause);
        serial::drop_waiting_input(com_port);
    }
    // At most the image plus the CR of an unended last line and the lone CR.
    while (i <= firmware_FileSize + 1) {
        // Told to end, the program stops the transfer at once as Abort does,
        // so that its exit is not held up by the rest of the image.
        if (ui::exit_requested()) {
            end_aborted_record(i == 0 ? cr : byte, i, done.acknowledged);
            done.result = static_cast<int>(DownloadResult::aborted);
            return done;
        }
        const int previous = byte;
        const std::size_t at = static_cast<std::size_t>(i);
        // Past the end a CR goes out: the line end of a last line written
        // without one, then the lone CR that ends the image.
        if (at >= image.size() || image[at] == lf)
            byte = cr;
        else
            byte = static_cast<unsigned char>(image[at]);
        // A line's answer must come after it: a byte already there when it
        // starts is a loader talking on its own.
        if (i == 0 || previous == cr) {
            const int early = byte_within(0);
            if (early >= 0) {
                const bool end = previous == cr && byte == cr;
                return answered_out_of_turn(
                    done, "a byte (" + hex(early) + ") came before " +
                              (end ? std::string("the image's end")
                                   : "line " + std::to_string(done.acknowledged + 1)) +
                              " was sent");
            }
        }
        serial::write_byte(com_port, static_cast<std::uint8_t>(byte));
        firmware_log_array.push_back(byte == cr ? '\n' : static_cast<char>(byte));

        if (byte == cr) {
            if (previous == cr) {
                // the lone CR itself is not part of the log
                firmware_FileSize = i;
                done.result = static_cast<int>(DownloadResult::completed);
                return done;
            }
            if (serial::read_byte(com_port) != ACK) {
                failure_display();
                com_error = 1;
                firmware_FileSize = i + 1;
                done.result = static_cast<int>(DownloadResult::not_acknowledged);
                return done;
            }
            const int extra = byte_within(answer_quiet);
            if (extra >= 0)
                return answered_out_of_turn(done, "line " + std::to_string(done.acknowledged + 1) +
                                                      " was answered by more than one byte (0x06, "
                                                      "then " +
                                                      hex(extra) + ")");
            connected_display();
            com_error = 0;
            ++done.acknowledged;
        }

        if (j == s) {
            j = 0;
            progress = std::min(progress + progress_step, progress_full);
            ui::set_int(ctl::progress_bar, progress);
            ui::poll_input();
            if (dispatch::polled(ctl::abort_download) || abort_confirmed(question_detail)) {
                end_aborted_record(byte, i + 1, done.acknowledged);
                done.result = static_cast<int>(DownloadResult::aborted);
                return done;
            }
        }
        ++i;
        ++j;
    }
    firmware_FileSize = i;
    done.result = static_cast<int>(DownloadResult::completed);
    return done;
}
} // namespace transfer
