// Inside the settings flows: what a load made of its file, so the start-up
// load can tell a first start from a refused file.
#pragma once

#include "settings/record.h"

#include <cstdint>
#include <string>

namespace settings_flow {
struct Outcome {
    enum Kind { applied, declined, missing, refused } kind;
    record::Refusal why;          // for refused
    std::int32_t stored_port = 0; // for applied: the port number the file held
};
// The load flow on the file named by `path`; tells nobody about a refusal.
Outcome load_path();
// The load flow on `file` without asking first, as the start-up load does:
// the one way in for a caller that names its file (the command line). A
// name too long for `path` is refused, never cut.
Outcome load_named(const std::string &file);
// Tells the user why the file named by `path` was refused. The program's own
// "Gyrovan.ini", which the exit save would replace, is first kept as
// "Gyrovan.ini.refused"; when that copy cannot be made, the exit save leaves
// the file alone.
void report_refused(const record::Refusal &why, bool at_start);
// False once a refused "Gyrovan.ini" could not be kept.
bool exit_save_allowed();
} // namespace settings_flow
