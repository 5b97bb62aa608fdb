// A Ports dialog that only records that it was shown (the mapping file lies
// in the configuration folder, inside the test's program directory).
#include "platform/ports.h"
#include "platform/headless/headless.h"
#include "platform/headless/internal.h"

namespace {
int dialogs = 0;
std::function<void()> dialog_script;
} // namespace

namespace headless::detail {
void reset_ports()
{
    dialogs = 0;
    dialog_script = nullptr;
}
} // namespace headless::detail

namespace headless {
int ports_dialog_count() { return dialogs; }
void on_ports_dialog(std::function<void()> script) { dialog_script = std::move(script); }
} // namespace headless

void ui::show_ports_dialog()
{
    ++dialogs;
    if (dialog_script)
        dialog_script();
}
