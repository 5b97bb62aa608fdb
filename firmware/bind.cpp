// The firmware download's menu item, control and abort button.
#include "firmware/firmware.h"

namespace {
// The transfer polls for this button's commit itself; pressing it runs nothing.
int abort_download(Event) { return 0; }
} // namespace

void firmware_up_menu(Panel) { fw_upgrade_2(); }

int fw_upgrade(Event event)
{
    if (event == Event::commit)
        fw_upgrade_2();
    return 0;
}

void firmware_bind()
{
    for (Bar bar : {Bar::main, Bar::stepper, Bar::dc})
        ui::bind(item::firmware_up_menu(bar), firmware_up_menu);
    ui::bind(ctl::fw_upgrade, fw_upgrade);
    ui::bind(ctl::abort_download, abort_download);
}
