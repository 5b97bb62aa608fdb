// The headless backend's test controls: recorded control state, scripted
// popups, a simulated clock and an in-process board. Nothing here costs wall time.
#pragma once

#include "platform/charts.h"
#include "platform/common/control_state.h"
#include "platform/controls.h"
#include "platform/launch.h"
#include "platform/popup.h"
#include "platform/ports.h"
#include "platform/ui.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace headless {

// Everything back to a fresh start: controls at their defaults, no popups
// scripted or shown, clock at 0, ports closed, the board reset to an
// acknowledging board with revision " 2P1 ", no launches, timers stopped.
// The program directory becomes a new empty temporary directory.
void reset();

// ---- controls -------------------------------------------------------------
// A control as its widget holds it: what the program wrote to it, through
// the record every backend keeps, and what a test wrote for the user.
using ControlState = control_state::Memory;
// The state of a control, its panel made first if it was not (as a user
// acting on it sees it). Tests may write it to stand for the user having
// typed a value.
ControlState &control(const Ctrl &c);
// The folder of the forms ("<form>.ui"): from the next ui::init on, every
// control starts as its form makes it in the window (range, items, value),
// not from an empty start.
void use_forms_from(const std::string &folder);
// Whether a panel was made: shown, the main panel loaded, a timer of it
// started or a control of it reached through control().
bool panel_made(Panel p);

// The control that has the focus (no_panel, name "", when none).
Ctrl focus();

// User actions. Each goes through the callback gate like a real event:
// fire() runs the control's bound callback with the event (default commit),
// select() runs a menu item's callback with the panel that carries the bar
// (not for an item the program dimmed; chosen while a callback runs, it is
// held and runs afterwards unless dimmed meanwhile, as in the window),
// key() runs a panel's key callback. Returns false when the gate dropped it
// or nothing is bound.
bool fire(const Ctrl &c, Event event = Event::commit);
bool select(const Item &i);
bool key(Panel p, int key_value);
// The window's close request on a panel: a press of its bound close control
// (held while a callback runs), or a plain hide when it has none.
bool close_request(Panel p);
bool is_bound(const Ctrl &c);
bool is_bound(const Item &i);
bool is_bound_keys(Panel p);
// Fires a timer control's tick, only while the timer is enabled.
bool tick(const Ctrl &timer);
// The main callback installed at start (nullptr when none), and one event
// delivered to it through the gate.
ControlCallback main_callback();
bool main_event(Event event = Event::other);

// Panels, bars, items.
bool panel_visible(Panel p);
bool bar_dimmed(Bar b);
bool item_checked(const Item &i);
void set_item_checked(const Item &i, bool checked);
std::string item_tooltip(const Item &i);
// What ui::announce told a screen reader since the last reset, oldest first.
struct Announcement {
    Panel panel;
    std::string text;
    bool operator==(const Announcement &) const = default;
};
const std::vector<Announcement> &announcements();
// The note ui::set_title_note put after a panel's title ("" for none).
std::string title_note(Panel p);
// Readable test failures.
inline void PrintTo(const Announcement &a, std::ostream *os)
{
    *os << "panel " << static_cast<int>(a.panel) << ": \"" << a.text << '"';
}
Panel active_panel_value();
void set_active_panel(Panel p);
// Pointer position relative to an area, and the area's size, as ui::pointer_in reports.
void set_pointer(const Ctrl &area, int x, int y, int width, int height);
Pointer pointer();
bool wait_cursor();

// Graph curves after the last redraw, in plot order.
struct Curve {
    std::vector<double> values;
    std::uint32_t color;
    std::vector<double> times; // as ui::plot_xy gave them; empty for ui::plot_y
};
const std::vector<Curve> &curves(const Ctrl &graph);
// The words last given to a graph (nullptr: none yet).
const ChartWords *chart_words(const Ctrl &graph);
// The axes and the note last given to a graph (nullptr: none yet), the
// timeline last given to a timeline control and the lane marked on it.
const ChartAxes *chart_axes(const Ctrl &graph);
std::string graph_note(const Ctrl &graph);
const Timeline &timeline(const Ctrl &timeline);
int timeline_marker(const Ctrl &timeline);

// Start-up failures.
void fail_init();
void fail_panel_load(Panel p);
// What start-up did: whether ui::init succeeded, and every panel and bar
// load asked for, in order (a failing load included).
bool init_called();
const std::vector<Panel> &panel_loads_seen();
const std::vector<Bar> &bar_loads_seen();

// The global stop key (Esc), delivered through the gate to the callback bound
// with ui::bind_escape. False when nothing is bound or the gate dropped it.
bool escape();
bool is_bound_escape();
// Whether Esc on the panel, when it stops nothing, closes it.
bool closes_on_escape(Panel p);

// The event loop: run_event_loop() calls this script (if set) and returns
// when it returns or when quit_event_loop() was called.
void on_event_loop(std::function<void()> script);
int quit_count();
// A signal telling the program to end, as the real backend takes one: from
// now on ui::exit_requested() is true and popups answer No or Cancel at once
// (still recorded), and the installed exit runs through the callback gate as
// soon as no callback runs.
void signal_exit();

// Called by ui::poll_input() (used at the progress steps of a long transfer);
// a test uses it to press a button "during" the transfer (fire() then only
// records the commit, as the gate is busy).
void on_poll_input(std::function<void(int poll_number)> hook);

// Tables: the source set on a table (nullptr when none), whether it follows
// new rows, its listed rows' cells, and the text the last Copy produced.
const TableSource *table_source(const Ctrl &table);
bool table_following(const Ctrl &table);
// The user scrolled up or selected (false), or pressed End (true): the table
// stops or resumes following and commits, as the real one does.
void user_sets_following(const Ctrl &table, bool on);
std::vector<std::vector<std::string>> table_rows(const Ctrl &table);
const std::string &clipboard();

// ---- popups ---------------------------------------------------------------
struct Popup {
    enum Kind { message, confirm, file } kind;
    std::string title;
    std::string text;         // for file: the chooser's accept label
    popup::FileChoice choice; // for file
    std::string detail;       // the reason under a message, the details under a question
    bool default_no = false;  // for confirm: No is the default button
};
const std::vector<Popup> &popups();
void clear_popups();
// Answers for confirm popups, taken in order; an unscripted confirm answers Yes.
void answer_confirm(bool yes);
// The next confirm is answered by Esc: No, and the stop key (ui::bind_escape)
// runs once the callback that asked has ended, as in the window.
void answer_confirm_by_escape();
// Answers for file choosers, taken in order; an unscripted chooser is cancelled.
void answer_file(std::optional<std::string> path);

// ---- clock ----------------------------------------------------------------
double now();
// Every pause the program took, in order (seconds).
const std::vector<double> &pauses();
// Runs `fn` once the simulated clock reaches `at` (during a pause or a read wait,
// or at the next advance()).
void at_time(double at, std::function<void()> fn);
// Moves the clock on by `seconds` (as if the program sat idle in its event loop),
// delivering board bytes and serial notifications due meanwhile.
void advance(double seconds);

// ---- board (one in-process board, on whichever port the program opens) ----
struct BoardLine {
    double time;      // when its carriage return arrived
    std::string text; // without the CR
};
struct Board {
    bool silent = false;            // never answers
    bool wrong_byte = false;        // answers 0x15 instead of 0x06
    int fail_after = -1;            // stops acknowledging after this many lines (-1: never)
    double ack_delay = 0.002;       // seconds from CR to the acknowledge byte
    std::string revision = " 2P1 "; // sent after acknowledging "rv" (fewer bytes: just those)
    bool revision_silent = false;   // acknowledges "rv" but sends no reply
    std::optional<std::string> revision_after_download; // reply once an image was loaded
    double bell_delay = -1; // seconds from "m " to the bell byte (-1: none)
    int sample = 0x5A;      // the byte sent after acknowledging "adc 1"
    // loader mode after "ud": every CR-ended line is acknowledged (or not, after
    // loader_fail_after lines); an empty line after an image line ends it (an
    // empty first line is acknowledged like any line). silent and wrong_byte
    // apply here too; fail_after counts command lines only. Follow-up bytes
    // (revision, sample, bell, loader mode) come only after a proper 0x06.
    int loader_fail_after = -1;
    // A loader that talks on its own: from the N-th image line on (0: right
    // after acknowledging "ud") it takes no more lines and sends
    // loader_stray_acks acknowledges, loader_stray_gap seconds apart (0: at once).
    int loader_stray_acks_after = -1;
    int loader_stray_acks = 256;
    double loader_stray_gap = 0;
};
Board &board();
// Lines the board received, in order (the loader's image lines included).
const std::vector<BoardLine> &lines();
// Just the texts of lines(), handy for comparisons.
std::vector<std::string> line_texts();
// Every byte written to the port, in order.
const std::string &wire();
// Bytes to arrive at the port at a given simulated time (e.g. a bell 0x07).
void inject(double at, const std::string &bytes);
// The port number the program last opened, and the time-out last set.
int opened_port();
double timeout();
// Makes every later opening fail (the port behaves as not open) with this
// reason, until allow_open().
void fail_open(const std::string &reason);
// The same with the real backend's words for a kind of failure, for the
// device the port maps to (`detail` as ports::open_error_text takes it).
void fail_open(ports::OpenError kind, const std::string &detail = {});
void allow_open();
// The board's adapter is pulled out at `at`: its port hangs up (closes,
// says it was unplugged, reports its device lost) and cannot be opened
// again until replug(), which reports the device back.
void unplug(double at);
void replug(double at);
// Bytes waiting in the input queue of the board's port.
std::string queued_bytes();
// Whether the board is in loader mode (between "ud" and the image's empty
// line), and whether it has received a whole image since reset().
bool board_in_loader();
bool board_image_loaded();

// ---- Ports dialog ---------------------------------------------------------
// Times ui::show_ports_dialog() ran; `script` runs while the dialog is up (the
// user editing the mapping, e.g. with ports::save).
int ports_dialog_count();
void on_ports_dialog(std::function<void()> script);

// ---- launcher -------------------------------------------------------------
struct Launch {
    std::string program;
    std::vector<std::string> args;
    launch::Failed failed; // set for a watched start
};
const std::vector<Launch> &launches();
// Starts fail (the program cannot be started) until reset.
void fail_launches(bool fail);
// The watched program of launches()[index] ends with `status`; a failure runs
// its callback (as a callback of its own). False if that start was not watched.
bool end_launch(std::size_t index, int status);

// ---- files ----------------------------------------------------------------
// The program directory of this test (a fresh temporary directory).
std::string program_dir();
// Makes files::program_dir_writable() answer false (as an install under /usr
// would) until reset; the directory itself stays usable.
void set_program_dir_writable(bool writable);
// Makes `inside` (a directory the test made under program_dir()) the program
// directory until reset; it goes with the test's directory.
void use_program_dir(const std::string &inside);
// The user's data folder of this test, in the test's directory ("data/gyrovan",
// apart from a program directory moved with use_program_dir); not made until
// the program makes it.
std::string user_data_dir();
// Makes `path` the user's data folder until reset (one that cannot be made,
// say).
void use_data_dir(const std::string &path);

} // namespace headless
