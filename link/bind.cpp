// Binds the console callbacks to their controls and menu items.
#include "link/link.h"

void link_bind()
{
    for (Bar bar : {Bar::main, Bar::stepper, Bar::dc})
        ui::bind(item::direct_command(bar), direct_command);
    ui::bind(ctl::send_direct_command, send_direct_command);
    ui::bind(ctl::close_direct_command, close_direct_command);
}
