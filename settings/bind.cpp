// The settings menu items of all three bars and the default settings control.
#include "settings/settings.h"

#include "platform/ui.h"

// Adapts the argument-free settings flows to the menu and control callback signatures; the panel
// goes unused because every bar loads and saves the same globals.
void load_silent(Panel) { load_silent_2(); }
void save_silent(Panel) { save_silent_2(); }
void load_default(Panel) { load_default_2(); }
void load(Panel) { load_2(); }
void save(Panel) { save_2(); }

int load_default_settings(Event event)
{
    // Other events reach control callbacks too, and must not start a load.
    if (event == Event::commit)
        load_default_2();
    return 0;
}

void settings_bind()
{
    // Each bar has its own items, bound once before the event loop runs.
    for (Bar bar : {Bar::main, Bar::stepper, Bar::dc}) {
        ui::bind(item::load_silent(bar), load_silent);
        ui::bind(item::save_silent(bar), save_silent);
        ui::bind(item::load_default(bar), load_default);
        ui::bind(item::load(bar), load);
        ui::bind(item::save(bar), save);
    }
    ui::bind(ctl::load_default_settings, load_default_settings);
}
