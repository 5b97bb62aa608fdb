// An adapter pulled out while connected, and plugged back in: the program
// shows it at once, stops showing a motor as running, and offers Reconnect
// (or reconnects by itself) once the same device is there again.
#include "shell/shell.h"

#include "link/link.h"
#include "platform/files.h"
#include "platform/popup.h"
#include "platform/ports.h"
#include "platform/serial.h"
#include "platform/ui.h"

#include <filesystem>
#include <string>
#include <string_view>

std::int32_t reconnect_automatically;

namespace {
constexpr Bar bars[] = {Bar::main, Bar::stepper, Bar::dc};
constexpr std::string_view option_key = "reconnect_automatically=";

// Beside the port mapping, in the user's configuration directory: a choice
// of this user, not of the settings file's set-up.
std::string options_file()
{
    return (std::filesystem::path(ports::config_file()).parent_path() / "options.conf").string();
}

bool option_saved()
{
    const auto text = files::read_config_file(options_file());
    std::string_view rest = text ? std::string_view(*text) : std::string_view{};
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (line.starts_with(option_key))
            return line.substr(option_key.size()) == "1";
    }
    return false;
}

bool save_option(bool on)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(options_file()).parent_path(), error);
    return files::replace_contents(options_file(),
                                   std::string(option_key) + (on ? "1" : "0") + "\n");
}

void show_option(bool on)
{
    reconnect_automatically = on ? 1 : 0;
    for (Bar bar : bars)
        ui::set_checked(item::reconnect_automatically(bar), on);
}

void offer_reconnect(bool offered)
{
    for (const Ctrl &button : ctl::reconnect_buttons)
        ui::set_visible(button, offered);
}

void unplugged()
{
    // Whatever the board did meanwhile, it has to be set up again.
    com_error = 1;
    all_data_needed = 1;
    failure_display();
    // A tick now would only raise the link failure panel again; the next
    // connection starts the timer.
    ui::set_timer_enabled(ctl::timer, false);
    link_lost_unseen();
    offer_reconnect(false);
}

void back()
{
    ui::set_text(ctl::failure_reason, serial::open_failure(com_port) +
                                          "; it is back: Reconnect sets the board up again");
    // Offered first, so that an automatic attempt that fails (the device
    // busy, say) still leaves the way back; connecting hides it.
    offer_reconnect(true);
    if (reconnect_automatically != 0)
        connect2();
}

void device_changed()
{
    switch (serial::device(com_port)) {
    case serial::Device::lost:
        unplugged();
        break;
    case serial::Device::back:
        back();
        break;
    case serial::Device::present:
        break;
    }
}
} // namespace

int reconnect(Event event)
{
    if (event == Event::commit)
        connect2();
    return 0;
}

void reconnect_automatically_menu(Panel)
{
    const bool on = !ui::checked(item::reconnect_automatically(Bar::main));
    show_option(on);
    if (!save_option(on))
        popup::message("Error", "The choice cannot be saved to " + options_file() +
                                    "\nCheck that the folder can be written.");
}

void unplug_bind()
{
    for (const Ctrl &button : ctl::reconnect_buttons)
        ui::bind(button, reconnect);
    for (Bar bar : bars)
        ui::bind(item::reconnect_automatically(bar), reconnect_automatically_menu);
    offer_reconnect(false);
    show_option(option_saved());
    serial::watch_devices(device_changed);
}
