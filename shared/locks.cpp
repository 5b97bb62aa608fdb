// The locks a running motor or a connection puts on the menu bars and the
// motor type buttons.
#include "shared/shared.h"

#include "platform/ui.h"
#include "ui/roles.h"

void dim_menu_bars(bool dimmed)
{
    ui::set_bar_dimmed(Bar::main, dimmed);
    ui::set_bar_dimmed(Bar::stepper, dimmed);
    ui::set_bar_dimmed(Bar::dc, dimmed);
}

void dim_motor_type_buttons(bool dimmed)
{
    ui::set_dimmed(ctl::stepper_button, dimmed);
    ui::set_dimmed(ctl::dc_button, dimmed);
}
