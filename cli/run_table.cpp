// run-table: configured in indexing mode, the move table run N passes on the
// board's bells; a move whose bell does not come, or a line that fails, ends
// the run there with the motor off.
#include "cli/commands.h"

#include "connection/connection.h"
#include "platform/cli/cli_backend.h"
#include "platform/clock.h"
#include "platform/dispatch.h"
#include "stepper/stepper.h"
#include "stepper/timeline.h"

#include <algorithm>
#include <cmath>

namespace cli {
namespace {
// A move whose bell has not come this long after it is due has none coming.
constexpr double bell_margin = 2.0;

struct Table {
    int rows = 0;
    double longest = 0; // seconds of the longest row, its wait included
};

Table table_of_settings()
{
    dispatch::run(get_all_controls);
    Table t;
    for (int row = 1; row <= 12; ++row) {
        if (steps[row] == 0 && wait[row] == 0)
            continue;
        ++t.rows;
        const double move = timeline::move_times(steps[row], speed, accel_time, decel_time).total();
        t.longest = std::max(t.longest, wait[row] * timeline::seconds_per_wait_unit +
                                            (std::isfinite(move) ? move : 0.0));
    }
    return t;
}

bool table_running() { return (what_runs() & runs_table) != 0; }
} // namespace

void run_table(Port &port, const Step &step)
{
    if (!port.load_settings(step.args[0]))
        return;
    const Table table = table_of_settings();
    if (table.rows == 0) {
        port.fail(input_refused, step.args[0] + ": the table has no move");
        return;
    }
    if (!port.connect_board(1)) {
        port.motors_off(port.interrupted());
        return;
    }
    ui::set_int(ctl::index_loop, step.passes > 1 ? 1 : 0);
    const long long target = static_cast<long long>(table.rows) * step.passes;
    const double bound = table.longest * 1.1 + bell_margin;
    dispatch::run([] { run_index(Event::commit); });
    int seen = port.step_moves();
    double due = clk::now() + bound;
    bool no_bell = false;
    // The last pass: the table ends after its last row, as an unlooped one does.
    auto last_pass = [&] {
        if (port.step_moves() >= target)
            index_looped = 0;
    };
    auto ended = [&] {
        return !table_running() || port.interrupted() || port.link_status() != done;
    };
    while (!ended()) {
        last_pass();
        if (clk::now() >= due) {
            no_bell = true;
            break;
        }
        cli_backend::wait_until(due, [&] {
            last_pass();
            return ended() || port.step_moves() != seen;
        });
        if (port.step_moves() != seen) {
            seen = port.step_moves();
            due = clk::now() + bound;
            port.progress(int(std::min<long long>(100, (seen - 1) * 100 / target)));
        }
    }
    const bool whole = !table_running() && !no_bell && !port.interrupted();
    if (!port.interrupted())
        port.step.exit = port.link_status();
    // The moves of the lines answered: a failed or unanswered last one did not run.
    port.step.extra = "\"moves\":" + std::to_string(whole ? seen : std::max(seen - 1, 0)) +
                      ",\"passes\":" + std::to_string(step.passes);
    if (!port.failed() && no_bell)
        port.fail(no_answer,
                  "no bell within " + std::to_string(int(std::ceil(bound))) + " s of a move");
    port.motors_off(port.interrupted());
    if (!port.failed() && !port.interrupted())
        port.step.exit = port.link_status();
}

std::vector<std::string> run_table_plan(Port &port, const Step &step)
{
    auto lines = configured_plan(port, step.args[0], 1);
    if (lines.empty())
        return lines;
    const Table table = table_of_settings();
    if (table.rows == 0) {
        port.fail(input_refused, step.args[0] + ": the table has no move");
        return {};
    }
    lines.push_back(std::to_string(table.rows * step.passes) +
                    " moves (\"w \", \"m \") on the bells");
    lines.push_back("off");
    return lines;
}
} // namespace cli
