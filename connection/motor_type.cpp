// Motor type selection: the stepper or the DC motors, and the panel shown for it.
#include "connection/connection.h"
#include "dc/dc.h"
#include "link/link.h"
#include "shared/shared.h"

namespace {
// The user's choice: the other motor's panel goes, so what runs there is
// stopped first; while the board is linked the chosen motor's panel shows,
// also when none did (one the user closed, one a download hid).
void choose_stepper()
{
    stop_what_runs(runs_dc);
    stepper_2();
    if (board_linked())
        ui::display_panel(Panel::stepper);
}

void choose_dc()
{
    stop_what_runs(runs_stepper);
    dc_2();
    if (board_linked())
        ui::display_panel(Panel::dc);
}
} // namespace

int stepper(Event event)
{
    if (event == Event::commit)
        choose_stepper();
    return 0;
}

int dc(Event event)
{
    if (event == Event::commit)
        choose_dc();
    return 0;
}

void stepper_menu(Panel) { choose_stepper(); }
void dc_menu(Panel) { choose_dc(); }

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
