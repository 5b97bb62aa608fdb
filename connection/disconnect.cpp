// Connection > Disconnect: the board's motors stop as at exit and the program
// lets go of the port, so that another program may use it. Connecting again
// runs the whole handshake and set-up.
#include "connection/connection.h"

#include "link/link.h"
#include "platform/serial.h"
#include "platform/ui.h"
#include "shared/shared.h"

void disconnect_menu(Panel) { disconnect_2(); }

void disconnect_2()
{
    ui::set_timer_enabled(ctl::timer, false);
    if (serial::is_open(com_port))
        switch_board_off();
    link_lost();
    all_data_needed = 1;
    for (int port = 1; port <= 4; ++port)
        serial::close(port);
    disconnected_display();
    dim_motor_type_buttons(false);
}
