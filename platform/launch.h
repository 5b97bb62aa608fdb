// Starting other programs without waiting for them.
#pragma once

#include <string>
#include <vector>

namespace launch {
// Starts `program` with `args` (no shell). False when it cannot be started.
bool start(const std::string &program, const std::vector<std::string> &args);
} // namespace launch
