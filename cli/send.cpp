// send: lines as typed, each checked as the console checks it before the
// first goes out, then sent through the console with its outcome, latency
// and the bytes that followed.
#include "cli/commands.h"

#include "link/link.h"
#include "link/monitor.h"
#include "platform/cli/cli_backend.h"
#include "platform/clock.h"
#include "platform/dispatch.h"

#include <algorithm>
#include <cstdio>

namespace cli {
namespace {
constexpr double answer_timeout = 0.5;
// The bytes that follow a typed line's acknowledge: gathered until this long
// passes without one, within the time-out.
constexpr double reply_quiet = 0.1;

// Why a line cannot go out as one typed line, or empty.
std::string refusal(const std::string &line)
{
    if (line.find_first_of("\r\n") != std::string::npos)
        return "not one line: it holds a line end";
    std::string why = console_refusal(line);
    if (why.starts_with("Not sent: "))
        why.erase(0, 10);
    return why;
}
} // namespace

void send(Port &port, const Step &step)
{
    for (const std::string &line : step.args)
        if (const std::string why = refusal(line); !why.empty()) {
            port.fail(input_refused, quoted(line) + ": " + why);
            return;
        }
    if (!port.open_only())
        return;
    std::string answers;
    for (const std::string &line : step.args) {
        if (port.interrupted())
            break;
        const std::uint64_t before = monitor::last_line();
        ui::set_text(ctl::send_direct_command, line);
        dispatch::run([] { send_direct_command(Event::commit); });
        const monitor::Row *row = monitor::row_at(monitor::last_line());
        if (monitor::last_line() == before || !row) {
            // The console kept it: nothing went out, and nothing after it does.
            port.fail(input_refused, quoted(line) + ": the console did not send it");
            break;
        }
        const double latest = clk::now() + answer_timeout;
        std::size_t had = monitor::last_reply().size();
        double quiet_until = clk::now() + reply_quiet;
        while (clk::now() < std::min(latest, quiet_until) && !port.interrupted()) {
            cli_backend::wait_until(std::min(latest, quiet_until),
                                    [&had] { return monitor::last_reply().size() != had; });
            if (monitor::last_reply().size() != had) {
                had = monitor::last_reply().size();
                quiet_until = clk::now() + reply_quiet;
            }
        }
        char latency[32] = "null";
        if (row->latency >= 0)
            std::snprintf(latency, sizeof latency, "%.2f", row->latency * 1000.0);
        if (!answers.empty())
            answers += ',';
        answers += "{\"line\":" + quoted(line) +
                   ",\"outcome\":" + quoted(monitor::outcome_of(*row)) +
                   ",\"latency_ms\":" + latency +
                   ",\"reply\":" + quoted_bytes(monitor::last_reply()) + "}";
        if (!port.o.json && !port.o.quiet)
            std::fprintf(stderr, "%s: %s: %s%s%s\n", port.r.port.c_str(), line.c_str(),
                         monitor::outcome_of(*row).c_str(),
                         row->latency >= 0 ? (std::string(" in ") + latency + " ms").c_str() : "",
                         monitor::last_reply().empty()
                             ? ""
                             : (", then " + quoted_bytes(monitor::last_reply())).c_str());
    }
    port.step.extra = "\"sent\":[" + answers + "]";
    if (!port.failed() && !port.interrupted())
        port.step.exit = port.link_status();
}

std::vector<std::string> send_plan(Port &port, const Step &step)
{
    for (const std::string &line : step.args)
        if (const std::string why = refusal(line); !why.empty()) {
            port.fail(input_refused, quoted(line) + ": " + why);
            return {};
        }
    return step.args;
}
} // namespace cli
