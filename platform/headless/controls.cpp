// Headless panels and controls: every value and attribute is recorded for tests.
#include "platform/common/control_state.h"
#include "platform/common/form_start/form_start.h"
#include "platform/headless/headless.h"
#include "platform/headless/internal.h"
#include "platform/ui.h"

#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

namespace {
using headless::detail::Key;
using headless::detail::key_of;

// What the program wrote to a control, and, once its panel is made, the
// control as its widget holds it: made from the record as the window makes
// a panel when first needed, so the tests go through the window's one path.
struct Entry {
    // Takes the program's writes whether or not the panel is made, so writes made early are there
    // when the widget is built.
    control_state::Record record;
    // Empty until the control is first used after its panel is made; from then on each write goes
    // to both members.
    std::optional<control_state::Memory> memory;
};

std::map<Key, Entry> states;
// Separate from `shown`: hiding a panel does not unmake it, and a panel can be made without being
// shown.
std::set<Panel> made;
std::map<Key, std::vector<headless::Curve>> graphs;
std::set<Panel> shown;
std::set<Bar> dimmed_bars;
std::map<headless::detail::ItemKey, control_state::ItemRecord> items;
std::map<Key, std::tuple<int, int, int, int>> pointer_areas;
std::vector<headless::Announcement> announced;
std::map<Panel, std::string> title_notes;

Panel active = no_panel;
Panel focus_panel = no_panel;
std::string focus_name;
Pointer pointer_shape = Pointer::ordinary;
bool waiting = false;

// Adds an empty entry on first use. Map entries do not move, so the reference stays valid while
// others are added.
Entry &entry(const Ctrl &c) { return states[key_of(c)]; }

// The forms' start values, as the window's widgets start (ranges, items,
// values), when the test named the folder of the forms; an empty start for
// a form not read.
std::string forms_folder;
std::map<std::string, form_start::Form> forms_read; // by file, kept across tests
std::map<Key, control_state::Start> starts;

const form_start::Form *form_of(std::string_view name)
{
    // The path is the key, so the same form in two folders is read separately.
    const std::string file = forms_folder + "/" + std::string(name) + ".ui";
    auto found = forms_read.find(file);
    if (found == forms_read.end()) {
        // A file that cannot be opened yields empty text. Text that form_start::read refuses
        // becomes an empty form, and that result is cached too, so the file is not tried again.
        std::ifstream in(file, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        found = forms_read.emplace(file, form_start::read(text).value_or(form_start::Form())).first;
    }
    return &found->second;
}

control_state::Start start_of(const Ctrl &c)
{
    // A control its form does not describe, or whose form was not read, starts from the default.
    const auto found = starts.find(key_of(c));
    return found != starts.end() ? found->second : control_state::Start();
}

// The control's widget state when its panel is made, or nullptr.
control_state::Memory *memory(const Ctrl &c)
{
    Entry &e = entry(c);
    if (!made.count(c.panel))
        return nullptr;
    // Built once, from the form's start value and whatever was written so far; later calls return
    // the same object with its current state.
    if (!e.memory)
        e.memory = control_state::made_from(start_of(c), e.record, c.kind);
    return &*e.memory;
}

// What a read sees: the widget, or what it would hold if made now.
control_state::Memory read(const Ctrl &c)
{
    if (control_state::Memory *m = memory(c))
        return *m;
    // A temporary copy that is not stored, so reading a control neither makes its panel nor
    // freezes its state: later writes still count when the panel is made.
    return control_state::made_from(start_of(c), entry(c).record, c.kind);
}

// Runs one write on the record and, when the panel is made, on its widget.
template <class Write> void write(const Ctrl &c, Write w)
{
    // Fetched before the write runs, so a widget built here starts from the record as it was and
    // then takes this write through the view. With the panel not made, `w` gets a null view and
    // changes the record alone.
    control_state::Memory *m = memory(c);
    std::optional<control_state::MemoryView> view;
    if (m)
        view.emplace(*m, c.kind);
    w(entry(c).record, view ? &*view : nullptr);
}

control_state::ItemRecord &item(const Item &i) { return items[headless::detail::key_of(i)]; }
} // namespace

namespace headless::detail {
void reset_controls()
{
    states.clear();
    // The parsed files in forms_read survive, but the folder and the start values do not, so a
    // test names its folder again before ui::init.
    starts.clear();
    forms_folder.clear();
    made.clear();
    graphs.clear();
    shown.clear();
    dimmed_bars.clear();
    items.clear();
    pointer_areas.clear();
    announced.clear();
    title_notes.clear();
    active = no_panel;
    focus_panel = no_panel;
    focus_name.clear();
    pointer_shape = Pointer::ordinary;
    waiting = false;
}

void make_panel(Panel p) { made.insert(p); }

void read_form_starts(const ui::Forms &forms)
{
    // Cleared before the folder test, so an init without a folder leaves no start values from an
    // earlier one.
    starts.clear();
    if (forms_folder.empty())
        return;
    for (const Ctrl &c : forms.controls) {
        // A negative panel number such as no_panel becomes a huge index, so the one comparison
        // below skips it along with numbers past the list.
        const auto p = static_cast<std::size_t>(c.panel);
        if (p >= forms.panels.size())
            continue;
        // Asked once per control, but form_of reads each file only the first time.
        const form_start::Form *form = form_of(forms.panels[p].form);
        const auto found = form->widgets.find(std::string(c.name));
        if (found != form->widgets.end())
            starts[key_of(c)] = found->second;
    }
}
} // namespace headless::detail

namespace headless {
// Takes effect at the next ui::init, which reads the start values; calling it later leaves the
// existing ones unchanged.
void use_forms_from(const std::string &folder) { forms_folder = folder; }

ControlState &control(const Ctrl &c)
{
    // a user can only act on a made panel
    made.insert(c.panel);
    // Never null, because the panel was just added to `made`. The reference is to the live state,
    // so a test's change is what the program reads next.
    return *memory(c);
}

bool panel_made(Panel p) { return made.count(p) > 0; }

// The kind is a filler, not the focused control's own; Ctrl's comparison ignores it, so the result
// can be compared with any control. The name views focus_name and is good only until the next
// set_focus or reset.
Ctrl focus() { return {focus_panel, focus_name, Kind::area}; }

bool panel_visible(Panel p) { return shown.count(p) > 0; }
bool bar_dimmed(Bar b) { return dimmed_bars.count(b) > 0; }
bool item_checked(const Item &i) { return ui::checked(i); }
void set_item_checked(const Item &i, bool checked) { ui::set_checked(i, checked); }
// An item that was never given a tooltip reads as an empty string.
std::string item_tooltip(const Item &i) { return item(i).tooltip.value_or(std::string()); }
const std::vector<Announcement> &announcements() { return announced; }
std::string title_note(Panel p)
{
    const auto found = title_notes.find(p);
    return found == title_notes.end() ? std::string() : found->second;
}
Panel active_panel_value() { return active; }
void set_active_panel(Panel p) { active = p; }

void set_pointer(const Ctrl &area, int x, int y, int width, int height)
{
    pointer_areas[key_of(area)] = {x, y, width, height};
}

Pointer pointer() { return pointer_shape; }
bool wait_cursor() { return waiting; }

// A graph with nothing plotted gets an empty list.
const std::vector<Curve> &curves(const Ctrl &graph) { return graphs[key_of(graph)]; }

} // namespace headless

namespace ui {
// The kind tells control_state how to turn the widget's state into a number. If the panel is not
// made, the answer is what the widget would hold if made now.
int get_int(const Ctrl &c) { return control_state::int_of(read(c), c.kind); }
void set_int(const Ctrl &c, int value)
{
    // Capturing by reference is fine here and in the setters below, because write calls the lambda
    // before it returns.
    write(c, [&](control_state::Record &r, control_state::View *v) {
        control_state::write_int(r, c.kind, value, v);
    });
}
double get_double(const Ctrl &c) { return control_state::double_of(read(c), c.kind); }
void set_double(const Ctrl &c, double value)
{
    write(c, [&](control_state::Record &r, control_state::View *v) {
        control_state::write_double(r, c.kind, value, v);
    });
}
std::string get_text(const Ctrl &c) { return control_state::text_of(read(c), c.kind); }
void set_text(const Ctrl &c, std::string_view text)
{
    write(c, [&](control_state::Record &r, control_state::View *v) {
        control_state::write_text(r, text, v);
    });
}

void set_dimmed(const Ctrl &c, bool d)
{
    write(c, [&](control_state::Record &r, control_state::View *v) {
        control_state::write_dimmed(r, d, v);
    });
}
bool dimmed(const Ctrl &c) { return read(c).dimmed; }
void set_visible(const Ctrl &c, bool on)
{
    write(c, [&](control_state::Record &r, control_state::View *v) {
        control_state::write_visible(r, on, v);
    });
}
bool visible(const Ctrl &c) { return read(c).visible; }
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
void set_maximum(const Ctrl &c, int m)
{
    write(c, [&](control_state::Record &r, control_state::View *v) {
        control_state::write_maximum(r, m, v);
    });
}
int maximum(const Ctrl &c) { return control_state::maximum_of(read(c), c.kind); }

void set_focus(const Ctrl &c)
{
    // Only noted: the control's panel is not made, and neither its visibility nor its dimming is
    // checked. The name is copied because `c` merely views it.
    focus_panel = c.panel;
    focus_name = std::string(c.name);
}

void set_tooltip(const Ctrl &c, std::string_view text)
{
    write(c, [&](control_state::Record &r, control_state::View *v) {
        control_state::write_tooltip(r, text, v);
    });
}

void set_tooltip(const Item &i, std::string_view text) { item(i).tooltip = std::string(text); }
void announce(Panel p, std::string_view text) { announced.push_back({p, std::string(text)}); }

void display_panel(Panel p)
{
    // Showing a panel makes it, so from now on its controls are built from their records as they
    // are first used.
    made.insert(p);
    shown.insert(p);
    active = p;
}
void display_panel_inactive(Panel p)
{
    // Made and shown as in display_panel, but `active` keeps its value.
    made.insert(p);
    shown.insert(p);
}
void paint_now(Panel) {}
// The panel stays made, so its controls keep their state for the next time it is shown; `active`
// is not changed either.
void hide_panel(Panel p) { shown.erase(p); }
void set_title_note(Panel p, std::string_view note) { title_notes[p] = std::string(note); }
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
void set_checked(const Item &i, bool c) { item(i).checked = c; }
bool checked(const Item &i) { return item(i).checked.value_or(false); }
void set_dimmed(const Item &i, bool d) { item(i).dimmed = d; }
bool dimmed(const Item &i)
{
    // The item's own dimming counts first. The exemption lifts only the bar's: in a dimmed bar, an
    // exempt item is usable unless it was dimmed itself.
    const control_state::ItemRecord &r = item(i);
    if (r.dimmed.value_or(false))
        return true;
    return headless::bar_dimmed(i.bar) && !r.usable_in_dimmed_bar;
}
void keep_usable_in_dimmed_bar(const Item &i) { item(i).usable_in_dimmed_bar = true; }

void pointer_in(const Ctrl &area, int &x, int &y, int &width, int &height)
{
    // An area for which the test set no pointer gives four zeros, width and height included.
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
    // A count of zero or less gives an empty curve. The values are copied, so the caller may reuse
    // its buffer, and the empty last member means the curve has no times.
    headless::Curve curve{std::vector<double>(values, values + (count > 0 ? count : 0)), rgb, {}};
    // Curves add up in plotting order until clear_graph empties the list.
    graphs[key_of(graph)].push_back(std::move(curve));
}

void plot_xy(const Ctrl &graph, const double *times, const double *values, int count,
             std::uint32_t rgb)
{
    // A negative count is taken as 0, since converted directly it would become a huge length. Both
    // arrays must hold at least `count` values.
    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
    headless::Curve curve{std::vector<double>(values, values + n), rgb,
                          std::vector<double>(times, times + n)};
    graphs[key_of(graph)].push_back(std::move(curve));
}

void set_timer_enabled(const Ctrl &timer, bool enabled)
{
    // Stopping the timer of a panel not made yet is kept for when it is made;
    // starting one makes its panel, so it ticks.
    control_state::write_timer_stopped(entry(timer).record, !enabled);
    // Has to come before memory(), which returns null for a panel not made, and the start would
    // then be lost.
    if (enabled)
        made.insert(timer.panel);
    // Null only when stopping a timer whose panel is not made; the record written above then
    // carries the stop.
    if (control_state::Memory *m = memory(timer))
        m->timer_enabled = enabled;
}
bool timer_enabled(const Ctrl &timer)
{
    // Null for a panel not made, so its timer reads as stopped, and asking does not make the
    // panel.
    const control_state::Memory *m = memory(timer);
    return m && m->timer_enabled;
}
} // namespace ui
