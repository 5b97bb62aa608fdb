// Port names shared by both backends: the mapping file's text, the order in
// which a device is chosen, and the one-line reasons an open fails.
#include "platform/ports.h"
#include "platform/common/serial_devices.h"
#include "platform/files.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {
// Settles which device a COM port number stands for and words the messages about it. lookup()
// gathers the two outside sources, the environment variable and the mapping that load() parses
// from ports.conf, and resolve() takes the first that names a device, else the default. A Mapping
// is indexed by port number minus one, with an empty string for a port not listed, so a number
// must pass the range test before it serves as an index.
std::string_view trimmed(std::string_view s)
{
    // isspace is undefined for most negative values, which a plain char of a non-ASCII name can
    // have, hence the cast.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// "COM3" (any case) gives 3; anything else 0.
int port_of(std::string_view name)
{
    if (name.size() != 4)
        return 0;
    for (std::size_t i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i])
            return 0;
    const int n = name[3] - '0';
    return n >= ports::first_port && n <= ports::last_port ? n : 0;
}

bool in_range(int port) { return port >= ports::first_port && port <= ports::last_port; }

std::string com(int port) { return "COM" + std::to_string(port); }
} // namespace

namespace ports {
std::vector<Device> devices() { return serial_devices::scan(); }

Mapping parse(std::string_view text)
{
    Mapping mapping;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = trimmed(text.substr(0, end));
        // At a last line without a newline, end is npos, and npos + 1 wraps to 0: without this
        // case the same text would be taken again for ever.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const int port = port_of(trimmed(line.substr(0, equals)));
        if (port == 0)
            continue;
        // "com3 = /dev/ttyUSB0" gives port 3 and fills slot 2. A later line for the same port
        // replaces this one, and an empty right side makes the port unlisted again.
        mapping[std::size_t(port - 1)] = std::string(trimmed(line.substr(equals + 1)));
    }
    return mapping;
}

std::string format(const Mapping &mapping)
{
    // Built from the mapping alone: a user's comments and the lines parse() passed over are not
    // carried into the new text.
    std::string text = "# Gyrovan port numbers: COMn=device; unlisted ports use /dev/ttyS<n-1>\n";
    for (int port = first_port; port <= last_port; ++port) {
        const std::string &device = mapping[std::size_t(port - 1)];
        if (!device.empty())
            text += com(port) + "=" + device + "\n";
    }
    return text;
}

std::string default_device(int port)
{
    return in_range(port) ? "/dev/ttyS" + std::to_string(port - 1) : std::string();
}

std::string environment_name(int port) { return "GYROVAN_" + com(port); }

Choice resolve(int port, const char *environment_value, const Mapping &mapping)
{
    if (!in_range(port))
        return {};
    // A variable set to nothing counts as unset, so the file still gets its turn.
    if (environment_value && *environment_value)
        return {environment_value, Source::environment};
    if (const std::string &mapped = mapping[std::size_t(port - 1)]; !mapped.empty())
        return {mapped, Source::file};
    return {default_device(port), Source::fallback};
}

std::string config_file(const std::string &folder) { return folder + "/ports.conf"; }

Mapping load(const std::string &folder)
{
    const auto text = files::read_config_file(config_file(folder));
    return text ? parse(*text) : Mapping{};
}

bool save(const std::string &folder, const Mapping &mapping)
{
    const std::filesystem::path file = config_file(folder);
    std::error_code error;
    // The error code keeps a failure here from throwing; its value is not looked at, as the result
    // of the write below is what the caller gets.
    std::filesystem::create_directories(file.parent_path(), error);
    return files::replace_contents(file.string(), format(mapping));
}

Choice lookup(int port, const std::string &folder)
{
    if (!in_range(port))
        return {};
    // Both sources are read afresh at each call, so a changed file counts from the next lookup on.
    return resolve(port, std::getenv(environment_name(port).c_str()), load(folder));
}

// What detail means depends on kind: the group's name for permission, the system's error text for
// other. The remaining kinds ignore it.
std::string open_error_text(int port, std::string_view device, OpenError kind,
                            std::string_view detail)
{
    const std::string where = com(port) + " (" + std::string(device) + "): ";
    switch (kind) {
    case OpenError::no_device:
        return where + "no such device; plug it in, or choose another in Connection › Ports…";
    case OpenError::permission:
        // Membership counts from the next login on; a new terminal is not enough.
        return where + "permission denied; join the " +
               std::string(detail.empty() ? "dialout" : detail) + " group and log in again";
    case OpenError::busy:
        return where + "busy; another program holds it";
    case OpenError::not_serial:
        return where + "not a serial port";
    case OpenError::other:
        break;
    }
    return where + std::string(detail.empty() ? "cannot be opened" : detail);
}
std::string unplugged_text(std::string_view device)
{
    return "the adapter was unplugged (" + std::string(device) + ")";
}

std::string stalled_text(std::string_view device)
{
    return "the device stopped taking bytes (" + std::string(device) +
           "); the line was not sent whole";
}
} // namespace ports
