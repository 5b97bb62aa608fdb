// Binds the documentation item, the documentation panel, the link line, the help
// controls, the user guide window and the web link.
#include "help/help.h"

#include "platform/ui.h"

void docs_bind()
{
    ui::bind(item::devices_menu(Bar::main), devices_menu);
    ui::bind(item::devices_menu(Bar::stepper), devices_menu);
    ui::bind(item::devices_menu(Bar::dc), devices_menu);
    ui::bind(ctl::show_document, show_document);
    ui::bind(ctl::close_documentation, close_documentation);
    ui::bind(ctl::link_hotspot, link_hotspot);
    ui::bind(ctl::close_user_guide, close_user_guide);
    ui::bind(ctl::help_beginning, help_beginning);
    ui::bind(ctl::help_speed_and_index, help_speed_and_index);
    ui::bind(ctl::help_dc_running, help_dc_running);
    ui::bind(ctl::web, web);
}
