// Controls in memory: each holds its value as the form's widget would (a spin
// box within its range, a toggle 0 or 1), nothing is drawn.
#include "platform/charts.h"
#include "platform/cli/cli_backend.h"
#include "platform/common/control_state.h"
#include "platform/common/form_start/form_start.h"
#include "platform/dispatch.h"
#include "platform/files.h"
#include "platform/ui.h"

#include <QFile>
#include <QResource>

#include <functional>
#include <map>
#include <set>
#include <utility>

namespace {
// What the program wrote to each control, and the control as its widget
// would hold it (made from its form at load).
struct State {
    control_state::Record record;
    control_state::Memory memory;
};

using Key = std::pair<Panel, std::string>;
// Keyed by panel and name together, so two panels can each have a control of the same name without
// sharing a value.
std::map<Key, State> states;
std::set<Panel> shown;
std::set<Bar> dimmed_bars;
std::map<std::pair<Bar, std::string>, control_state::ItemRecord> items;
std::function<void(int)> progress_watcher;
void (*exit_callback)() = nullptr;

// A control not seen before gets a default State here, even on a read, so lookups never fail. The
// reference survives later insertions because map nodes don't move, but not the clear in
// load_forms.
State &state(const Ctrl &c) { return states[{c.panel, std::string(c.name)}]; }

// Runs one write on the control's record and its widget in memory.
template <class Write> void write(const Ctrl &c, Write w)
{
    // The record and the in-memory widget are updated in one step; a setter that changed only the
    // record would not show up in the getters, which read the memory.
    State &s = state(c);
    control_state::MemoryView view(s.memory, c.kind);
    w(s.record, &view);
}

control_state::ItemRecord &item(const Item &i) { return items[{i.bar, std::string(i.name)}]; }
} // namespace

namespace cli_backend {
bool load_forms(const std::string &uir_path, const ui::Forms &forms)
{
    // Placement comes before anything that can fail, so it is in force even when this returns
    // false.
    files::set_placement(forms.written_files, forms.user_file);
    // Registering makes the forms inside the file readable under ":/", which the loop below relies
    // on.
    if (!QResource::registerResource(QString::fromStdString(uir_path)))
        return false;
    // Drops the values and records of an earlier load. From here on a false return leaves only the
    // panels read so far filled from their forms.
    states.clear();
    for (std::size_t i = 0; i < forms.panels.size(); ++i) {
        // The position in forms.panels is the Panel value itself, so that list has to keep the
        // order of the enum.
        const auto panel = static_cast<Panel>(i);
        // The name is passed with its length, so it needs no terminating NUL; a form called "x" is
        // opened as ":/x.ui".
        QFile file(QStringLiteral(":/") +
                   QString::fromUtf8(forms.panels[i].form.data(),
                                     static_cast<qsizetype>(forms.panels[i].form.size())) +
                   QStringLiteral(".ui"));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = file.readAll();
        const auto starts =
            form_start::read({text.constData(), static_cast<std::size_t>(text.size())});
        if (!starts)
            return false;
        // Each form is parsed once and then serves every control of its panel.
        for (const Ctrl &c : forms.controls) {
            if (c.panel != panel)
                continue;
            const auto found = starts->widgets.find(std::string(c.name));
            // A control its form does not mention starts from a default Start for its kind instead
            // of failing the load. Only the memory is set: the record stays empty because the
            // program has written nothing yet.
            state(c).memory = control_state::from_form(
                found != starts->widgets.end() ? found->second : control_state::Start(), c.kind);
        }
    }
    return true;
}

void on_progress(std::function<void(int)> watcher) { progress_watcher = std::move(watcher); }
} // namespace cli_backend

namespace ui {
bool init(const Forms &forms)
{
    files::set_placement(forms.written_files, forms.user_file);
    return true;
}
bool load_panel(Panel) { return true; }
bool load_bar(Bar) { return true; }
void install_main_callback(ControlCallback) {}
void install_exit_callback(void (*fn)()) { exit_callback = fn; }
void request_exit() { dispatch::request_exit(exit_callback); }
// Only a caught signal counts here; request_exit goes through dispatch and does not change this
// answer.
bool exit_requested() { return cli_backend::signal_caught() != 0; }

// Callbacks are dropped, not stored: with no widgets there is no click, key or menu choice to call
// them.
void bind(const Ctrl &, ControlCallback) {}
void bind(const Item &, MenuCallback) {}
void bind_keys(Panel, KeyCallback) {}
void bind_close(Panel, const Ctrl &) {}
void bind_escape(ControlCallback) {}
void close_on_escape(Panel) {}

// Reads the widget's memory, not the record, so the caller gets what the form's input would hold,
// which can differ from the number last written.
int get_int(const Ctrl &c) { return control_state::int_of(state(c).memory, c.kind); }

void set_int(const Ctrl &c, int value)
{
    write(c, [&](control_state::Record &r, control_state::View *v) {
        control_state::write_int(r, c.kind, value, v);
    });
    // Runs after the write, so a watcher that reads the control sees the new state. It is handed
    // the value as passed in, not as held.
    if (c.kind == Kind::progress && progress_watcher)
        progress_watcher(value);
}

double get_double(const Ctrl &c) { return control_state::double_of(state(c).memory, c.kind); }

void set_double(const Ctrl &c, double value)
{
    write(c, [&](control_state::Record &r, control_state::View *v) {
        control_state::write_double(r, c.kind, value, v);
    });
}

std::string get_text(const Ctrl &c) { return control_state::text_of(state(c).memory, c.kind); }
void set_text(const Ctrl &c, std::string_view text)
{
    write(c, [&](control_state::Record &r, control_state::View *v) {
        control_state::write_text(r, text, v);
    });
}

void set_dimmed(const Ctrl &c, bool dimmed)
{
    write(c, [&](control_state::Record &r, control_state::View *v) {
        control_state::write_dimmed(r, dimmed, v);
    });
}
bool dimmed(const Ctrl &c) { return state(c).memory.dimmed; }
void set_visible(const Ctrl &c, bool visible)
{
    write(c, [&](control_state::Record &r, control_state::View *v) {
        control_state::write_visible(r, visible, v);
    });
}
bool visible(const Ctrl &c) { return state(c).memory.visible; }
void set_text_color(const Ctrl &c, std::uint32_t rgb)
{
    write(c, [&](control_state::Record &r, control_state::View *v) {
        control_state::write_color(r, rgb, v);
    });
}
void set_highlight(const Ctrl &c, bool on)
{
    write(c, [&](control_state::Record &r, control_state::View *v) {
        control_state::write_highlight(r, on, v);
    });
}
void set_maximum(const Ctrl &c, int maximum)
{
    write(c, [&](control_state::Record &r, control_state::View *v) {
        control_state::write_maximum(r, maximum, v);
    });
}
int maximum(const Ctrl &c) { return control_state::maximum_of(state(c).memory, c.kind); }
void set_focus(const Ctrl &) {}
void set_tooltip(const Ctrl &c, std::string_view text)
{
    write(c, [&](control_state::Record &r, control_state::View *v) {
        control_state::write_tooltip(r, text, v);
    });
}
// Menu items have no in-memory widget, so their setters change the ItemRecord directly instead of
// going through write.
void set_tooltip(const Item &i, std::string_view text) { item(i).tooltip = std::string(text); }
// No screen reader listens to the command line.
void announce(Panel, std::string_view) {}

// Showing a panel only marks it: repeating it changes nothing, and with no keyboard focus to take,
// the inactive form does the same.
void display_panel(Panel p) { shown.insert(p); }
void display_panel_inactive(Panel p) { shown.insert(p); }
void set_title_note(Panel, std::string_view) {}
void paint_now(Panel) {}
void hide_panel(Panel p) { shown.erase(p); }
bool panel_visible(Panel p) { return shown.count(p) > 0; }
Panel active_panel() { return no_panel; }

// Kept apart from the items' own flags, so undimming a bar brings back each item's own state.
void set_bar_dimmed(Bar b, bool dimmed)
{
    if (dimmed)
        dimmed_bars.insert(b);
    else
        dimmed_bars.erase(b);
}
bool bar_dimmed(Bar b) { return dimmed_bars.count(b) > 0; }
void set_checked(const Item &i, bool checked) { item(i).checked = checked; }
// An item never checked or unchecked by the program reads as unchecked.
bool checked(const Item &i) { return item(i).checked.value_or(false); }
void set_dimmed(const Item &i, bool dimmed) { item(i).dimmed = dimmed; }
bool dimmed(const Item &i)
{
    const control_state::ItemRecord &r = item(i);
    // The item's own flag wins: dimmed itself, it reads dimmed even if kept usable. With its own
    // flag unset or false in a dimmed bar, it reads dimmed unless keep_usable_in_dimmed_bar was
    // called for it.
    return r.dimmed.value_or(false) || (bar_dimmed(i.bar) && !r.usable_in_dimmed_bar);
}
void keep_usable_in_dimmed_bar(const Item &i) { item(i).usable_in_dimmed_bar = true; }

void pointer_in(const Ctrl &, int &x, int &y, int &width, int &height)
{
    // All four outputs are written, so callers never read uninitialised values; the zero size
    // leaves no area for a pointer to be in.
    x = y = width = height = 0;
}
void set_pointer(Pointer) {}
void set_wait_cursor(bool) {}

void clear_graph(const Ctrl &) {}
void plot_y(const Ctrl &, const double *, int, std::uint32_t) {}
void plot_xy(const Ctrl &, const double *, const double *, int, std::uint32_t) {}
void set_chart_axes(const Ctrl &, const ChartAxes &) {}
void set_chart_words(const Ctrl &, const ChartWords &) {}
void set_graph_note(const Ctrl &, std::string_view) {}
void set_timeline(const Ctrl &, const Timeline &) {}
void set_timeline_marker(const Ctrl &, int) {}

void set_table_source(const Ctrl &, const TableSource *) {}
void set_table_following(const Ctrl &, bool) {}
bool table_following(const Ctrl &) { return false; }
void copy_table_rows(const Ctrl &) {}

void set_timer_enabled(const Ctrl &timer, bool enabled)
{
    State &s = state(timer);
    // The record keeps the opposite sense, stopped rather than enabled, hence the negation. Both
    // are set here because this setter does not go through write; no timer is started, the flag is
    // only remembered.
    control_state::write_timer_stopped(s.record, !enabled);
    s.memory.timer_enabled = enabled;
}
bool timer_enabled(const Ctrl &timer) { return state(timer).memory.timer_enabled; }

// A long transfer looks for its abort here: a signal is its abort.
void poll_input()
{
    // With done already true, wait_until reads the port, runs at most one kept notification and
    // returns without sleeping, so the deadline of 0.0 is never looked at. A caught signal then
    // shows through exit_requested.
    cli_backend::wait_until(0.0, [] { return true; });
}

// Returns at once; waiting is done in cli_backend::wait_until and the clock's pauses instead.
void run_event_loop() {}
void quit_event_loop() {}
} // namespace ui
