// The Ports item and the port selector's tooltip: which device each port
// number opens on this machine.
#include "platform/ports.h"
#include "platform/serial.h"
#include "shell/shell.h"

#include <string>

std::string port_devices()
{
    std::string all;
    for (int n = ports::first_port; n <= ports::last_port; ++n) {
        if (n > ports::first_port)
            all += '\n';
        all += "COM" + std::to_string(n) + ": " + serial::device_path(n);
    }
    return all;
}

void show_port_devices()
{
    ui::set_tooltip(ctl::com_settings, port_devices());
    for (int n = ports::first_port; n <= ports::last_port; ++n)
        for (Bar bar : {Bar::main, Bar::stepper, Bar::dc})
            ui::set_tooltip(item::com_settings_menu(bar, n), serial::device_path(n));
}

// The dialog saves the mapping; the selector then shows what it changed.
void ports_dialog(Panel)
{
    ui::show_ports_dialog();
    show_port_devices();
}
