// Opening a serial device the one way every backend holds a port: raw 9600
// 8N1, non-blocking, locked and in exclusive mode, so no two programs (the
// window, the command line, any other that follows the convention) share it.
#pragma once

#include "platform/ports.h"

#include <string>

namespace serial_open {
struct Failure {
    ports::OpenError kind = ports::OpenError::other;
    std::string text; // as the link failure panel says it
};
// The open descriptor, or -1 with `failure` filled in. `port` names COMn in
// the failure's text.
int open_exclusive(int port, const std::string &path, Failure &failure);
// Gives the exclusive mode back and closes.
void release(int fd);
} // namespace serial_open
