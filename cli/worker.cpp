// One port's work: this process drives one board through the program's own
// routines (link, handshake, stepper batch, sequencer, download, settings
// file) with the command line's backend, and says what came of it.
#include "cli/cli.h"

#include "connection/connection.h"
#include "dc/dc.h"
#include "firmware/firmware.h"
#include "firmware/srecord_check.h"
#include "link/link.h"
#include "link/monitor.h"
#include "platform/cli/cli_backend.h"
#include "platform/clock.h"
#include "platform/dispatch.h"
#include "platform/files.h"
#include "platform/serial.h"
#include "platform/ui.h"
#include "settings/flows.h"
#include "settings/settings.h"
#include "shared/shared.h"
#include "shell/shell.h"
#include "stepper/stepper.h"
#include "stepper/timeline.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>

namespace {
namespace fs = std::filesystem;
using cli::Result;

constexpr double handshake_timeout = 0.5;
// The bytes that follow a typed line's acknowledge: gathered until this long
// passes without one, within the time-out.
constexpr double reply_quiet = 0.1;
// A move whose bell has not come this long after it is due has none coming.
constexpr double bell_margin = 2.0;

void say(const char *kind, const std::string &text)
{
    std::printf("%s %s\n", kind, text.c_str());
    std::fflush(stdout);
}

std::string program_directory()
{
    std::error_code error;
    const auto exe = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : exe.parent_path().string();
}

// Every sent line of the record, oldest first.
template <typename Fn> void each_sent_line(Fn fn)
{
    for (std::uint64_t s = 1; s <= monitor::last_line(); ++s)
        if (const monitor::Row *row = monitor::row_at(s);
            row && row->direction == monitor::Direction::sent)
            fn(*row);
}

// Lines that reached the port (not those offered to a port that was not open).
int lines_sent()
{
    int n = 0;
    each_sent_line([&n](const monitor::Row &row) {
        if (row.outcome != monitor::Outcome::not_open)
            ++n;
    });
    return n;
}

int moves_sent()
{
    int n = 0;
    each_sent_line([&n](const monitor::Row &row) {
        if (row.length >= 2 && row.bytes[0] == 'm' && row.bytes[1] == ' ')
            ++n;
    });
    return n;
}

// The first line that failed, by what it got.
const monitor::Row *first_failed_line()
{
    const monitor::Row *failed = nullptr;
    each_sent_line([&failed](const monitor::Row &row) {
        if (!failed && (row.outcome == monitor::Outcome::no_answer ||
                        row.outcome == monitor::Outcome::wrong_byte ||
                        row.outcome == monitor::Outcome::not_open))
            failed = &row;
    });
    return failed;
}

bool interrupted() { return cli_backend::signal_caught() != 0; }

bool shown(const std::string &text)
{
    for (const auto &m : cli_backend::messages())
        if (m.text == text)
            return true;
    return false;
}

struct Work {
    const cli::Options &o;
    Result r;
    std::string temp;
    bool revision_declined = false;
    bool exited = false;

    // Why the port did not open, named as the user named it: the window's
    // words without its port number and its menu.
    std::string open_reason() const
    {
        std::string why = serial::open_failure(com_port);
        const std::size_t at = why.find("): ");
        if (why.starts_with("COM") && at != std::string::npos)
            why.erase(0, at + 3);
        if (cli_backend::last_open_error() == ports::OpenError::no_device)
            why = "no such device";
        const std::string device = cli::device_of(r.port);
        return r.port + (device != r.port ? " (" + device + ")" : "") + ": " + why;
    }

    // The status the link's state gives, or done.
    int link_status()
    {
        if (cli_backend::open_failed()) {
            r.reason = open_reason();
            return cli_backend::last_open_error() == ports::OpenError::busy ? cli::busy
                                                                            : cli::cannot_open;
        }
        if (cli_backend::device_lost()) {
            r.reason = serial::open_failure(com_port);
            return cli::link_lost;
        }
        const monitor::Row *failed = first_failed_line();
        if (!failed)
            return cli::done;
        const std::string line = "\"" + monitor::text_of(*failed) + "\": ";
        const std::string why = ui::get_text(ctl::failure_reason);
        if (failed->outcome == monitor::Outcome::wrong_byte) {
            r.reason = line + monitor::outcome_of(*failed);
            return cli::wrong_byte;
        }
        r.reason = line + (why.empty() ? monitor::outcome_of(*failed) : why);
        return failed->outcome == monitor::Outcome::not_open ? cli::link_lost : cli::no_answer;
    }

    void take_revision()
    {
        const std::size_t n = strnlen(input, sizeof input);
        if (n == 0)
            return;
        r.has_revision = true;
        r.revision.assign(input, n);
    }

    // The window's exit: the timer off, "off" while connected, the ports closed.
    void exit_as_window()
    {
        if (exited)
            return;
        exited = true;
        dispatch::run(exit_Gyrovan);
    }

    // The settings file, loaded as the window loads one; false (status 8)
    // when it is refused.
    bool load_settings(const std::string &file)
    {
        const std::string full = fs::absolute(file).string();
        if (full.size() >= sizeof path) {
            r.exit = cli::input_refused;
            r.reason = file + ": the path is too long";
            return false;
        }
        std::snprintf(path, sizeof path, "%s", full.c_str());
        dd = 1;
        settings_flow::Outcome outcome;
        dispatch::run([&outcome] { outcome = settings_flow::load_path(); });
        if (outcome.kind == settings_flow::Outcome::applied)
            return true;
        r.exit = cli::input_refused;
        r.reason = file + (outcome.kind == settings_flow::Outcome::missing
                               ? ": no such file"
                               : " was not loaded: " + outcome.why.text());
        return false;
    }

    // Connect as the window's Connect button does; false when it did not set up.
    bool connect_board()
    {
        dispatch::run([] {
            stepper_2();
            connect2();
        });
        take_revision();
        if (interrupted())
            return false;
        if (const int s = link_status(); s != cli::done) {
            r.exit = s;
            return false;
        }
        if (revision_declined || ui::get_int(ctl::connected_led) != 1 || all_data_needed != 0) {
            r.exit = revision_declined ? cli::revision_refused : cli::no_answer;
            if (r.reason.empty())
                r.reason = revision_declined
                               ? "firmware revision " + cli::quoted_bytes(r.revision) +
                                     " is not the one this program works with"
                           : !r.has_revision ? no_revision_reason
                                             : "the board was not set up";
            if (!stepper_firmware() && r.has_revision)
                r.reason = "invalid firmware (revision " + cli::quoted_bytes(r.revision) + ")";
            return false;
        }
        return true;
    }

    // Opens the port as a connection does; false (with the status) when it did not open.
    bool open_only()
    {
        dispatch::run([] {
            com_port = ui::get_int(ctl::com_settings);
            open_port(handshake_timeout);
        });
        if (!cli_backend::open_failed())
            return true;
        r.exit = link_status();
        return false;
    }

    void probe()
    {
        if (!open_only())
            return;
        dispatch::run(reset_and_revision);
        take_revision();
        r.exit = link_status();
        if (r.exit == cli::done && !r.has_revision) {
            r.exit = cli::no_answer;
            r.reason = no_revision_reason;
        }
        if (r.exit == cli::done)
            r.extra =
                std::string("\"firmware\":") + (!stepper_firmware()         ? "\"invalid\""
                                                : expected_revision_found() ? "\"expected\""
                                                                            : "\"other revision\"");
    }

    std::string image_refusal(const std::string &image)
    {
        std::string why;
        const auto bytes = files::read_regular(image, std::size_t(1) << 26, &why);
        if (!bytes)
            return image + ": " + why;
        const SrecordCheck check = srecord_check(*bytes);
        if (check.verdict != SrecordVerdict::valid)
            return image + ": " +
                   (check.line > 0 ? "line " + std::to_string(check.line) + ": " : "") +
                   srecord_verdict_name(check.verdict);
        return image + ": refused by the download's check";
    }

    void flash(const std::string &image)
    {
        const std::string full = fs::absolute(image).string();
        cli_backend::map_file("stepper.s19", full);
        download_needs_reset_answer = true;
        dispatch::run(fw_upgrade_2);
        int records = 0;
        const std::size_t stored =
            std::min(firmware_log_array.size(), std::size_t(std::max(firmware_FileSize, 0)));
        records = int(std::count(firmware_log_array.begin(),
                                 firmware_log_array.begin() + std::ptrdiff_t(stored), '\n'));
        r.extra = "\"records\":" + std::to_string(records);
        if (interrupted())
            return;
        if (shown("File program.s19 may be missing or corrupted")) {
            r.exit = cli::input_refused;
            r.reason = image_refusal(full);
            return;
        }
        if (!shown("Firmware Downloading Completed")) {
            // The board that did not answer "reset" got nothing more; past
            // it, any failure is the download's.
            const monitor::Row *failed = first_failed_line();
            const bool reset_failed = failed && monitor::text_of(*failed) == "reset";
            r.exit = link_status();
            if (r.exit == cli::link_lost || r.exit == cli::cannot_open || r.exit == cli::busy ||
                reset_failed)
                return;
            r.exit = cli::download_incomplete;
            const std::string why = serial::open_failure(com_port);
            r.reason = "download not completed after " + std::to_string(records) + " records" +
                       (why.empty() ? "" : ": " + why);
            return;
        }
        // Completed: the board is asked again what it now runs.
        input[0] = '\0';
        dispatch::run(reset_and_revision);
        take_revision();
        r.exit = link_status();
        if (r.exit != cli::done)
            return;
        if (!r.has_revision) {
            r.exit = cli::no_answer;
            r.reason = "no revision reply after the download";
        } else if (!expected_revision_found()) {
            r.exit = cli::revision_refused;
            r.reason =
                "after the download the board reports revision " + cli::quoted_bytes(r.revision);
        }
    }

    void run_speed()
    {
        dispatch::run([] { run(Event::commit); });
        const double begun = clk::now();
        const double end = begun + o.seconds;
        int shown_percent = -1;
        while (clk::now() < end && !interrupted() && !cli_backend::device_lost()) {
            const int percent = int((clk::now() - begun) / o.seconds * 100.0);
            if (percent / 10 > shown_percent / 10) {
                shown_percent = percent;
                say("progress", std::to_string(percent / 10 * 10));
            }
            cli_backend::wait_until(std::min(end, clk::now() + 0.5),
                                    [] { return interrupted() || cli_backend::device_lost(); });
        }
        if (interrupted())
            return;
        if (!cli_backend::device_lost())
            dispatch::run([] { stop(Event::commit); });
        r.exit = link_status();
        if (r.exit == cli::done)
            exit_as_window();
        r.exit = link_status();
    }

    void run_table()
    {
        ui::set_int(ctl::index_loop, o.passes > 1 ? 1 : 0);
        dispatch::run(get_all_controls);
        int rows = 0;
        double longest = 0;
        for (int row = 1; row <= 12; ++row) {
            if (steps[row] == 0 && wait[row] == 0)
                continue;
            ++rows;
            const double move =
                timeline::move_times(steps[row], speed, accel_time, decel_time).total();
            longest = std::max(longest, wait[row] * timeline::seconds_per_wait_unit +
                                            (std::isfinite(move) ? move : 0.0));
        }
        const long long target = static_cast<long long>(rows) * o.passes;
        const double bound = longest * 1.1 + bell_margin;
        const int before = moves_sent();
        dispatch::run([] { run_index(Event::commit); });
        int seen = moves_sent();
        double due = clk::now() + bound;
        bool no_bell = false;
        auto running = [] { return ui::get_text(ctl::run_state) == "RUN"; };
        // The last pass: the table ends after its last row, as an unlooped one does.
        auto last_pass = [&] {
            if (moves_sent() - before >= target)
                index_looped = 0;
        };
        while (running()) {
            last_pass();
            if (interrupted() || cli_backend::device_lost())
                break;
            if (clk::now() >= due) {
                no_bell = true;
                dispatch::run(stop_index_2);
                break;
            }
            cli_backend::wait_until(due, [&] {
                last_pass();
                return !running() || moves_sent() != seen || interrupted() ||
                       cli_backend::device_lost();
            });
            if (moves_sent() != seen) {
                seen = moves_sent();
                due = clk::now() + bound;
                if (target > 0)
                    say("progress", std::to_string(std::min<long long>(100, (seen - before - 1) *
                                                                                100 / target)));
            }
        }
        const int sent = seen - before;
        const bool whole = !running() && !no_bell && !interrupted();
        r.extra = "\"moves\":" + std::to_string(whole ? sent : std::max(sent - 1, 0)) +
                  ",\"passes\":" + std::to_string(o.passes);
        if (interrupted())
            return;
        r.exit = link_status();
        if (r.exit == cli::done && no_bell) {
            r.exit = cli::no_answer;
            r.reason = "no bell within " + std::to_string(int(std::ceil(bound))) + " s of a move";
        }
        if (r.exit == cli::done) {
            exit_as_window();
            r.exit = link_status();
        }
    }

    void send_lines()
    {
        for (const std::string &line : o.args) {
            const bool ascii = std::all_of(line.begin(), line.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x80 && c != '\r' && c != '\n';
            });
            if (!ascii || line.size() > sizeof full_command - 1) {
                r.exit = cli::input_refused;
                r.reason = cli::quoted(line) + ": " +
                           (!ascii ? "not one line of 7-bit ASCII"
                                   : "longer than " + std::to_string(sizeof full_command - 1) +
                                         " characters");
                return;
            }
        }
        if (!open_only())
            return;
        std::string answers;
        for (const std::string &line : o.args) {
            if (interrupted())
                break;
            ui::set_text(ctl::send_direct_command, line);
            dispatch::run([] { send_direct_command(Event::commit); });
            const double latest = clk::now() + handshake_timeout;
            std::size_t had = monitor::last_reply().size();
            double quiet_until = clk::now() + reply_quiet;
            while (clk::now() < std::min(latest, quiet_until) && !interrupted()) {
                cli_backend::wait_until(std::min(latest, quiet_until),
                                        [&had] { return monitor::last_reply().size() != had; });
                if (monitor::last_reply().size() != had) {
                    had = monitor::last_reply().size();
                    quiet_until = clk::now() + reply_quiet;
                }
            }
            const monitor::Row *row = monitor::row_at(monitor::last_line());
            if (!row)
                continue;
            char latency[32] = "null";
            if (row->latency >= 0)
                std::snprintf(latency, sizeof latency, "%.2f", row->latency * 1000.0);
            if (!answers.empty())
                answers += ',';
            answers += "{\"line\":" + cli::quoted(line) +
                       ",\"outcome\":" + cli::quoted(monitor::outcome_of(*row)) +
                       ",\"latency_ms\":" + latency +
                       ",\"reply\":" + cli::quoted_bytes(monitor::last_reply()) + "}";
            if (!o.json)
                std::fprintf(stderr, "%s: %s: %s%s%s\n", r.port.c_str(), line.c_str(),
                             monitor::outcome_of(*row).c_str(),
                             row->latency >= 0 ? (std::string(" in ") + latency + " ms").c_str()
                                               : "",
                             monitor::last_reply().empty()
                                 ? ""
                                 : (", then " + cli::quoted_bytes(monitor::last_reply())).c_str());
        }
        r.extra = "\"sent\":[" + answers + "]";
        if (!interrupted())
            r.exit = link_status();
    }

    void off()
    {
        if (!open_only())
            return;
        dispatch::run([] { exit_dc_driving(Event::commit); });
        r.exit = link_status();
        exit_as_window();
        r.exit = link_status();
    }

    void run_command()
    {
        const std::string &c = o.command;
        if (c == "probe")
            return probe();
        if (c == "flash")
            return flash(o.args[0]);
        if (c == "send")
            return send_lines();
        if (c == "off")
            return off();
        // configure, run-speed, run-table: the settings file first, then Connect
        if (!load_settings(o.args[0]))
            return;
        if (c == "run-speed")
            mode = 0;
        else if (c == "run-table")
            mode = 1;
        if (!connect_board()) {
            exit_as_window();
            return;
        }
        if (c == "run-speed")
            run_speed();
        else if (c == "run-table")
            run_table();
        else {
            exit_as_window();
            r.exit = link_status();
        }
    }

    bool set_up_files()
    {
        const char *root = std::getenv("TMPDIR");
        std::string pattern = std::string(root && *root ? root : "/tmp") + "/gyrovan-cli.XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return false;
        temp = pattern;
        cli_backend::set_program_dir(temp);
        cli_backend::set_config_dir(temp + "/config");
        // An image of that name must never be found by chance: only flash names one.
        cli_backend::map_file("stepper.s19", temp + "/no-image/stepper.s19");
        if (!o.log_dir.empty()) {
            const std::string stem =
                fs::absolute(o.log_dir).string() + "/" + cli::file_name_of(r.port) + ".";
            cli_backend::map_file("commands.log", stem + "commands.log");
            cli_backend::map_file("firmware.log", stem + "firmware.log");
        }
        return true;
    }
};
} // namespace

namespace cli {
int run_worker(const Options &o)
{
    Work w{o, {}, {}};
    w.r.port = o.ports.at(0);
    w.r.command = o.command;
    cli_backend::catch_signals();
    // Its results unread (the first process gone), a worker still finishes in order.
    std::signal(SIGPIPE, SIG_IGN);
    const double started = clk::now();
    if (!cli_backend::load_forms(program_directory() + "/Gyrovan.uir", program_forms)) {
        w.r.exit = internal;
        w.r.reason = "Gyrovan.uir is missing or unreadable in " + program_directory();
    } else if (!w.set_up_files()) {
        w.r.exit = internal;
        w.r.reason = "no temporary directory";
    } else {
        cli_backend::set_device(device_of(w.r.port));
        // Only flash goes on to send an image; every other question is declined.
        cli_backend::set_answer([&w](std::string_view, std::string_view text) {
            if (interrupted())
                return false;
            if (text.starts_with("KR4 Firmware revision is different")) {
                w.revision_declined = true;
                return false;
            }
            if (text == "OK to Proceed?")
                return w.o.command == "flash";
            return false;
        });
        int last_tenth = -1;
        cli_backend::on_progress([&last_tenth](int value) {
            const int percent = std::clamp(value / 100, 0, 100);
            // a bar set back to 0 at the end is no progress
            if (percent / 10 <= last_tenth)
                return;
            last_tenth = percent / 10;
            say("progress", std::to_string(percent));
        });
        std::snprintf(commands_log_path, sizeof commands_log_path, "%s",
                      files::full_path("commands.log").c_str());
        open_command_log();
        bind_all_callbacks();
        dispatch::run(load_at_start);
        std::memset(input, 0, sizeof input);
        w.run_command();
        if (interrupted()) {
            // As the window ends on a signal: every running motor off first.
            w.exit_as_window();
            w.r.exit = cli_backend::signal_caught() == SIGTERM ? interrupted_term : interrupted_int;
            w.r.reason = cli_backend::signal_caught() == SIGTERM ? "SIGTERM" : "SIGINT";
        }
        for (int port = 1; port <= 4; ++port)
            serial::close(port);
        if (commands_log_file) {
            std::fclose(commands_log_file);
            commands_log_file = nullptr;
        }
        w.r.lines = lines_sent();
    }
    if (!w.temp.empty()) {
        std::error_code ignored;
        fs::remove_all(w.temp, ignored);
    }
    w.r.seconds = clk::now() - started;
    rusage usage{};
    if (::getrusage(RUSAGE_SELF, &usage) == 0)
        w.r.peak_rss_kb = usage.ru_maxrss;
    say("json", json_of(w.r));
    say("text", text_of(w.r));
    return w.r.exit;
}
} // namespace cli
