// Child processes for the tests that run the board simulator.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace child {
// Starts args[0] with the rest as its arguments, its standard output on a
// pipe, and waits (5 s at most) for the first line it prints there, which is
// put into `first_line` without its line end. Returns the pid, or -1.
pid_t start(const std::vector<std::string> &args, std::string &first_line);
// Sends `sig` and waits up to 5 s: the exit status, 128 + the signal that
// ended it, or -1 when it is still running.
int stop(pid_t pid, int sig);
// Ends it at once and reaps it.
void kill_now(pid_t pid);
} // namespace child
