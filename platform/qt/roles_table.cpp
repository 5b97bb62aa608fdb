// The table of every control and menu item, and lookups by role.
#include "platform/qt/qt_app.h"
#include "platform/qt/qt_internal.h"

#include <cstdio>
#include <map>
#include <utility>

namespace {
using Key = std::pair<int, std::string_view>;

// The table is filled on the first call from the forms as they are then, so set_forms must come
// before any lookup; forms set later would not be seen. Keys hold views of the names, so the role
// table's text must outlive the map.
std::map<Key, qtb::Control> &controls()
{
    static std::map<Key, qtb::Control> table = [] {
        std::map<Key, qtb::Control> t;
        for (const Ctrl &c : qt_app::all_controls())
            t[{static_cast<int>(c.panel), c.name}].ctrl = c;
        return t;
    }();
    return table;
}

// Built once like controls(), but keyed by bar number and name, so two bars can each have an item
// of the same name.
std::map<Key, qtb::BoundItem> &items()
{
    static std::map<Key, qtb::BoundItem> table = [] {
        std::map<Key, qtb::BoundItem> t;
        for (const Item &i : qt_app::all_items())
            t[{static_cast<int>(i.bar), i.name}].item = i;
        return t;
    }();
    return table;
}
} // namespace

namespace qt_app {
std::span<const Ctrl> all_controls() { return qtb::forms().controls; }

std::span<const Item> all_items() { return qtb::forms().items; }

QWidget *widget(const Ctrl &c)
{
    auto *bound = qtb::control(c);
    return bound ? bound->widget : nullptr;
}

QAction *action(const Item &i)
{
    auto *bound = qtb::made_item(i);
    return bound ? bound->action : nullptr;
}
} // namespace qt_app

namespace qtb {
void complain(const std::string &line) { std::fprintf(stderr, "gyrovan: %s\n", line.c_str()); }

Control *entry(const Ctrl &c)
{
    // find, not [], so an unknown role adds no empty entry. Nothing is erased either, so the
    // pointers handed out stay valid.
    auto it = controls().find({static_cast<int>(c.panel), c.name});
    if (it != controls().end())
        return &it->second;
    complain("no control named \"" + std::string(c.name) + "\"");
    return nullptr;
}

// The entry comes back even when make_panel fails, so callers must still check its widget for
// nullptr.
Control *control(const Ctrl &c)
{
    Control *found = entry(c);
    if (found && !found->widget)
        make_panel(c.panel);
    return found;
}

BoundItem *bound_item(const Item &i)
{
    auto it = items().find({static_cast<int>(i.bar), i.name});
    if (it != items().end())
        return &it->second;
    complain("no menu item named \"" + std::string(i.name) + "\"");
    return nullptr;
}
} // namespace qtb
