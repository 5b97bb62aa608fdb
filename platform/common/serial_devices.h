// The machine's serial devices as the kernel lists them in sysfs (what
// ports::devices() gives): plain file reads, so no serial or device library is
// loaded at start and a fake tree can stand in for /sys and /dev.
#pragma once

#include "platform/ports.h"

#include <string>
#include <vector>

namespace serial_devices {
using Device = ports::Device;

// Each tty under SYSFS/class/tty that a device stands behind (a virtual
// terminal or a pty has none), except serial ports whose UART the kernel
// found nothing at (type 0: the legacy ttyS slots of an empty machine).
// Ordered by path; empty when SYSFS cannot be read.
std::vector<Device> scan(const std::string &sysfs_root = "/sys",
                         const std::string &dev_root = "/dev");
} // namespace serial_devices
