// Connection > Disconnect: the board's motors stop as at exit and the program
// lets go of the port, so that another program may use it. Connecting again
// runs the whole handshake and set-up.
#include "connection/connection.h"

#include "dc/dc.h"
#include "link/link.h"
#include "platform/serial.h"
#include "platform/ui.h"
#include "shared/shared.h"
#include "stepper/stepper.h"

void disconnect_menu(Panel) { disconnect_2(); }

void disconnect_2()
{
    ui::set_timer_enabled(ctl::timer, false);
    // "off" is the stepper's word; channels that run get their own lines, so
    // no motor is left turning on a board nobody talks to any more.
    if (serial::is_open(com_port)) {
        if (dc_running1 != 0)
            tx_cmd("offa");
        if (dc_running2 != 0)
            tx_cmd("offb");
        tx_cmd("off");
    }
    // The panels follow without a word of their own to the board: the stop
    // routines would set the board up again first.
    if (ui::get_text(ctl::run_state) == "RUN")
        show_stopped();
    if (dc_running1 != 0 || dc_running2 != 0)
        show_dc_stopped();
    all_data_needed = 1;
    for (int port = 1; port <= 4; ++port)
        serial::close(port);
    disconnected_display();
    dim_motor_type_buttons(false);
}
