// gyrovan-defaults: writes "Default_Gyrovan.ini" from the panels as the forms
// start them, through the program's own panel reading and settings writer, so
// the shipped defaults can never drift from what a first start shows.
// usage: gyrovan-defaults OUTPUT (run offscreen beside "Gyrovan.uir")
#include "platform/qt/qt_app.h"
#include "platform/ui.h"
#include "settings/settings.h"
#include "shared/shared.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    qt_app::set_arguments(argc, argv);
    if (!ui::init(program_forms))
        return 1;
    for (Panel p : {Panel::stepper, Panel::about, Panel::main, Panel::documentation,
                    Panel::link_failed, Panel::direct_command, Panel::download, Panel::dc})
        if (!ui::load_panel(p))
            return 1;
    for (Bar b : {Bar::main, Bar::stepper, Bar::dc})
        ui::load_bar(b);
    take_panel_values();
    std::snprintf(path, sizeof path, "%s", argv[1]);
    save_file();
    return 0;
}
