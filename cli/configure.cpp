// configure: the settings file loaded as the window loads one, a connection
// as its Connect makes one, and "off" at the end as its exit sends it.
#include "cli/commands.h"

#include "platform/dispatch.h"
#include "stepper/stepper.h"

#include <string>

namespace cli {
namespace {
// What the connection's set-up sends for the settings loaded, the mode given
// (-1: the file's): the handshake, the mode line, the parameter batch.
std::vector<std::string> connection_lines(int chosen_mode)
{
    // The inputs hold the loaded values as the window's would: the batch sends those.
    dispatch::run(get_all_controls);
    const int m = chosen_mode >= 0 ? chosen_mode : mode;
    const char *mode_line = m == 1 ? "pos" : "vel";
    std::vector<std::string> lines{"reset",
                                   "rv",
                                   mode_line,
                                   "accel " + std::to_string(accel_rate),
                                   "speed " + std::to_string(speed),
                                   "decel " + std::to_string(decel_rate),
                                   direction == 1 ? "for" : "rev",
                                   mode_line,
                                   "atork " + std::to_string(accel_torque),
                                   "rtork " + std::to_string(running_torque),
                                   "dtork " + std::to_string(decel_torque),
                                   "htork " + std::to_string(holding_torque)};
    if (stepping_mode == 0)
        lines.push_back("full");
    else if (stepping_mode == 2)
        lines.push_back("half");
    return lines;
}
} // namespace

void configure(Port &port, const Step &step)
{
    if (!port.load_settings(step.args[0]))
        return;
    port.connect_board(-1);
    // The window's exit: "off" whether or not the set-up came through.
    port.motors_off(port.interrupted());
    if (!port.failed())
        port.step.exit = port.link_status();
}

std::vector<std::string> configured_plan(Port &port, const std::string &settings, int chosen_mode)
{
    if (!port.load_settings(settings))
        return {};
    return connection_lines(chosen_mode);
}

std::vector<std::string> configure_plan(Port &port, const Step &step)
{
    auto lines = configured_plan(port, step.args[0], -1);
    if (!lines.empty())
        lines.push_back("off");
    return lines;
}
} // namespace cli
