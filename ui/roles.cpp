// Checks, as the program is built, that the lists handed to the seam are in
// step with the panels and bars they are indexed by.
#include "ui/roles.h"

namespace {
constexpr bool bars_carried_by_panels()
{
    for (const ui::BarForm &bar : bar_forms)
        if (static_cast<int>(bar.panel) < 0 || bar.panel >= Panel::count)
            return false;
    return true;
}

constexpr bool one_main_panel()
{
    int mains = 0;
    for (const ui::PanelForm &panel : panel_forms)
        mains += panel.kind == ui::PanelKind::main ? 1 : 0;
    return mains == 1;
}

constexpr bool controls_on_panels()
{
    for (const Ctrl &c : ctl::all_controls)
        if (static_cast<int>(c.panel) < 0 || c.panel >= Panel::count)
            return false;
    for (const Item &i : item::all_items)
        if (static_cast<int>(i.bar) < 0 || i.bar >= Bar::count)
            return false;
    return true;
}

static_assert(bars_carried_by_panels(), "a menu bar's panel is none of the program's");
static_assert(one_main_panel(), "the program has one main panel");
static_assert(controls_on_panels(), "a control or item lies on no panel or bar");
} // namespace
