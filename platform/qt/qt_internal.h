// State the real backend's files share: bound controls, panels, waits.
#pragma once

#include "platform/charts.h"
#include "platform/common/control_state.h"
#include "platform/controls.h"
#include "platform/ui.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAccessibleInterface;
class QAction;
class QByteArray;
class QLabel;
class QMenuBar;
class QObject;
class QTimer;
class QWidget;
class QWindow;

namespace qtb {

class ProfileChart;

// A graph's record and, once its panel is made, its widgets.
struct Graph {
    Ctrl ctrl;
    QWidget *placeholder = nullptr;
    QLabel *note = nullptr;
    // Made by the chart module the first time the placeholder shows; nullptr
    // until then, and while the module cannot be loaded.
    ProfileChart *chart = nullptr;
    // The curves as last plotted, kept whether or not a chart shows them: a
    // chart made later starts from them, and the hover text and saving read them.
    struct Curve {
        std::vector<double> times; // in the time axis' unit
        std::vector<double> values;
        std::uint32_t rgb = 0;
    };
    std::vector<Curve> curves;
    std::size_t shown = 0; // curves plotted since the last clear
    ChartAxes scales;      // as the program gave them
    bool has_scales = false;
    ChartWords words;      // as the program gave them
    bool own_axis = false; // the view option the axes show (never without its option)
    std::optional<std::string> note_text;
};

struct Control {
    Ctrl ctrl;                 // from the role table, so its name outlives every caller
    QWidget *widget = nullptr; // nullptr until its panel is loaded
    ControlCallback callback = nullptr;
    QTimer *timer = nullptr; // timer placeholders
    std::unique_ptr<Graph> graph;
    int value_base = 0; // choices
    // What the program wrote: the widget reflects it, and one made later
    // starts from it.
    control_state::Record record;
    // The same for a table's rows and following, and a timeline and its marker.
    std::optional<const TableSource *> table_source;
    std::optional<bool> following;
    std::unique_ptr<Timeline> timeline;
    std::optional<int> timeline_marker;
    bool toggled_alone = false; // two-state buttons: changed, no click (yet)
};

struct BoundItem {
    Item item;
    QAction *action = nullptr;
    MenuCallback callback = nullptr;
    control_state::ItemRecord record; // the action reflects it, one made later starts from it
};

// The program's forms as ui::init was handed them; whether a number is one
// of its panels or bars, and what a panel is to the user.
const ui::Forms &forms();
void set_forms(const ui::Forms &forms);
bool known(Panel p);
bool known(Bar b);
ui::PanelKind kind_of(Panel p);
std::string form_name(Panel p);
std::string form_name(Bar b);

// The panels (panels.cpp): made, or checked at start and waiting to be made.
bool panel_made(Panel p);
QWidget *made_panel(Panel p); // without making it
bool panel_waiting(Panel p);

// The forms (forms.cpp): a form's text, or nothing when "Gyrovan.uir" lacks
// it; the widgets of one; the binding of a made panel's controls.
std::optional<QByteArray> read_form(const std::string &name);
// What a control's form starts it with, read from the form (once per panel)
// without making a widget; a form that cannot be read starts it empty.
const control_state::Start &start_of(const Ctrl &c);
const control_state::Start &start_of(const Item &i);
QWidget *load_form(const std::string &name, QWidget *parent);
bool bind_panel(Panel p, QWidget *root);
bool has_graph(Panel p);

// The menu bars (menu_bars.cpp): their tables sized for the program's bars,
// and those of panel `p`, just made, put in and made with it.
void size_bars(std::size_t count);
void install_bars_of(Panel p, QWidget *w);

// Lookups; an unknown role prints one line on stderr and gives nullptr.
Control *control(const Ctrl &c);
BoundItem *bound_item(const Item &i);
QWidget *panel(Panel p);
QMenuBar *bar(Bar b);
Panel panel_of_window(const QWindow *window);
Panel panel_of_widget(const QWidget *widget);
Panel panel_of_bar(Bar b);
// The panel a dialog opened now belongs to: the active one, or the one in front.
QWidget *opener();

// Panels other than the main panel are made when first needed (shown, or a
// control of theirs used); start-up only checks their forms. Makes `p` now if
// it is still waiting; false when that fails.
bool make_panel(Panel p);
// The class a control of kind `k` must have, and everything that is wrong
// with a form for panel `p` (nothing when it is fine).
const char *class_for(Kind k);
std::vector<std::string> form_problems(const QByteArray &form, Panel p);
// A control just bound to its widget shows what the program wrote to it
// before (controls.cpp; charts, tables and timelines when their views are
// made); the focus the program gave a control of a panel not made yet is
// given once the panel is. A panel is made when it shows or a timer of it
// starts: a read is answered from the form and the record, and a start makes
// only the panels it needs.
void reflect_record(Control &c);
void focus_when_made(Control &c);
void give_kept_focus(Panel p);
// An item of a menu bar whose panel is not made yet (the bar is made with its
// panel) keeps what the program did to it in its record; made_item makes it
// first, for a read.
BoundItem *made_item(const Item &i);
// What start-up checks of such a bar's form: it holds the bar, and the names
// of the items it lacks.
bool form_has_menu_bar(const QByteArray &form);
std::vector<std::string> missing_items(const QByteArray &form, Bar b);
// A control's entry without making its panel (binding a callback needs no widget).
Control *entry(const Ctrl &c);

// Wiring done while a panel loads.
void connect_commit(Control &c);
// A commit the user made in a way the backend noticed itself (a table's scroll).
void user_commit(Control &c);
void make_graph(Control &c);
void make_timeline(Control &c);
// The context menu, hover read-out and view option of a chart (graph_menu.cpp).
void add_chart_tools(Graph &g);
bool current_on_own_axis();
// Puts a chart's axes in line with its scales and the view option.
void apply_axes(Graph &g);
// A curve's name in the legend, the hover read-out and a saved CSV file.
QString curve_name(const Graph &g, std::size_t n);
// The chart module (chart_loader.cpp): where it is, whether it is there (the
// start-up check), and a chart from it; nullptr when it cannot be loaded,
// which is said once, on stderr and in a popup.
std::string chart_module_path();
bool chart_module_present();
ProfileChart *make_profile_chart(QWidget *placeholder);
void make_timer(Control &c);
void make_table(Control &c);
// A level button shows whether it is the chosen one.
void mark_chosen(QWidget *button, bool chosen);
// The toolkit itself; without a usable display it ends the process with 255.
void start_application(int &argc, char **argv);
void install_event_filter();
// Roles and names for assistive tools (accessible.cpp).
void install_accessible_interfaces();
// What they hear beyond that (announce.cpp). With GYROVAN_ACCESSIBLE_IDS=1
// set at start, every widget a form names is described by that name, for
// test drivers; else a spin box by its range and a widget by the hint beside
// it (a label's "describes"). A label marked "live" in its form announces
// its changes while its window shows, as ui::announce does.
bool accessible_ids();
QAccessibleInterface *announcer_interface(QObject *object);
void describe_panel(QWidget *root);
void describe_range(QWidget *w);
QString text_of_label(QWidget *w);
void text_shown(QWidget *w, const QString &before);
void visibility_shown(QWidget *w, bool was_hidden);
void announce(QWidget *window, const QString &text);
// A page control as a document with its headings and links (guide_document.cpp).
QAccessibleInterface *page_interface(QObject *object);
// Number inputs keep a half-typed edit through focus changes nobody chose
// (focus.cpp); the program's own focus moves and quiet showing go there too.
void install_focus_keeper();
void set_focus_from_program(QWidget *w);
void show_without_focus(QWidget *w);
// Runs the orderly exit the program handed in (nothing before it did).
void run_exit();
bool exit_installed();
// Told to end: every wait running or to come ends within a short grace
// period, and popups no longer wait for an answer (they go to stderr).
void begin_ending();
// The exit itself then gets a short time of its own.
void give_exit_its_time();
bool ending();
// Closes the modal popups that are open, each as its Cancel, No or OK would.
void close_popups();
// Esc answered a popup: it is the program's stop key there too.
void stop_key_after_popup();
void apply_cursor();

// Runs the event loop without user input until `deadline` (clk::now() seconds)
// or until `done` says so; the window keeps painting, timers and serial
// notifiers keep running. wake_waits() makes running waits check `done` again.
void wait_until(double deadline, const std::function<bool()> &done = {});
void wake_waits();

// One line on stderr, prefixed with the program's name.
void complain(const std::string &line);
} // namespace qtb
