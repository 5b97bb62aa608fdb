// The machine's serial devices as the kernel lists them in sysfs, for the
// Ports dialog: plain file reads, so no serial or device library is loaded at
// start and a fake tree can stand in for /sys and /dev.
#pragma once

#include <string>
#include <vector>

namespace serial_devices {
struct Device {
    // DEV/ttyUSB0
    std::string path;
    // A USB adapter's product name, else its interface's name; empty otherwise.
    std::string description;
    std::string manufacturer;
    std::string serial_number;
    // The names under DEV/serial/by-id that lead to `path`, in name order:
    // they stay the same when an adapter is plugged in again or elsewhere.
    std::vector<std::string> stable_names;
};

// Each tty under SYSFS/class/tty that a device stands behind (a virtual
// terminal or a pty has none), except serial ports whose UART the kernel
// found nothing at (type 0: the legacy ttyS slots of an empty machine).
// Ordered by path; empty when SYSFS cannot be read.
std::vector<Device> scan(const std::string &sysfs_root = "/sys",
                         const std::string &dev_root = "/dev");
} // namespace serial_devices
