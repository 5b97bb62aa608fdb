// off: both channels and the stepper switched off, each line answered or not.
#include "cli/commands.h"

#include "connection/connection.h"
#include "dc/dc.h"
#include "link/link.h"
#include "platform/dispatch.h"

namespace cli {
void off(Port &port, const Step &)
{
    if (!port.open_only())
        return;
    dispatch::run([] { exit_dc_driving(Event::commit); });
    const bool channels_answered = port.link_status() == done;
    // "off" only where the channels' lines were answered: a board that took
    // neither would take no "off" either.
    if (channels_answered)
        dispatch::run([] { tx_cmd("off"); });
    port.step.exit = port.link_status();
}

std::vector<std::string> off_plan(Port &, const Step &) { return {"offa", "offb", "off"}; }
} // namespace cli
