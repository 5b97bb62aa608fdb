// The board's state as key=value text, and atomic file rewrites.
#pragma once

#include "board.h"

#include <string>

// One key=value line per item, stable keys, in a fixed order.
std::string format_state(const Board &b);

// Replaces `path` with `text` through a temporary file and a rename, so a
// reader sees the old or the new contents, never half of them.
bool write_file_atomic(const std::string &path, const std::string &text);

// Rewrites the state file, when there is one.
void write_state(const Board &b, const std::string &path);
