// Headless panels and controls: every value and attribute is recorded for tests.
#include "platform/headless/headless.h"
#include "platform/headless/internal.h"
#include "platform/ui.h"

#include <map>
#include <set>
#include <tuple>
#include <utility>

namespace {
using headless::detail::Key;
using headless::detail::key_of;

std::map<Key, headless::ControlState> states;
std::map<Key, std::vector<headless::Curve>> graphs;
std::set<Panel> shown;
std::set<Bar> dimmed_bars;
std::map<headless::detail::ItemKey, bool> item_marks;
std::map<headless::detail::ItemKey, std::string> item_tooltips;
std::set<headless::detail::ItemKey> dimmed_items;
std::set<headless::detail::ItemKey> usable_in_dimmed_bar;
std::map<Key, std::tuple<int, int, int, int>> pointer_areas;

Panel active = no_panel;
Panel focus_panel = no_panel;
std::string focus_name;
Pointer pointer_shape = Pointer::ordinary;
bool waiting = false;

} // namespace

namespace headless::detail {
void reset_controls()
{
    states.clear();
    graphs.clear();
    shown.clear();
    dimmed_bars.clear();
    item_marks.clear();
    item_tooltips.clear();
    dimmed_items.clear();
    usable_in_dimmed_bar.clear();
    pointer_areas.clear();
    active = no_panel;
    focus_panel = no_panel;
    focus_name.clear();
    pointer_shape = Pointer::ordinary;
    waiting = false;
}
} // namespace headless::detail

namespace headless {
ControlState &control(const Ctrl &c) { return states[key_of(c)]; }

Ctrl focus() { return {focus_panel, focus_name, Kind::area}; }

bool panel_visible(Panel p) { return shown.count(p) > 0; }
bool bar_dimmed(Bar b) { return dimmed_bars.count(b) > 0; }
bool item_checked(const Item &i) { return item_marks[key_of(i)]; }
void set_item_checked(const Item &i, bool checked) { item_marks[key_of(i)] = checked; }
std::string item_tooltip(const Item &i) { return item_tooltips[key_of(i)]; }
Panel active_panel_value() { return active; }
void set_active_panel(Panel p) { active = p; }

void set_pointer(const Ctrl &area, int x, int y, int width, int height)
{
    pointer_areas[key_of(area)] = {x, y, width, height};
}

Pointer pointer() { return pointer_shape; }
bool wait_cursor() { return waiting; }

const std::vector<Curve> &curves(const Ctrl &graph) { return graphs[key_of(graph)]; }

} // namespace headless

namespace ui {
int get_int(const Ctrl &c) { return headless::control(c).value; }
void set_int(const Ctrl &c, int value) { headless::control(c).value = value; }
double get_double(const Ctrl &c) { return headless::control(c).number; }
void set_double(const Ctrl &c, double value) { headless::control(c).number = value; }
std::string get_text(const Ctrl &c) { return headless::control(c).text; }
void set_text(const Ctrl &c, std::string_view text)
{
    headless::control(c).text = std::string(text);
}

void set_dimmed(const Ctrl &c, bool d) { headless::control(c).dimmed = d; }
bool dimmed(const Ctrl &c) { return headless::control(c).dimmed; }
void set_visible(const Ctrl &c, bool v) { headless::control(c).visible = v; }
bool visible(const Ctrl &c) { return headless::control(c).visible; }
void set_text_color(const Ctrl &c, std::uint32_t rgb) { headless::control(c).color = rgb; }
void set_highlight(const Ctrl &c, bool on) { headless::control(c).highlight = on; }
void set_maximum(const Ctrl &c, int m) { headless::control(c).maximum = m; }
int maximum(const Ctrl &c) { return headless::control(c).maximum; }

void set_focus(const Ctrl &c)
{
    focus_panel = c.panel;
    focus_name = std::string(c.name);
}

void set_tooltip(const Ctrl &c, std::string_view text)
{
    headless::control(c).tooltip = std::string(text);
}

void set_tooltip(const Item &i, std::string_view text)
{
    item_tooltips[key_of(i)] = std::string(text);
}

void display_panel(Panel p)
{
    shown.insert(p);
    active = p;
}
void display_panel_inactive(Panel p) { shown.insert(p); }
void paint_now(Panel) {}
void hide_panel(Panel p) { shown.erase(p); }
bool panel_visible(Panel p) { return headless::panel_visible(p); }
Panel active_panel() { return active; }

void set_bar_dimmed(Bar b, bool d)
{
    if (d)
        dimmed_bars.insert(b);
    else
        dimmed_bars.erase(b);
}

bool bar_dimmed(Bar b) { return headless::bar_dimmed(b); }
void set_checked(const Item &i, bool c) { headless::set_item_checked(i, c); }
bool checked(const Item &i) { return headless::item_checked(i); }
void set_dimmed(const Item &i, bool d)
{
    if (d)
        dimmed_items.insert(key_of(i));
    else
        dimmed_items.erase(key_of(i));
}
bool dimmed(const Item &i)
{
    if (dimmed_items.count(key_of(i)) > 0)
        return true;
    return headless::bar_dimmed(i.bar) && usable_in_dimmed_bar.count(key_of(i)) == 0;
}
void keep_usable_in_dimmed_bar(const Item &i) { usable_in_dimmed_bar.insert(key_of(i)); }

void pointer_in(const Ctrl &area, int &x, int &y, int &width, int &height)
{
    auto [px, py, w, h] = pointer_areas[key_of(area)];
    x = px;
    y = py;
    width = w;
    height = h;
}

void set_pointer(Pointer p) { pointer_shape = p; }
void set_wait_cursor(bool on) { waiting = on; }

void clear_graph(const Ctrl &graph) { graphs[key_of(graph)].clear(); }

void plot_y(const Ctrl &graph, const double *values, int count, std::uint32_t rgb)
{
    headless::Curve curve{std::vector<double>(values, values + (count > 0 ? count : 0)), rgb};
    graphs[key_of(graph)].push_back(std::move(curve));
}

void set_timer_enabled(const Ctrl &timer, bool enabled)
{
    headless::control(timer).timer_enabled = enabled;
}
bool timer_enabled(const Ctrl &timer) { return headless::control(timer).timer_enabled; }
} // namespace ui
