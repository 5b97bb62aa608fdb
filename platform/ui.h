// Panels, controls and menu bars by role. Setting a value from the program
// never runs the control's callback.
#pragma once

#include "platform/controls.h"

#include <cstdint>
#include <string>
#include <string_view>

// What reached a callback. Control callbacks act on `commit` unless their
// owner says otherwise; everything else is `other`.
enum class Event { commit, timer_tick, key_press, other };

using ControlCallback = int (*)(Event event);
using MenuCallback = void (*)(Panel panel); // the panel that carries the bar
using KeyCallback = int (*)(Event event, int key);
// The key value of Ctrl+Shift+D, the one Ctrl+Shift letter delivered.
inline constexpr int CTRL_SHIFT_D_KEY = 0x20800;

enum class Pointer { ordinary, pointing_hand };

// Rows the program keeps, shown by a table control (Kind::table). The backend
// asks for the cells of the rows it paints only and polls the counters a few
// times a second while the table is shown, so a stream of rows costs nothing
// per row on screen. The rows listed are the numbers [dropped(), appended()):
// both only grow until generation() changes, which replaces the whole list.
struct TableSource {
    int columns = 0;
    const char *const *headers = nullptr;
    std::uint64_t (*appended)() = nullptr;
    std::uint64_t (*dropped)() = nullptr;
    std::uint64_t (*generation)() = nullptr;
    // Changes with every change, a listed row's own content included.
    std::uint64_t (*revision)() = nullptr;
    std::string (*cell)(std::uint64_t row, int column) = nullptr;
    // Rows shown in the warning colour (failures).
    bool (*marked)(std::uint64_t row) = nullptr;
};

namespace ui {
// Start-up: initialise the toolkit with the program's forms, then load each
// panel and menu bar from "Gyrovan.uir" beside the program. A panel that
// cannot be loaded gives false.
bool init(const Forms &forms);
bool load_panel(Panel p);
bool load_bar(Bar b);
// The main callback sees pointer movement over the panels (never idle spins).
void install_main_callback(ControlCallback cb);
// The orderly exit, run when the main window is closed or on SIGINT, SIGTERM
// and SIGHUP; the shell hands it in at start.
void install_exit_callback(void (*fn)());
// True once a signal told the program to end: the exit runs as soon as the
// running callback ends, so long work (a download) stops at its next safe
// point as its Abort would, and popups are answered with Cancel/No/OK.
bool exit_requested();
// The program's own request to end (the user chose it where input is not
// taken, as during a transfer): the installed exit runs as soon as no
// callback runs, ahead of any kept input. Popups are answered as usual.
void request_exit();

// Callbacks are bound once at start, before the event loop runs.
void bind(const Ctrl &c, ControlCallback cb);
void bind(const Item &i, MenuCallback cb);
void bind_keys(Panel p, KeyCallback cb);
// A panel window's close request (the title bar's close button) acts as a
// press of `close_control`.
// A panel without one just hides.
void bind_close(Panel p, const Ctrl &close_control);
// The global stop key: Esc (no modifier) pressed on any panel calls `cb` with
// Event::key_press; a non-zero result means it acted and the key is used up.
void bind_escape(ControlCallback cb);
// Esc on panel `p`, when the stop key did nothing, is the window's close
// request (a press of its close control): for every window but the motor
// panels, whose Esc is only the stop key.
void close_on_escape(Panel p);

// Values. For toggles, checks and LEDs the value is 0 or 1; for choices the
// index plus the control's value base; numbers show doubles.
int get_int(const Ctrl &c);
void set_int(const Ctrl &c, int value);
double get_double(const Ctrl &c);
void set_double(const Ctrl &c, double value);
std::string get_text(const Ctrl &c);
void set_text(const Ctrl &c, std::string_view text);

// Attributes.
void set_dimmed(const Ctrl &c, bool dimmed);
bool dimmed(const Ctrl &c);
void set_visible(const Ctrl &c, bool visible);
bool visible(const Ctrl &c);
void set_text_color(const Ctrl &c, std::uint32_t rgb);
void set_highlight(const Ctrl &c, bool on);
void set_maximum(const Ctrl &c, int maximum);
int maximum(const Ctrl &c);
void set_focus(const Ctrl &c);
void set_tooltip(const Ctrl &c, std::string_view text);
void set_tooltip(const Item &i, std::string_view text);
// Tells a screen reader of a change a sighted user sees on panel `p` (a motor
// starting, a download's result), without moving the keyboard focus.
void announce(Panel p, std::string_view text);

// Panels.
void display_panel(Panel p);
// Shows the panel, if it is not up already, without taking the keyboard focus
// from the window that has it (for what the program shows of its own accord).
void display_panel_inactive(Panel p);
// Start-up: the shown panel `p` is painted before start-up goes on, so the
// user sees the first window at once; input stays queued meanwhile.
void paint_now(Panel p);
void hide_panel(Panel p);
bool panel_visible(Panel p);
// A short note after the panel's title ("Gyrovan 2.0 — settings saved to
// …"); empty: the title alone.
void set_title_note(Panel p, std::string_view note);
Panel active_panel(); // no_panel when none of ours is active

// Menu bars and items.
void set_bar_dimmed(Bar b, bool dimmed);
bool bar_dimmed(Bar b);
void set_checked(const Item &i, bool checked);
bool checked(const Item &i);
// A dimmed item cannot be chosen.
void set_dimmed(const Item &i, bool dimmed);
bool dimmed(const Item &i);
// An item that stays usable while its bar is dimmed (one that stops the
// motors first: a running motor must always be stoppable).
void keep_usable_in_dimmed_bar(const Item &i);

// Pointer and cursor.
void pointer_in(const Ctrl &area, int &x, int &y, int &width, int &height);
void set_pointer(Pointer p);
void set_wait_cursor(bool on);

// Graphs: remove every curve, then add curves in order; plot_y's points are a
// hundredth of a second apart (platform/charts.h has the rest).
void clear_graph(const Ctrl &graph);
void plot_y(const Ctrl &graph, const double *values, int count, std::uint32_t rgb);

// Tables. A table that does not follow keeps the rows it shows and does not
// scroll; following again catches up. Copy puts the selected rows (every row
// listed when none is selected) on the clipboard, one line each, cells
// separated by tabs, after a line of the column headers. A table follows
// from the start; the user's scrolling up or selecting rows stops it, End
// resumes it, and either commits the table so its callback can show it.
void set_table_source(const Ctrl &table, const TableSource *source);
void set_table_following(const Ctrl &table, bool following);
bool table_following(const Ctrl &table);
void copy_table_rows(const Ctrl &table);

// Timers (a timer control's ticks call its bound callback with timer_tick).
void set_timer_enabled(const Ctrl &timer, bool enabled);
bool timer_enabled(const Ctrl &timer);

// Delivers pending user input without waiting. Used by a long transfer
// that polls for its abort button: commits only get recorded meanwhile
// (dispatch::polled), no callback runs.
void poll_input();

// Event loop.
void run_event_loop();
void quit_event_loop();
} // namespace ui
