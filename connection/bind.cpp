// Binds the connect button, the switch that ignores the board's answers and
// the motor type buttons and items.
#include "connection/connection.h"

#include "link/link.h"

void connection_bind()
{
    ui::bind(ctl::connect, connect);
    ui::bind(ctl::ignore_KR4, ignore_KR4);
    ui::bind(ctl::stepper_button, stepper);
    ui::bind(ctl::dc_button, dc);
    ui::bind(item::stepper_menu, stepper_menu);
    ui::bind(item::dc_menu, dc_menu);
    // Disconnecting stops the motors first, so it stays usable during a run.
    for (Bar bar : {Bar::main, Bar::stepper, Bar::dc}) {
        ui::bind(item::disconnect(bar), disconnect_menu);
        ui::keep_usable_in_dimmed_bar(item::disconnect(bar));
    }
    show_disconnect_item();
    run_state_bind();
}
