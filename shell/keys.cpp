// Esc, the global stop key: it presses whichever stop button a running motor
// offers, exactly as a click would, and does nothing otherwise. F1 on a panel
// with a Help button presses that button.
#include "connection/connection.h"
#include "dc/dc.h"
#include "help/help.h"
#include "shell/shell.h"
#include "stepper/stepper.h"

namespace {
// A dimmed button cannot be pressed, so Esc cannot press it either.
bool press(const Ctrl &button, ControlCallback callback)
{
    if (ui::dimmed(button))
        return false;
    callback(Event::commit);
    return true;
}
} // namespace

int escape_key(Event event)
{
    if (event != Event::key_press)
        return 0;
    bool acted = false;
    const unsigned running = what_runs();
    if (running & runs_speed)
        acted = press(ctl::stop, stop);
    // Stop index pressed again while its stopped move goes on ends that move.
    if (running & (runs_table | runs_stopping_move))
        acted = press(ctl::stop_index, stop_index) || acted;
    if (running & runs_dc_a)
        acted = press(ctl::stop_dc1, stop_dc1) || acted;
    if (running & runs_dc_b)
        acted = press(ctl::stop_dc2, stop_dc2) || acted;
    return acted ? 1 : 0;
}

namespace {
constexpr int key_f1 = 0x1030;
} // namespace

int main_keys(Event event, int key)
{
    if (event != Event::key_press || key != key_f1)
        return 0;
    help_beginning(Event::commit);
    return 1;
}

int stepper_keys(Event event, int key)
{
    if (event == Event::key_press && key == key_f1) {
        help_speed_and_index(Event::commit);
        return 1;
    }
    return debug(event, key);
}

int dc_keys(Event event, int key)
{
    if (event != Event::key_press || key != key_f1)
        return 0;
    help_dc_running(Event::commit);
    return 1;
}
