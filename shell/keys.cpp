// Esc, the global stop key: it presses whichever stop button a running motor
// offers, exactly as a click would, and does nothing otherwise.
#include "dc/dc.h"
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
    // The run state text says whether the stepper turns; the mode says which
    // of the two stop buttons belongs to the run.
    if (ui::get_text(ctl::run_state) == "RUN")
        acted = mode == 0 ? press(ctl::stop, stop) : press(ctl::stop_index, stop_index);
    if (dc_running1 != 0)
        acted = press(ctl::stop_dc1, stop_dc1) || acted;
    if (dc_running2 != 0)
        acted = press(ctl::stop_dc2, stop_dc2) || acted;
    return acted ? 1 : 0;
}
