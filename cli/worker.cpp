// One port's work: this process drives one board through the program's own
// routines with the command line's backend, runs its steps in order (the
// first that fails ends them, its motor off), keeps its logs and bench
// record, and says what came of it.
#include "cli/cli.h"
#include "cli/commands.h"
#include "cli/record.h"

#include "connection/connection.h"
#include "link/link.h"
#include "link/monitor.h"
#include "platform/cli/cli_backend.h"
#include "platform/clock.h"
#include "platform/dispatch.h"
#include "platform/files.h"
#include "platform/serial.h"
#include "settings/settings.h"
#include "shared/shared.h"
#include "shell/shell.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>
#include <sys/time.h>

namespace {
namespace fs = std::filesystem;
using namespace cli;

// A board still powering up is asked again this long after its silence.
constexpr double retry_pause = 1.0;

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

// Lines that reached the port in the whole run.
int lines_sent()
{
    int n = 0;
    for (std::uint64_t s = 1; s <= monitor::last_line(); ++s)
        if (const monitor::Row *row = monitor::row_at(s);
            row && row->direction == monitor::Direction::sent &&
            row->outcome != monitor::Outcome::not_open)
            ++n;
    return n;
}

void set_up_files(const std::string &temp)
{
    cli_backend::set_program_dir(temp);
    cli_backend::set_config_dir(temp + "/config");
    // An image of that name must never be found by chance: only flash names one.
    cli_backend::map_file("stepper.s19", temp + "/no-image/stepper.s19");
    // commands.log and firmware.log land there too, to be appended to
    // --log-dir at the end.
}

// What each step is given, for the bench record.
void note_inputs(Port &port, const Step &step)
{
    if (step.command == "flash")
        port.images.push_back(input_file(fs::absolute(step.args[0]).string()));
    else if (step.command == "configure" || step.command == "run-speed" ||
             step.command == "run-table")
        port.settings.push_back(input_file(fs::absolute(step.args[0]).string()));
}

void end_step(Port &port, double started)
{
    port.step.seconds = clk::now() - started;
    port.step.lines = port.step_lines();
    port.r.steps.push_back(port.step);
}

void run_steps(Port &port)
{
    const Options &o = port.o;
    bool first = true;
    for (const Step &step : o.steps) {
        const Command *command = find_command(step.command);
        note_inputs(port, step);
        const double started = clk::now();
        for (int attempt = 1;; ++attempt) {
            port.begin_step(step);
            command->run(port, step);
            if (first && o.retries > 0)
                port.r.tries = attempt;
            if (!first || attempt > o.retries || port.interrupted() ||
                !port.first_reset_unanswered())
                break;
            cli_backend::wait_until(clk::now() + retry_pause,
                                    [&port] { return port.interrupted(); });
            if (port.interrupted())
                break;
        }
        first = false;
        // Stopped by a signal or the time limit: every running motor off first.
        if (port.interrupted() && !port.switched_off() &&
            (command->moves_motor || what_runs() != runs_nothing ||
             last_connect_result() == ConnectResult::set_up))
            port.motors_off(true);
        end_step(port, started);
        if (port.failed() || port.interrupted())
            return;
        // The next step starts as a run of its own would: not connected, the
        // port closed, so a settings load sends nothing before its connection.
        dispatch::run([] {
            ::link_lost();
            for (int n = 1; n <= 4; ++n)
                serial::close(n);
            disconnected_display();
        });
    }
}

void dry_run(Port &port)
{
    for (const Step &step : port.o.steps) {
        port.begin_step(step);
        const Command *command = find_command(step.command);
        const std::vector<std::string> lines = command->plan(port, step);
        if (!port.failed()) {
            std::string text;
            std::string json;
            for (const std::string &line : lines) {
                text += text.empty() ? "" : ", ";
                text += line;
                json += json.empty() ? "" : ",";
                json += quoted(line);
            }
            port.step.note = "would send " + text;
            port.step.extra = "\"would_send\":[" + json + "]";
        }
        end_step(port, clk::now());
        if (port.failed())
            return;
    }
    // The port last: it must open and be nobody else's; nothing is sent.
    port.begin_step(port.o.steps.front());
    if (port.open_only())
        dispatch::run([] { serial::close(com_port); });
    if (port.failed()) {
        port.step.command = "port";
        port.r.steps.push_back(port.step);
    }
}

// The part's own logs of this run appended to --log-dir under a header.
void append_logs(Port &port, const std::string &temp, double wall_start)
{
    if (port.o.log_dir.empty())
        return;
    const std::string stem =
        fs::absolute(port.o.log_dir).string() + "/" + file_name_of(port.r.port) + ".";
    for (const char *name : {"commands.log", "firmware.log"}) {
        const std::string made = temp + "/" + name;
        std::error_code error;
        // firmware.log only for a run that downloaded
        if (std::string(name) == "firmware.log" && !fs::exists(made, error))
            continue;
        std::string why;
        const auto contents = files::read_regular(made, std::size_t(1) << 27, &why);
        const std::string failed = append_log(stem + name, contents ? *contents : std::string(),
                                              wall_start, port.o.command_text);
        if (!failed.empty())
            port.r.warnings.push_back(std::string(name) + " not written: " + failed);
    }
}

void start_time_limit(double seconds)
{
    if (seconds <= 0)
        return;
    itimerval limit{};
    limit.it_value.tv_sec = static_cast<time_t>(seconds);
    limit.it_value.tv_usec =
        static_cast<suseconds_t>((seconds - double(limit.it_value.tv_sec)) * 1e6);
    if (limit.it_value.tv_sec == 0 && limit.it_value.tv_usec == 0)
        limit.it_value.tv_usec = 1;
    ::setitimer(ITIMER_REAL, &limit, nullptr);
}

// The result of the port from its steps.
void sum_up(Port &port, int caught)
{
    Result &r = port.r;
    if (!r.steps.empty()) {
        const StepResult &last = r.steps.back();
        r.exit = last.exit;
        r.reason = last.reason;
        if (!r.from_steps_file) {
            r.extra = last.extra;
            r.note = last.note;
        } else if (port.o.dry_run && last.exit == done) {
            for (const StepResult &s : r.steps)
                r.note += std::string(r.note.empty() ? "" : "; ") +
                          ("line " + std::to_string(s.line) + " " + s.command + ": " + s.note);
        }
    }
    if (caught == 0)
        return;
    if (caught == SIGALRM) {
        char limit[32];
        std::snprintf(limit, sizeof limit, "%g", port.o.timeout);
        r.exit = timed_out;
        r.reason = std::string("timed out after ") + limit + " s";
    } else {
        r.exit = caught == SIGTERM ? interrupted_term : interrupted_int;
        r.reason = caught == SIGTERM ? "SIGTERM" : "SIGINT";
    }
    if (!r.steps.empty()) {
        r.steps.back().exit = r.exit;
        r.steps.back().reason = r.reason;
    }
}
} // namespace

namespace cli {
int run_worker(const Options &o, const std::string &temp)
{
    Port port(o);
    Result &r = port.r;
    r.port = o.ports.at(0);
    r.command = o.command;
    r.from_steps_file = o.command == "steps";
    cli_backend::catch_signals();
    // Its results unread (the first process gone), a worker still finishes in order.
    std::signal(SIGPIPE, SIG_IGN);
    const double started = clk::now();
    const double wall_start = clk::wall_time();
    start_time_limit(o.timeout);
    std::error_code error;
    if (!cli_backend::load_forms(program_directory() + "/Gyrovan.uir", program_forms)) {
        r.exit = internal;
        r.reason = "Gyrovan.uir is missing or unreadable in " + program_directory();
    } else if (temp.empty() || !fs::is_directory(temp, error)) {
        r.exit = internal;
        r.reason = "no temporary directory";
    } else {
        set_up_files(temp);
        cli_backend::set_device(device_of(r.port));
        // Only flash goes on to send an image, and another revision passes
        // only when any is accepted; every other question is declined.
        cli_backend::set_answer([&port](std::string_view, std::string_view) {
            if (port.interrupted())
                return false;
            if (port.step.command == "flash")
                return true;
            return port.o.any_revision && last_revision_check() == RevisionCheck::other_revision;
        });
        int last_tenth = -1;
        cli_backend::on_progress([&port, &last_tenth](int value) {
            const int percent = std::clamp(value / 100, 0, 100);
            // a bar set back to 0 at the end is no progress
            if (percent / 10 <= last_tenth)
                return;
            last_tenth = percent / 10;
            port.progress(percent);
        });
        std::snprintf(commands_log_path, sizeof commands_log_path, "%s",
                      files::full_path("commands.log").c_str());
        open_command_log();
        bind_all_callbacks();
        dispatch::run(load_at_start);
        std::memset(input, 0, sizeof input);
        if (o.dry_run)
            dry_run(port);
        else
            run_steps(port);
        for (int port_number = 1; port_number <= 4; ++port_number)
            serial::close(port_number);
        if (commands_log_file) {
            std::fclose(commands_log_file);
            commands_log_file = nullptr;
        }
        r.lines = lines_sent();
        sum_up(port, cli_backend::signal_caught());
        append_logs(port, temp, wall_start);
    }
    r.seconds = clk::now() - started;
    if (!o.report_dir.empty())
        if (const std::string why = write_report(fs::absolute(o.report_dir).string(), port,
                                                 wall_start, clk::wall_time());
            !why.empty())
            r.warnings.push_back("report not written: " + why);
    for (const std::string &w : r.warnings)
        std::fprintf(stderr, "gyrovan-cli: %s: warning: %s\n", r.port.c_str(), w.c_str());
    if (!temp.empty())
        fs::remove_all(temp, error);
    rusage usage{};
    if (::getrusage(RUSAGE_SELF, &usage) == 0)
        r.peak_rss_kb = usage.ru_maxrss;
    say("json", json_of(r));
    say("text", text_of(r));
    return r.exit;
}
} // namespace cli
