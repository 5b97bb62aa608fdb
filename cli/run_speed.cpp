// run-speed: configured in speed control mode, "go", the seconds given, then
// "stop", the deceleration the settings give, and "off".
#include "cli/commands.h"

#include "connection/connection.h"
#include "platform/cli/cli_backend.h"
#include "platform/clock.h"
#include "platform/dispatch.h"
#include "stepper/stepper.h"

#include <algorithm>

namespace cli {
// Carries out one timed speed run: settings load before the board is connected, and once a
// connection has been tried every path reaches motors_off, even a failed one.
void run_speed(Port &port, const Step &step)
{
    if (!port.load_settings(step.args[0]))
        return;
    if (port.connect_board(0)) {
        dispatch::run([] { run(Event::commit); });
        port.step.exit = port.link_status();
    }
    const double begun = clk::now();
    const double end = begun + step.seconds;
    auto ended = [&port] {
        return port.interrupted() || port.link_status() != done || !(what_runs() & runs_speed);
    };
    // Zero seconds makes end equal begun, so the loop and its division are skipped.
    while (!port.failed() && clk::now() < end && !ended()) {
        port.progress(int((clk::now() - begun) / step.seconds * 100.0));
        // Waking at least every half second refreshes the percentage: 2.5 s into 10 gives 25.
        cli_backend::wait_until(std::min(end, clk::now() + 0.5), ended);
    }
    // Taken before motors_off, so a link failure that ended the wait is recorded first.
    if (!port.failed() && !port.interrupted())
        port.step.exit = port.link_status();
    port.motors_off(port.interrupted());
    if (!port.failed() && !port.interrupted())
        port.step.exit = port.link_status();
}

std::vector<std::string> run_speed_plan(Port &port, const Step &step)
{
    auto lines = configured_plan(port, step.args[0], 0);
    // An empty plan stays empty, so "go" is never listed without its configuration.
    if (!lines.empty())
        lines.insert(lines.end(), {"go", "(" + step.args[1] + " s)", "stop", "off"});
    return lines;
}
} // namespace cli
