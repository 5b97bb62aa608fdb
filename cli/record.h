// The bench record of a port's run: its logs appended under a header, the
// JSON report file, and the digests of the files it used.
#pragma once

#include "cli/commands.h"

#include <string>
#include <string_view>

namespace cli {
// SHA-256 of `bytes`, as 64 lower-case hex digits.
std::string sha256_hex(std::string_view bytes);
// A file's size and digest; size -1 when it cannot be read.
InputFile input_file(const std::string &path);

// Appends `contents` to `log` under a header line with the time and the
// command; empty when it landed, else why not (in words).
std::string append_log(const std::string &log, const std::string &contents, double wall_start,
                       const std::string &command_text);

// Writes the port's report into `dir`: one JSON file per port and run. Empty
// when it landed, else why not.
std::string write_report(const std::string &dir, const Port &port, double wall_start,
                         double wall_end);

// "2024-05-01T12:30:00.250Z" for seconds since 1970 UTC.
std::string utc_text(double wall);
} // namespace cli
