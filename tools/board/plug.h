// Pulling the simulated adapter out and plugging it back in: the link hangs up
// and disappears, then a new terminal takes its place under the same name.
#pragma once

#include "interpreter.h"
#include "link.h"

#include <limits>
#include <string>

struct Plug {
    bool plugged = true;
    // The --unplug-after count has been reached and its unplug is waiting
    // for the last answer to leave the line.
    bool unplug_due = false;
    bool count_done = false;
    double due_since = 0;
    double replug_at = std::numeric_limits<double>::infinity();
};

// Marks the unplug due once the board has taken --unplug-after lines.
void plug_count_lines(Plug &plug, const Sim &sim, double now);
// SIGUSR2: unplug now, or plug back in now.
void plug_toggle(Plug &plug);
// Unplugs or replugs when its time has come; false when a new link cannot be made.
bool plug_step(Plug &plug, Sim &sim, Link &link, double now, std::string &error);
// Milliseconds until plug_step has something to do (-1: nothing planned).
int plug_timeout_ms(const Plug &plug, double now);
