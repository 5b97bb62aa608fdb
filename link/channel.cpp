// The serial command channel: builds each command line, echoes, sends and logs
// it, reads the board's acknowledge byte and shows the outcome.
#include "link/link.h"
#include "link/monitor.h"

#include "platform/clock.h"
#include "platform/dispatch.h"
#include "platform/popup.h"
#include "platform/serial.h"
#include "platform/ui.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>

char command[64];
std::int32_t argument;
char argument_string[64];
char full_command[68];
std::int32_t com_port;
char commands_log_path[1000];
std::FILE *commands_log_file;

std::int32_t com_error;
std::int32_t all_data_needed;
std::int32_t ignore_KR4_connection;

namespace {
constexpr std::uint8_t carriage_return = 13;
constexpr double ack_wait_pause = 0.1;

// Set while the program sends a line of its own accord (the sampling tick).
bool unasked_line = false;

void (*moves_ended_hook)() = nullptr;

bool ends_every_move(std::string_view line)
{
    return line == "reset" || line == "off" || line == "home";
}

std::string log_failure;

void say_log_failed()
{
    popup::message("Warning",
                   "commands.log could not be written: the lines sent from now on are not logged",
                   log_failure);
}

// One record per line, whole or not at all. A write that fails (a full disk,
// a size limit) ends the log for this run: what it holds is cut back to its
// last whole record, so it never shows half a line or a line that was not
// logged after a gap, and the failure is said once, after the exchange.
void log_record(std::string_view line)
{
    if (!commands_log_file)
        return;
    std::string record(line);
    record += '\n';
    const long whole = std::ftell(commands_log_file);
    if (std::fwrite(record.data(), 1, record.size(), commands_log_file) == record.size() &&
        std::fflush(commands_log_file) == 0)
        return;
    log_failure = std::strerror(errno);
    // The stream may still hold some of the record and would write it when
    // closed: it is closed first, then the file cut through its own descriptor.
    const int fd = ::dup(::fileno(commands_log_file));
    std::fclose(commands_log_file);
    commands_log_file = nullptr;
    if (fd >= 0) {
        if (whole >= 0) {
            [[maybe_unused]] const int cut = ::ftruncate(fd, whole);
        }
        ::close(fd);
    }
    std::fprintf(stderr, "Gyrovan: %s not written (%s): later lines are not logged\n",
                 commands_log_path, log_failure.c_str());
    dispatch::notify_once(say_log_failed);
}

void set_command(const char *word)
{
    std::snprintf(command, sizeof command, "%s", word ? word : "");
}
} // namespace

void tx_cmd(const char *word)
{
    set_command(word);
    argument_string[0] = '\0';
    build_full_command();
    tx_command();
}

void tx_cmd_arg(const char *word, std::int32_t value)
{
    set_command(word);
    argument = value;
    argument_to_string();
    build_full_command();
    tx_command();
}

void tx_cmd_arg_unasked(const char *word, std::int32_t value)
{
    unasked_line = true;
    tx_cmd_arg(word, value);
    unasked_line = false;
}

void build_full_command()
{
    // Longer than 67 characters cannot happen with the program's words; if it
    // did, the line is cut rather than written past the buffer.
    std::size_t room = sizeof full_command - 1;
    std::size_t word = std::min(strnlen(command, sizeof command), room);
    std::memcpy(full_command, command, word);
    std::size_t text = std::min(strnlen(argument_string, sizeof argument_string), room - word);
    std::memcpy(full_command + word, argument_string, text);
    full_command[word + text] = '\0';
    command[0] = '\0';
}

void tx_command()
{
    // The console fills full_command itself; never read past its end.
    std::size_t length = strnlen(full_command, sizeof full_command);
    std::string_view line(full_command, length);

    for (const auto &echo : ctl::command_echoes)
        ui::set_text(echo, line);

    const bool reaches_board = serial::is_open(com_port);
    const bool moves_end = reaches_board && ends_every_move(line);

    // A byte left over from an earlier exchange must not pass for this answer.
    serial::flush_input(com_port);
    serial::write(com_port, full_command, static_cast<int>(length));
    serial::write_byte(com_port, carriage_return);
    // The log holds what went out: a line for a port that is not open did
    // not, nor one whose device stopped taking bytes or went away meanwhile.
    if (reaches_board && serial::is_open(com_port) && serial::open_failure(com_port).empty())
        log_record(line);
    monitor::line_written(line);

    if (ignore_KR4_connection == 0) {
        clk::pause(ack_wait_pause);
        int answer = serial::read_byte(com_port);
        // A move's bell may reach the port between this line's flush and its
        // acknowledge: it is the board's bell (delivered on arrival), not this
        // line's answer.
        for (int bells = 0; answer == BELL && bells < bells_passed_over; ++bells)
            answer = serial::read_byte(com_port);
        monitor::answer_read(answer);
        if (answer == ACK) {
            connected_display();
            com_error = 0;
        } else {
            line_failure_display(answer, unasked_line);
            com_error = 1;
            all_data_needed = 1;
        }
    } else {
        monitor::answers_ignored();
    }

    std::memset(full_command, 0, sizeof full_command);
    if (moves_end && moves_ended_hook)
        moves_ended_hook();
}

void set_moves_ended_hook(void (*fn)()) { moves_ended_hook = fn; }

void open_port(double timeout_seconds)
{
    serial::open(com_port);
    serial::set_timeout(com_port, timeout_seconds);
    monitor::connection_started(timeout_seconds);
    connection_attempt_started();
    show_disconnect_item();
}
