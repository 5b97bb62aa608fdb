// The direct command console: command lines typed by the user, sent as typed,
// with what the board answered to each and a history of the lines sent.
#include "link/console_history.h"
#include "link/link.h"
#include "link/monitor.h"
#include "platform/popup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {
constexpr int key_escape = 0x1000;
constexpr int key_up = 0x1013;
constexpr int key_down = 0x1015;
// Answers shown under the input, newest last.
constexpr std::size_t answers_shown = 6;

std::deque<std::string> answers;
std::uint64_t answered_line = 0; // the row whose answer is the newest entry

void show_answers()
{
    std::string text;
    for (const std::string &a : answers) {
        if (!text.empty())
            text += '\n';
        text += a;
    }
    ui::set_text(ctl::console_answers, text);
}

void show(std::string line)
{
    answers.push_back(std::move(line));
    while (answers.size() > answers_shown)
        answers.pop_front();
    show_answers();
}

// "rv: acknowledged in 2.08 ms, then " 2P1 "" from the monitor's record.
std::string answer_text(std::uint64_t sequence)
{
    const monitor::Row *row = monitor::row_at(sequence);
    if (!row)
        return {};
    std::string text = monitor::text_of(*row) + ": " + monitor::outcome_of(*row);
    if (row->latency >= 0) {
        char ms[32];
        std::snprintf(ms, sizeof ms, " in %.2f ms", row->latency * 1000.0);
        text += ms;
    }
    const std::string reply = monitor::last_reply();
    if (!reply.empty()) {
        monitor::Row bytes;
        bytes.length = static_cast<std::uint8_t>(std::min(reply.size(), sizeof bytes.bytes));
        std::memcpy(bytes.bytes, reply.data(), bytes.length);
        text += ", then \"" + monitor::text_of(bytes) + "\"";
    }
    return text;
}

// More of the reply came in after the line's exchange ended.
void reply_arrived()
{
    if (answered_line == 0 || answered_line != monitor::last_line() || answers.empty())
        return;
    answers.back() = answer_text(answered_line);
    show_answers();
}

// Pasted text arrives with its line ends: one exchange per line, blank lines
// skipped. A text without line ends is one line, even an empty one.
std::vector<std::string> lines_of(const std::string &typed)
{
    if (typed.find_first_of("\r\n") == std::string::npos)
        return {typed};
    std::vector<std::string> lines;
    std::string line;
    for (char c : typed) {
        if (c == '\r' || c == '\n') {
            if (!line.empty())
                lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// Why the text cannot go out as it is, or empty when it can.
std::string refusal(const std::vector<std::string> &lines)
{
    const std::size_t room = sizeof full_command - 1;
    for (const std::string &line : lines) {
        if (std::any_of(line.begin(), line.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
            return "Not sent: the board reads 7-bit ASCII only; the text holds other characters.";
        // A control byte would end or cut the line on the wire (a NUL ends
        // it where the text is copied), so the board would get another line
        // than the one shown and logged. TAB is text.
        const auto control = std::find_if(line.begin(), line.end(), [](char c) {
            return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F;
        });
        if (control != line.end()) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(*control));
            return std::string("Not sent: the text holds the control byte ") + code +
                   "; only printable characters and TAB go out.";
        }
        if (line.size() > room)
            return "Not sent: a command line holds at most " + std::to_string(room) +
                   " characters; one has " + std::to_string(line.size()) + ".";
    }
    return {};
}

void send_line(const std::string &line)
{
    std::memcpy(full_command, line.data(), line.size());
    full_command[line.size()] = '\0';
    tx_command();
    console_history::add(line);
    answered_line = monitor::last_line();
    show(answer_text(answered_line));
}
} // namespace

std::string console_refusal(std::string_view typed)
{
    return refusal(lines_of(std::string(typed)));
}

void direct_command(Panel) { direct_command_2(); }

void direct_command_2()
{
    // The link is checked only here; lines typed later go out whatever its state.
    if (ui::get_int(ctl::connected_led) == 0) {
        popup::message("Warning", "Cannot send a command before connecting to KR4");
        return;
    }
    ui::display_panel(Panel::direct_command);
}

int send_direct_command(Event event)
{
    if (event != Event::commit)
        return 0;
    const std::vector<std::string> lines = lines_of(ui::get_text(ctl::send_direct_command));
    // A refused text stays in the box, to be mended rather than typed again.
    if (const std::string why = refusal(lines); !why.empty()) {
        show(why);
        return 0;
    }
    ui::set_text(ctl::send_direct_command, "");
    for (const std::string &line : lines)
        send_line(line);
    return 0;
}

int close_direct_command(Event event)
{
    if (event == Event::commit)
        ui::hide_panel(Panel::direct_command);
    return 0;
}

// Up and Down walk the history; Esc (when it stopped no motor) closes.
int direct_command_key(Event event, int key)
{
    if (event != Event::key_press)
        return 0;
    if (key == key_escape) {
        ui::hide_panel(Panel::direct_command);
        return 1;
    }
    std::optional<std::string> shown;
    if (key == key_up)
        shown = console_history::older(ui::get_text(ctl::send_direct_command));
    else if (key == key_down)
        shown = console_history::newer();
    else
        return 0;
    if (shown)
        ui::set_text(ctl::send_direct_command, *shown);
    return 1;
}

void console_bind()
{
    answers.clear();
    answered_line = 0;
    console_history::reset();
    monitor::set_reply_listener(reply_arrived);
    ui::bind(ctl::send_direct_command, send_direct_command);
    ui::bind(ctl::close_direct_command, close_direct_command);
    ui::bind_keys(Panel::direct_command, direct_command_key);
}
