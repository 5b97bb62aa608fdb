// Starting other programs without waiting for them.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace launch {
// Starts `program` with `args` (no shell). False when it cannot be started.
bool start(const std::string &program, const std::vector<std::string> &args);

// The same, and the program is watched: when it ends with a failure (an exit
// status other than 0, or a crash), `failed` runs as a callback of its own
// with that status. It is never waited for, and a program still running when
// this one ends is left running.
using Failed = std::function<void(int status)>;
bool start_watched(const std::string &program, const std::vector<std::string> &args, Failed failed);
} // namespace launch
