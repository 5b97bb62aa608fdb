// Motor type selection: the stepper or the DC motors, and the panel shown for it.
#include "connection/connection.h"
#include "dc/dc.h"
#include "shared/shared.h"

int stepper(Event event)
{
    if (event == Event::commit)
        stepper_2();
    return 0;
}

int dc(Event event)
{
    if (event == Event::commit)
        dc_2();
    return 0;
}

void stepper_menu(Panel) { stepper_2(); }
void dc_menu(Panel) { dc_2(); }

namespace {
// Connect is dimmed until a motor type is chosen, and says so meanwhile.
void show_connect_ready()
{
    ui::set_visible(ctl::connect_note, false);
    ui::set_tooltip(ctl::connect, "Reset the board, read its firmware revision and set it up");
}
} // namespace

void stepper_2()
{
    ui::set_dimmed(ctl::connect, false);
    show_connect_ready();
    motor = 0;
    ui::set_int(ctl::stepper_button, 1);
    ui::set_int(ctl::dc_button, 0);
    ui::set_checked(item::stepper_menu, true);
    // A choice made while no motor panel is up shows none; the connection
    // shows the chosen one later.
    int shown =
        (ui::panel_visible(Panel::stepper) ? 1 : 0) + (ui::panel_visible(Panel::dc) ? 1 : 0);
    ui::hide_panel(Panel::dc);
    if (shown != 0)
        ui::display_panel(Panel::stepper);
}

void dc_2()
{
    ui::set_dimmed(ctl::connect, false);
    show_connect_ready();
    motor = 2;
    ui::set_checked(item::stepper_menu, false);
    ui::set_int(ctl::stepper_button, 0);
    ui::set_int(ctl::dc_button, 1);
    int shown =
        (ui::panel_visible(Panel::stepper) ? 1 : 0) + (ui::panel_visible(Panel::dc) ? 1 : 0);
    ui::hide_panel(Panel::stepper);
    if (shown != 0)
        ui::display_panel(Panel::dc);
    get_all_dc_controls();
}
