// The chosen port: the selector and the checked port item of every menu bar.
#include "connection/connection.h"
#include "link/link.h"

namespace {
constexpr Bar bars[] = {Bar::main, Bar::stepper, Bar::dc};
} // namespace

void com_settings_2(int port)
{
    ui::set_int(ctl::com_settings, port);
    com_port = port;
    check_port_menu(port);
}

void check_port_menu(int port)
{
    for (Bar bar : bars)
        for (int n = 1; n <= 4; ++n)
            ui::set_checked(item::com_settings_menu(bar, n), false);
    // A port outside 1..4 (a settings file can hold one) leaves none checked.
    if (port < 1 || port > 4)
        return;
    for (Bar bar : bars)
        ui::set_checked(item::com_settings_menu(bar, port), true);
}
