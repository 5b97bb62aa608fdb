// The pseudo-terminal that stands in for the board's serial line.
#pragma once

#include <string>

struct Link {
    int master = -1;
    // Kept open so the master never sees a hang-up while the program has
    // the port closed between two openings.
    int slave = -1;
    std::string slave_path;
    std::string symlink_path; // empty when no symlink was made
};

// Opens the pty, makes the slave raw and the master non-blocking, and points
// `symlink_path` (when not empty) at the slave. False with `error` set on failure.
bool open_link(Link &link, const std::string &symlink_path, std::string &error);

// Removes the symlink if it still points at our slave, and closes both ends.
void close_link(Link &link);

// Reads what the program wrote; returns the count, 0 when nothing is
// waiting, -1 on a real error.
long link_read(Link &link, char *buf, unsigned long size);

// Writes what it can of `data`; returns the count written (0 when the
// terminal's buffer is full), -1 on a real error.
long link_write(Link &link, const char *data, unsigned long size);
