// The sampling timer: asks the board for one analog sample per tick, up to a fixed budget.
#include "sampling/sampling.h"

#include "firmware/firmware.h"
#include "link/link.h"
#include "platform/serial.h"
#include "platform/ui.h"
#include "sampling/trend.h"
#include "stepper/stepper.h"
#include "ui/roles.h"

std::int32_t time2;

int timer(Event event)
{
    if (event != Event::timer_tick)
        return 0;
    if (time2 >= TICK_BUDGET)
        return 0;
    // Nothing may reach the board between "ud" and the end of the image;
    // a tick skipped here is not counted against the budget.
    if (firmware_transfer_running())
        return 0;
    ++time2;
    tx_cmd_arg_unasked("adc ", 1);
    // Only at full speed is the sample byte taken off the line; otherwise
    // the next line's input flush discards it.
    if (ignore_KR4_connection == 0 && speed == 10000)
        serial::read_byte(com_port);
    return 0;
}

void sampling_bind()
{
    ui::bind(ctl::timer, timer);
    trend_bind();
}
