// Binds the console callbacks to their controls and menu items.
#include "link/link.h"

void link_bind()
{
    for (Bar bar : {Bar::main, Bar::stepper, Bar::dc})
        ui::bind(item::direct_command(bar), direct_command);
    monitor_bind();
    console_bind();
}
