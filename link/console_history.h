// The direct command console's history of lines sent, newest last.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace console_history {
inline constexpr std::size_t limit = 100;

// "console_history" in the user's configuration folder, one line each.
std::string file();
const std::vector<std::string> &entries();
// A line sent: kept (not twice in a row) and written out; walking starts over.
void add(const std::string &line);
// Up: the next older line; the text being typed is kept to come back to.
std::optional<std::string> older(const std::string &typed);
// Down: the next newer line, and past the newest the text that was typed.
std::optional<std::string> newer();
// Forgets what was read, so the next use reads the file again.
void reset();
} // namespace console_history
