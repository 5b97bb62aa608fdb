// Headless panels and controls: every value and attribute is recorded for tests.
#include "shell/platform/dispatch.h"
#include "shell/platform/headless/headless.h"
#include "shell/platform/headless/internal.h"
#include "shell/platform/ui.h"

#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <utility>

namespace {
using Key = std::pair<Panel, std::string>;
using ItemKey = std::pair<Bar, std::string>;

// The panel is part of the key, so equal names on two panels stay two controls. The name is
// copied, so an entry does not depend on the caller's storage.
Key key_of(const Ctrl &c) { return {c.panel, std::string(c.name)}; }
// Keyed by bar as well: the same item on the main and stepper bars has two marks and two
// callbacks.
ItemKey key_of(const Item &i) { return {i.bar, std::string(i.name)}; }

// Entries appear on first use: reading a control nobody has set creates a default state instead of
// failing.
std::map<Key, headless::ControlState> states;
std::map<Key, std::vector<headless::Curve>> graphs;
// Having no entry is what unbound means here: fire() and is_bound() look for the key, not at the
// pointer.
std::map<Key, ControlCallback> control_callbacks;
std::map<ItemKey, MenuCallback> menu_callbacks;
std::map<Panel, KeyCallback> key_callbacks;
std::set<Panel> shown;
std::set<Bar> dimmed_bars;
std::map<ItemKey, bool> item_marks;
std::map<Key, std::tuple<int, int, int, int>> pointer_areas;

bool init_fails = false;
bool initialised = false;
std::set<Panel> failing_panels;
// Load attempts in call order, with repeats and refused panels included.
std::vector<Panel> panel_loads;
std::vector<Bar> bar_loads;
ControlCallback main_cb = nullptr;

// Panel::count stands for no panel, both here and for the focus.
Panel active = Panel::count;
Panel focus_panel = Panel::count;
std::string focus_name;
Pointer pointer_shape = Pointer::ordinary;
bool waiting = false;

std::function<void()> loop_script;
bool quit_requested = false;
int quits = 0;
std::function<void(int)> poll_hook;
int polls = 0;

// Names the panel a menu callback is told it was chosen from: Bar::stepper gives Panel::stepper.
// Without a default case, a compiler that checks enum switches can point out a newly added bar.
Panel panel_of(Bar b)
{
    switch (b) {
    case Bar::main:
        return Panel::main;
    case Bar::stepper:
        return Panel::stepper;
    case Bar::dc:
        return Panel::dc;
    case Bar::count:
        break;
    }
    return Panel::count;
}
} // namespace

namespace headless::detail {
// Returns every variable above to its starting value, bindings included, so controls must be bound
// again afterwards. A new variable needs its line here, or one test's state reaches the next.
// References handed out by control() and curves() are dead after this.
void reset_controls()
{
    states.clear();
    graphs.clear();
    control_callbacks.clear();
    menu_callbacks.clear();
    key_callbacks.clear();
    shown.clear();
    dimmed_bars.clear();
    item_marks.clear();
    pointer_areas.clear();
    init_fails = false;
    initialised = false;
    failing_panels.clear();
    panel_loads.clear();
    bar_loads.clear();
    main_cb = nullptr;
    active = Panel::count;
    focus_panel = Panel::count;
    focus_name.clear();
    pointer_shape = Pointer::ordinary;
    waiting = false;
    loop_script = nullptr;
    quit_requested = false;
    quits = 0;
    poll_hook = nullptr;
    polls = 0;
}
} // namespace headless::detail

namespace headless {
// The reference stays valid while other controls are added, since map nodes do not move; only
// reset_controls() ends it.
ControlState &control(const Ctrl &c) { return states[key_of(c)]; }

// Only panel and name are remembered, so the kind is Kind::area whichever control took the focus.
Ctrl focus() { return {focus_panel, focus_name, Kind::area}; }

// False means the callback did not run: either none is bound, or another callback is still running
// and the gate refused this one. Dimmed and visible are not consulted, so a test can fire a button
// a user could not press.
bool fire(const Ctrl &c, Event event)
{
    // A commit is recorded even on an unbound control: the abort button of a
    // transfer is only ever polled.
    if (event == Event::commit)
        dispatch::record_commit(c);
    auto it = control_callbacks.find(key_of(c));
    if (it == control_callbacks.end())
        return false;
    ControlCallback cb = it->second;
    return dispatch::run([cb, event] { cb(event); });
}

// Delivers one tick by hand; a timer that is switched off swallows it and gives false.
bool tick(const Ctrl &timer)
{
    if (!control(timer).timer_enabled)
        return false;
    return fire(timer, Event::timer_tick);
}

// Leaves the item's mark alone: toggling it is the callback's work. A dimmed bar does not stop the
// call either.
bool select(const Item &i)
{
    auto it = menu_callbacks.find(key_of(i));
    if (it == menu_callbacks.end())
        return false;
    MenuCallback cb = it->second;
    Panel p = panel_of(i.bar);
    return dispatch::run([cb, p] { cb(p); });
}

// The result says whether the callback ran; the callback's own return value is dropped.
bool key(Panel p, int key_value)
{
    auto it = key_callbacks.find(p);
    if (it == key_callbacks.end())
        return false;
    KeyCallback cb = it->second;
    return dispatch::run([cb, key_value] { cb(Event::key_press, key_value); });
}

// Goes through the same gate as fire(), so an event sent from inside a callback is refused, not
// queued.
bool main_event(Event event)
{
    if (!main_cb)
        return false;
    ControlCallback cb = main_cb;
    return dispatch::run([cb, event] { cb(event); });
}

ControlCallback main_callback() { return main_cb; }

bool is_bound(const Ctrl &c) { return control_callbacks.count(key_of(c)) > 0; }
bool is_bound(const Item &i) { return menu_callbacks.count(key_of(i)) > 0; }
bool is_bound_keys(Panel p) { return key_callbacks.count(p) > 0; }

bool panel_visible(Panel p) { return shown.count(p) > 0; }
bool bar_dimmed(Bar b) { return dimmed_bars.count(b) > 0; }
// An item never marked reads as unchecked.
bool item_checked(const Item &i) { return item_marks[key_of(i)]; }
void set_item_checked(const Item &i, bool checked) { item_marks[key_of(i)] = checked; }
Panel active_panel_value() { return active; }
// The active panel changes only here and on reset; displaying or hiding a panel does not move it.
void set_active_panel(Panel p) { active = p; }

void set_pointer(const Ctrl &area, int x, int y, int width, int height)
{
    pointer_areas[key_of(area)] = {x, y, width, height};
}

Pointer pointer() { return pointer_shape; }
bool wait_cursor() { return waiting; }

// Refers to the live list: later plots and clears show through it.
const std::vector<Curve> &curves(const Ctrl &graph) { return graphs[key_of(graph)]; }

void fail_init() { init_fails = true; }
void fail_panel_load(Panel p) { failing_panels.insert(p); }
bool init_called() { return initialised; }
const std::vector<Panel> &panel_loads_seen() { return panel_loads; }
const std::vector<Bar> &bar_loads_seen() { return bar_loads; }

void on_event_loop(std::function<void()> script) { loop_script = std::move(script); }
int quit_count() { return quits; }
void on_poll_input(std::function<void(int)> hook) { poll_hook = std::move(hook); }
} // namespace headless

namespace ui {
// After fail_init() this returns false and leaves the flag false, so init_called() tells of a
// successful start, not of the mere call.
bool init()
{
    initialised = !init_fails;
    return initialised;
}

bool load_panel(Panel p)
{
    // Recorded before the result is decided, so a panel set to fail still shows in
    // panel_loads_seen().
    panel_loads.push_back(p);
    return failing_panels.count(p) == 0;
}

bool load_bar(Bar b)
{
    bar_loads.push_back(b);
    return true;
}

void install_main_callback(ControlCallback cb) { main_cb = cb; }

void bind(const Ctrl &c, ControlCallback cb) { control_callbacks[key_of(c)] = cb; }
void bind(const Item &i, MenuCallback cb) { menu_callbacks[key_of(i)] = cb; }
void bind_keys(Panel p, KeyCallback cb) { key_callbacks[p] = cb; }

// Integer, double and text are separate fields: a value stored with set_int() is not seen by
// get_double().
int get_int(const Ctrl &c) { return headless::control(c).value; }
void set_int(const Ctrl &c, int value) { headless::control(c).value = value; }
double get_double(const Ctrl &c) { return headless::control(c).number; }
void set_double(const Ctrl &c, double value) { headless::control(c).number = value; }
std::string get_text(const Ctrl &c) { return headless::control(c).text; }
void set_text(const Ctrl &c, std::string_view text) { headless::control(c).text = std::string(text); }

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

void set_tooltip(const Ctrl &c, std::string_view text) { headless::control(c).tooltip = std::string(text); }

void display_panel(Panel p) { shown.insert(p); }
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

void pointer_in(const Ctrl &area, int &x, int &y, int &width, int &height)
{
    // An area no test has placed reads as four zeros, which MainCallBack takes as outside because
    // it needs x > 0.
    auto [px, py, w, h] = pointer_areas[key_of(area)];
    x = px;
    y = py;
    width = w;
    height = h;
}

void set_pointer(Pointer p) { pointer_shape = p; }
void set_wait_cursor(bool on) { waiting = on; }

void clear_graph(const Ctrl &graph) { graphs[key_of(graph)].clear(); }

// Adds a curve on top of those already there; a redraw needs clear_graph() first. The values are
// copied, so the caller may reuse its buffer.
void plot_y(const Ctrl &graph, const double *values, int count, std::uint32_t rgb)
{
    // A negative count is taken as zero: -2 gives an empty curve, which is still added.
    headless::Curve curve{std::vector<double>(values, values + (count > 0 ? count : 0)), rgb};
    graphs[key_of(graph)].push_back(std::move(curve));
}

void set_timer_enabled(const Ctrl &timer, bool enabled) { headless::control(timer).timer_enabled = enabled; }
bool timer_enabled(const Ctrl &timer) { return headless::control(timer).timer_enabled; }

void poll_input()
{
    // Counted before the hook runs, so the first poll passes 1, and a hook can act on, say, the
    // third poll.
    ++polls;
    if (poll_hook)
        poll_hook(polls);
}

// Runs the script once and returns when it does, whether or not it asked to quit; with no script
// it returns at once.
void run_event_loop()
{
    quit_requested = false;
    if (loop_script)
        loop_script();
}

// Only notes the request: the script carries on, and repeated calls each raise the count.
void quit_event_loop()
{
    quit_requested = true;
    ++quits;
}
} // namespace ui
