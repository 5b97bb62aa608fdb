// The link status indicator: the connected and failure displays, the link
// failure panel with its reason line, and whether Disconnect is offered.
#include "link/link.h"

#include "platform/serial.h"
#include "platform/ui.h"

#include <cstdio>
#include <string>

namespace {
constexpr std::uint32_t connected_color = 0xFF0000;
constexpr std::uint32_t not_connected_color = 0x000000;

// The user closed the link failure panel while the link was down. The
// program's own lines (the sampling tick) then leave it closed; a line the
// user started, a connection attempt or the link coming back end this.
bool closed_by_user = false;

bool linked = false;

void show_link(int led, const char *status, std::uint32_t color, bool highlight)
{
    ui::set_int(ctl::connected_led, led);
    for (const auto &c : ctl::status_texts)
        ui::set_text(c, status);
    for (const auto &c : ctl::status_texts)
        ui::set_text_color(c, color);
    for (const auto &c : ctl::status_texts)
        ui::set_highlight(c, highlight);
    show_disconnect_item();
}

} // namespace

std::string link_failure_reason(int answer)
{
    std::string why = serial::open_failure(com_port);
    if (!why.empty())
        return why;
    if (!serial::is_open(com_port))
        return "COM" + std::to_string(com_port) + " is not open";
    const std::string device = serial::device_path(com_port);
    if (answer < 0)
        return "no answer from the board on " + device;
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned>(answer) & 0xFFu);
    return "the board on " + device + " answered " + byte + " instead of the acknowledge";
}

namespace {

void show_failure(int answer, bool unasked)
{
    show_link(0, "KR4 Not Connected", not_connected_color, false);
    ui::set_text(ctl::failure_reason, link_failure_reason(answer));
    if (!unasked) {
        closed_by_user = false;
        ui::display_panel(Panel::link_failed);
        return;
    }
    // Nobody asked for this line: the panel must not take the keyboard from
    // whatever the user is doing, nor come back after they closed it.
    if (!closed_by_user)
        ui::display_panel_inactive(Panel::link_failed);
}
} // namespace

void connected_display()
{
    show_link(1, "KR4 Connected", connected_color, true);
    ui::hide_panel(Panel::link_failed);
    closed_by_user = false;
    // Connected again: there is nothing to reconnect.
    for (const auto &button : ctl::reconnect_buttons)
        ui::set_visible(button, false);
}

void failure_display() { show_failure(-1, false); }

void line_failure_display(int answer, bool unasked) { show_failure(answer, unasked); }

void disconnected_display()
{
    show_link(0, "KR4 Not Connected", not_connected_color, false);
    ui::hide_panel(Panel::link_failed);
}

void close_link_failure()
{
    ui::hide_panel(Panel::link_failed);
    closed_by_user = true;
}

void connection_attempt_started() { closed_by_user = false; }

void show_disconnect_item()
{
    const bool held = serial::is_open(com_port) || ui::get_int(ctl::connected_led) == 1;
    for (Bar bar : {Bar::main, Bar::stepper, Bar::dc})
        ui::set_dimmed(item::disconnect(bar), !held);
}

bool board_linked() { return linked; }

void set_board_linked(bool up) { linked = up; }
