// The direct command console: command lines typed by the user, sent as typed.
#include "link/link.h"
#include "platform/popup.h"

#include <algorithm>
#include <cstring>
#include <string>

void direct_command(Panel) { direct_command_2(); }

void direct_command_2()
{
    // The link is checked only here; lines typed later go out whatever its state.
    if (ui::get_int(ctl::connected_led) == 0) {
        popup::message("Warning", "Cannot send a command before connecting to KR4");
        return;
    }
    ui::display_panel(Panel::direct_command);
}

int send_direct_command(Event event)
{
    if (event != Event::commit)
        return 0;
    // The line takes the place of a built command line, so it gets the same
    // capacity; anything beyond it is cut rather than overrun the buffer.
    std::string typed = ui::get_text(ctl::send_direct_command);
    std::size_t length = std::min(typed.size(), sizeof full_command - 1);
    std::memcpy(full_command, typed.data(), length);
    full_command[length] = '\0';
    tx_command();
    ui::set_text(ctl::send_direct_command, "");
    return 0;
}

int close_direct_command(Event event)
{
    if (event == Event::commit)
        ui::hide_panel(Panel::direct_command);
    return 0;
}
