// Which device each port number COM1..COM4 stands for on this machine: the
// user's mapping file, its precedence, the reasons an open fails, and the
// dialog that edits the mapping.
#pragma once

#include "platform/files.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace ports {
// A serial device of this machine, as the kernel lists it.
struct Device {
    // /dev/ttyUSB0
    std::string path;
    // A USB adapter's product name, else its interface's name; empty otherwise.
    std::string description;
    std::string manufacturer;
    std::string serial_number;
    // The names under /dev/serial/by-id that lead to `path`, in name order:
    // they stay the same when an adapter is plugged in again or elsewhere.
    std::vector<std::string> stable_names;
};
// Every serial device a board could be on (not virtual terminals or ptys),
// ordered by path.
std::vector<Device> devices();

inline constexpr int first_port = 1;
inline constexpr int last_port = 4;

// One device path per port, COM1 first; an empty entry is not mapped.
using Mapping = std::array<std::string, 4>;

// The mapping file's text: "COM1=/dev/ttyUSB0" lines. Blank lines, '#'
// comments and lines that name no port 1..4 are skipped; names and paths are
// trimmed, the port name in any letter case; a later line for a port wins.
Mapping parse(std::string_view text);
// A comment line, then one line per mapped port, in port order.
std::string format(const Mapping &mapping);

// "/dev/ttyS<n-1>"; empty outside 1..4.
std::string default_device(int port);
// "GYROVAN_COM<n>".
std::string environment_name(int port);

enum class Source { environment, file, fallback };
struct Choice {
    std::string device; // empty outside 1..4
    Source source = Source::fallback;
};
// The environment variable (when set and not empty) wins over the mapping,
// which wins over the default.
Choice resolve(int port, const char *environment_value, const Mapping &mapping);

// The mapping file in configuration folder `folder`.
std::string config_file(const std::string &folder);
// The mapping file's content; all empty when it is missing or unreadable.
Mapping load(const std::string &folder);
// Writes the mapping file, making its folder first. False on failure.
bool save(const std::string &folder, const Mapping &mapping);
// What COMn opens on this machine: environment, mapping file, default.
Choice lookup(int port, const std::string &folder);

// The same in the user's configuration folder, as the backend gives it.
inline std::string config_file() { return config_file(files::config_dir()); }
inline Mapping load() { return load(files::config_dir()); }
inline bool save(const Mapping &mapping) { return save(files::config_dir(), mapping); }
inline Choice lookup(int port) { return lookup(port, files::config_dir()); }

// Why opening a port failed, as the link failure panel says it in one line.
enum class OpenError { no_device, permission, busy, not_serial, other };
// `detail` is the device's group for `permission` (empty: "dialout") and the
// system's own words for `other`.
std::string open_error_text(int port, std::string_view device, OpenError kind,
                            std::string_view detail = {});
// Why an open port closed by itself: its device hung up or vanished.
std::string unplugged_text(std::string_view device);
// Why a line failed on a port that is still open: its device stopped taking bytes.
std::string stalled_text(std::string_view device);
} // namespace ports

namespace ui {
// Modal: lists the machine's serial devices and lets the user map each port
// number to one of them or to a typed path; saves the mapping file.
void show_ports_dialog();
} // namespace ui
