// The rate and speed inputs: each change goes to the board and redraws the profiles.
#include "link/link.h"
#include "stepper/stepper.h"

int acceleration_rate(Event event)
{
    if (event != Event::commit)
        return 0;
    get_all_controls();
    tx_cmd_arg("accel ", accel_rate);
    refresh_graph();
    return 0;
}

// A new speed changes both ramp times, so both rates go out again with it.
int running_speed(Event event)
{
    if (event != Event::commit)
        return 0;
    get_all_controls();
    tx_cmd_arg("accel ", accel_rate);
    tx_cmd_arg("decel ", decel_rate);
    tx_cmd_arg("speed ", speed);
    refresh_graph();
    return 0;
}

int deceleration_rate(Event event)
{
    if (event != Event::commit)
        return 0;
    get_all_controls();
    tx_cmd_arg("decel ", decel_rate);
    refresh_graph();
    return 0;
}
