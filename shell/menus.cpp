// Port selection, the expert and demonstration options, the debug reveal,
// the link-area pointer, the about panel and the message panels' close buttons.
#include "link/link.h"
#include "platform/popup.h"
#include "shell/shell.h"

#include <array>

std::int32_t expert;

namespace {
constexpr std::array<Bar, 3> bars{Bar::main, Bar::stepper, Bar::dc};

// Stepper panel items kept out of sight until the debug reveal.
constexpr auto debug_reveal_items = roles_detail::join(
    ctl::debug_displays,
    std::array{ctl::accel_steps_display, ctl::accel_time_display, ctl::decel_steps_display,
               ctl::decel_time_display, ctl::move_done_led, ctl::stepper_echo, ctl::ignore_KR4});
static_assert(debug_reveal_items.size() == 12);
} // namespace

namespace {
// Every line goes to the chosen port: another port would leave a running
// motor with a Stop that reaches nobody, so what runs is stopped first.
void leave_port_for(int port)
{
    if (port != com_port)
        stop_what_runs();
}

void choose_port(int port)
{
    leave_port_for(port);
    com_settings_2(port);
}
} // namespace

int com_settings(Event event)
{
    if (event != Event::commit)
        return 0;
    const int chosen = ui::get_int(ctl::com_settings);
    leave_port_for(chosen);
    com_port = chosen;
    check_port_menu(com_port);
    return 0;
}

void com_settings_menu_1(Panel) { choose_port(1); }
void com_settings_menu_2(Panel) { choose_port(2); }
void com_settings_menu_3(Panel) { choose_port(3); }
void com_settings_menu_4(Panel) { choose_port(4); }

void expert_mode(Panel)
{
    // The main bar's mark is the reference, whichever bar was used.
    bool on = !ui::checked(item::expert_mode(Bar::main));
    for (Bar bar : bars)
        ui::set_checked(item::expert_mode(bar), on);
    expert = on ? 1 : 0;
}

void demo(Panel)
{
    if (ui::checked(item::demo)) {
        ui::set_checked(item::demo, false);
        ignore_KR4_connection = 0;
        return;
    }
    ui::set_checked(item::demo, true);
    ignore_KR4_connection = 1;
    if (expert == 0)
        popup::message("Gyrovan Demo Version",
                       "Demonstrative Mode\nGyrovan does not check KR4 connection\n\n"
                       "You can prevent this and other warning windows from being displayed by "
                       "selecting Expert Mode in the Options Menu");
}

int debug(Event event, int key)
{
    if (event != Event::key_press || key != DEBUG_REVEAL_KEY)
        return 0;
    for (const Ctrl &c : debug_reveal_items)
        ui::set_visible(c, true);
    return 0;
}

int MainCallBack(Event)
{
    // Runs for every event: keep it to one pointer query and one change.
    const Ctrl *area = nullptr;
    switch (ui::active_panel()) {
    case Panel::about:
        area = &ctl::web;
        break;
    case Panel::main:
        area = &ctl::link_hotspot;
        break;
    default:
        return 0;
    }
    int x = 0, y = 0, width = 0, height = 0;
    ui::pointer_in(*area, x, y, width, height);
    bool inside = x > 0 && x < width && y > 0 && y < height;
    ui::set_pointer(inside ? Pointer::pointing_hand : Pointer::ordinary);
    return 0;
}

void about(Panel) { ui::display_panel(Panel::about); }

int about_exit(Event event)
{
    if (event == Event::commit)
        ui::hide_panel(Panel::about);
    return 0;
}

int close_com_failed(Event event)
{
    if (event == Event::commit)
        close_link_failure();
    return 0;
}

// Both mode items reconnect exactly as the connect button; the mode itself
// comes from the settings the set-up re-applies.
void speed_mode_menu(Panel) { connect2(); }
void indexing_mode_menu(Panel) { connect2(); }
