// Headless start-up loading, callback bindings, user actions and the event loop.
#include "platform/dispatch.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/headless/internal.h"
#include "platform/ui.h"

#include <functional>
#include <map>
#include <set>

namespace {
using headless::detail::ItemKey;
using headless::detail::Key;
using headless::detail::key_of;

std::map<Key, ControlCallback> control_callbacks;
std::map<ItemKey, MenuCallback> menu_callbacks;
std::map<Panel, KeyCallback> key_callbacks;
// For each panel, the control whose callback answers a request to close its window.
std::map<Panel, Ctrl> close_controls;
ControlCallback main_cb = nullptr;
ControlCallback escape_cb = nullptr;
std::set<Panel> escape_closing;

bool init_fails = false;
bool initialised = false;
std::set<Panel> failing_panels;
std::vector<Panel> panel_loads;
std::vector<Bar> bar_loads;

std::function<void()> loop_script;
int quits = 0;
void (*exit_cb)() = nullptr;
// Set by headless::signal_exit even when no exit callback is installed; ui::exit_requested reports
// it.
bool told_to_end = false;
std::function<void(int)> poll_hook;
int polls = 0;

// The program's forms as ui::init was handed them; kept through a reset.
ui::Forms program_forms;

// The panel that carries a menu bar, as menu callbacks receive it.
Panel panel_of(Bar b)
{
    // A negative number turns into a huge index here, so the sign is tested on the original value
    // as well; no_panel and numbers past the list both give no_panel.
    const auto n = static_cast<std::size_t>(b);
    return static_cast<int>(b) >= 0 && n < program_forms.bars.size() ? program_forms.bars[n].panel
                                                                     : no_panel;
}

bool is_main(Panel p)
{
    const auto n = static_cast<std::size_t>(p);
    return static_cast<int>(p) >= 0 && n < program_forms.panels.size() &&
           program_forms.panels[n].kind == ui::PanelKind::main;
}
} // namespace

namespace headless::detail {
void reset_callbacks()
{
    control_callbacks.clear();
    menu_callbacks.clear();
    key_callbacks.clear();
    close_controls.clear();
    main_cb = nullptr;
    escape_cb = nullptr;
    escape_closing.clear();
    exit_cb = nullptr;
    told_to_end = false;
    dispatch::reset();
    init_fails = false;
    initialised = false;
    failing_panels.clear();
    panel_loads.clear();
    bar_loads.clear();
    loop_script = nullptr;
    quits = 0;
    poll_hook = nullptr;
    polls = 0;
}
} // namespace headless::detail

namespace headless {
bool fire(const Ctrl &c, Event event)
{
    // A commit is recorded even on an unbound control: the abort button of a
    // transfer is only ever polled.
    if (event == Event::commit)
        dispatch::record_commit(c);
    // False means the callback did not run now, either because none is bound or because another
    // callback is running and dispatch::run refused it.
    auto it = control_callbacks.find(key_of(c));
    if (it == control_callbacks.end())
        return false;
    // The pointer is copied out of the map, so a callback that rebinds its own control does not
    // disturb the call in progress.
    ControlCallback cb = it->second;
    return dispatch::run([cb, event] { cb(event); });
}

bool close_request(Panel p)
{
    // A panel with no close control is simply hidden, at once, even while a callback runs. The
    // others go through their control's callback, which decides what closing means.
    auto it = close_controls.find(p);
    if (it == close_controls.end()) {
        ui::hide_panel(p);
        return true;
    }
    const Ctrl c = it->second;
    // Recorded before the lookup, so a transfer that polls sees the close request as a commit on
    // this control, bound or not.
    dispatch::record_commit(c);
    auto cb = control_callbacks.find(key_of(c));
    if (cb == control_callbacks.end())
        return true;
    ControlCallback fn = cb->second;
    // The request may be held until the running callback ends, so visibility is tested when it
    // finally runs: a panel hidden meanwhile gets no second close. The main panel is exempt from
    // that test.
    dispatch::run_or_hold([fn, p] {
        if (is_main(p) || ui::panel_visible(p))
            fn(Event::commit);
    });
    return true;
}

bool tick(const Ctrl &timer)
{
    // A timer whose panel is not made reads as disabled, so it cannot tick either. A tick that
    // arrives during another callback is lost, as fire does not hold it.
    if (!ui::timer_enabled(timer))
        return false;
    return fire(timer, Event::timer_tick);
}

bool select(const Item &i)
{
    // An unbound or dimmed item is refused before it is recorded, so polled_count does not include
    // it.
    auto it = menu_callbacks.find(key_of(i));
    if (it == menu_callbacks.end() || ui::dimmed(i))
        return false;
    dispatch::record_choice(i);
    MenuCallback cb = it->second;
    Panel p = panel_of(i.bar);
    // Asked first because dispatch::run would refuse the choice while busy, and it has to be kept.
    // True from the path below means accepted, not yet run.
    if (!dispatch::busy())
        return dispatch::run([cb, p] { cb(p); });
    // Chosen while a callback ran (a shortcut): it runs afterwards unless
    // the item was dimmed meanwhile, as the window holds it.
    dispatch::hold([cb, p, i] {
        if (!ui::dimmed(i))
            cb(p);
    });
    return true;
}

bool key(Panel p, int key_value)
{
    auto it = key_callbacks.find(p);
    if (it == key_callbacks.end())
        return false;
    KeyCallback cb = it->second;
    return dispatch::run([cb, key_value] { cb(Event::key_press, key_value); });
}

bool escape()
{
    if (!escape_cb)
        return false;
    // An Escape pressed while a callback runs is dropped here, unlike in stop_key_after_popup,
    // which holds it.
    ControlCallback cb = escape_cb;
    return dispatch::run([cb] { cb(Event::key_press); });
}

bool is_bound_escape() { return escape_cb != nullptr; }

void detail::stop_key_after_popup()
{
    if (!escape_cb)
        return;
    // Runs the same callback as escape(), but keeps the key for after the running callback instead
    // of losing it.
    ControlCallback cb = escape_cb;
    dispatch::run_or_hold([cb] { cb(Event::key_press); });
}

bool closes_on_escape(Panel p) { return escape_closing.count(p) > 0; }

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

void fail_init() { init_fails = true; }
void fail_panel_load(Panel p) { failing_panels.insert(p); }
bool init_called() { return initialised; }
const std::vector<Panel> &panel_loads_seen() { return panel_loads; }
const std::vector<Bar> &bar_loads_seen() { return bar_loads; }

void on_event_loop(std::function<void()> script) { loop_script = std::move(script); }

void signal_exit()
{
    // The flag is set first, so a callback run by the request below already sees exit_requested()
    // as true.
    told_to_end = true;
    if (exit_cb)
        dispatch::request_exit(exit_cb);
}
int quit_count() { return quits; }
void on_poll_input(std::function<void(int)> hook) { poll_hook = std::move(hook); }
} // namespace headless

namespace ui {
bool init(const Forms &forms)
{
    // Forms holds spans, so only the views are copied: the program's lists must outlive this. It
    // is also what is_main and panel_of read, so init has to come before load_panel.
    program_forms = forms;
    files::set_placement(forms.written_files, forms.user_file);
    headless::detail::read_form_starts(forms);
    // After fail_init the forms, the file placement and the start values are still taken over;
    // only the result says that start-up failed.
    initialised = !init_fails;
    return initialised;
}

bool load_panel(Panel p)
{
    // Noted before the failure test, so a load that fails also appears in panel_loads_seen.
    panel_loads.push_back(p);
    if (failing_panels.count(p) > 0)
        return false;
    // the main panel is made at once, the others when first needed
    if (is_main(p))
        headless::detail::make_panel(p);
    return true;
}

bool load_bar(Bar b)
{
    bar_loads.push_back(b);
    return true;
}

void install_main_callback(ControlCallback cb) { main_cb = cb; }
// Nothing here closes windows; the exit runs on headless::signal_exit().
void install_exit_callback(void (*fn)()) { exit_cb = fn; }
void request_exit() { dispatch::request_exit(exit_cb); }
bool exit_requested() { return told_to_end; }
// Binding a control again replaces its callback.
void bind(const Ctrl &c, ControlCallback cb) { control_callbacks[key_of(c)] = cb; }
void bind(const Item &i, MenuCallback cb) { menu_callbacks[key_of(i)] = cb; }
void bind_keys(Panel p, KeyCallback cb) { key_callbacks[p] = cb; }
void bind_close(Panel p, const Ctrl &close_control)
{
    // A later call replaces the panel's close control. The stored Ctrl only views its name, so the
    // name's characters must stay alive.
    close_controls.insert_or_assign(p, close_control);
}
void bind_escape(ControlCallback cb) { escape_cb = cb; }

void close_on_escape(Panel p) { escape_closing.insert(p); }

void poll_input()
{
    // The hook receives the number of this poll, starting at 1, so a test can act on, say, the
    // third poll by comparing with 3.
    ++polls;
    if (poll_hook)
        poll_hook(polls);
}

// The test's script stands for the user's session; the loop ends with it.
void run_event_loop()
{
    if (loop_script)
        loop_script();
}

// Only counted: the loop returns when the test's script does, not because of this call.
void quit_event_loop() { ++quits; }
} // namespace ui
