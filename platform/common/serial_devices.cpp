// Lists serial devices from sysfs: the tty class, the device behind each tty
// and, for a USB adapter, the strings of the USB device above it.
#include "platform/common/serial_devices.h"
#include "platform/files.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string_view>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {
// A sysfs attribute is at most a page; read with the guards of every other
// file (no FIFO or device waited on), so a scan never hangs.
constexpr std::size_t largest_attribute = 4096;

std::string contents(const fs::path &file)
{
    return files::read_regular(file.string(), largest_attribute).value_or(std::string());
}

// A sysfs attribute's first line without its line end; empty when missing.
std::string attribute(const fs::path &file)
{
    const std::string text = contents(file);
    std::string line = text.substr(0, text.find('\n'));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    return line;
}

bool has_file(const fs::path &file)
{
    std::error_code error;
    return fs::is_regular_file(file, error);
}

// The node's name under /dev: the kernel's DEVNAME, which may differ from the
// sysfs name (a '/' in it is a '!' there).
std::string dev_name(const fs::path &tty)
{
    std::istringstream in(contents(tty / "uevent"));
    constexpr std::string_view key = "DEVNAME=";
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(key) && line.size() > key.size())
            return line.substr(key.size());
    std::string name = tty.filename().string();
    std::replace(name.begin(), name.end(), '!', '/');
    return name;
}

// The USB device is the first directory above the tty's device that has
// idVendor and idProduct; the interface with the tty lies between them.
void read_usb_strings(const fs::path &device, const fs::path &top, serial_devices::Device &into)
{
    std::string interface;
    for (fs::path dir = device; dir != top && dir.has_relative_path(); dir = dir.parent_path()) {
        if (has_file(dir / "idVendor") && has_file(dir / "idProduct")) {
            into.description = attribute(dir / "product");
            if (into.description.empty())
                into.description = interface;
            into.manufacturer = attribute(dir / "manufacturer");
            into.serial_number = attribute(dir / "serial");
            return;
        }
        if (interface.empty())
            interface = attribute(dir / "interface");
    }
}

// The serial core's PORT_UNKNOWN: no UART answered at that port, and opening
// it only gives I/O errors. The 8250 driver makes such ttyS ports for every
// legacy slot whether or not anything is there. Ports without the attribute
// (USB, ACM) are real.
bool unknown_uart(const fs::path &tty)
{
    return has_file(tty / "type") && attribute(tty / "type") == "0";
}

// Each link in DEV/serial/by-id with the device node it leads to.
std::vector<std::pair<fs::path, std::string>> stable_links(const fs::path &dev_root)
{
    std::vector<std::pair<fs::path, std::string>> links;
    const fs::path by_id = dev_root / "serial" / "by-id";
    std::error_code error;
    for (fs::directory_iterator it(by_id, error), end; !error && it != end; it.increment(error)) {
        std::error_code unresolved;
        const fs::path target = fs::canonical(it->path(), unresolved);
        if (!unresolved)
            links.emplace_back(target, it->path().string());
    }
    std::sort(links.begin(), links.end(),
              [](const auto &a, const auto &b) { return a.second < b.second; });
    return links;
}
} // namespace

namespace serial_devices {
std::vector<Device> scan(const std::string &sysfs_root, const std::string &dev_root)
{
    std::vector<Device> devices;
    std::error_code error;
    const fs::path top = fs::canonical(sysfs_root, error);
    if (error)
        return devices;
    const auto links = stable_links(dev_root);
    for (fs::directory_iterator it(top / "class" / "tty", error), end; !error && it != end;
         it.increment(error)) {
        const fs::path tty = it->path();
        std::error_code no_device;
        const fs::path device = fs::canonical(tty / "device", no_device);
        if (no_device || unknown_uart(tty))
            continue;
        Device found;
        found.path = (fs::path(dev_root) / dev_name(tty)).string();
        read_usb_strings(device, top, found);
        std::error_code no_node;
        const fs::path node = fs::canonical(found.path, no_node);
        for (const auto &[target, name] : links)
            if (!no_node && target == node)
                found.stable_names.push_back(name);
        devices.push_back(std::move(found));
    }
    std::sort(devices.begin(), devices.end(),
              [](const Device &a, const Device &b) { return a.path < b.path; });
    return devices;
}
} // namespace serial_devices
