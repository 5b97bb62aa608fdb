// The twelve-row move table of indexing mode, stepped by the board's bell byte.
#include "link/link.h"
#include "platform/clock.h"
#include "platform/serial.h"
#include "platform/ui.h"
#include "shared/shared.h"
#include "stepper/stepper.h"
#include "stepper/timeline.h"
#include "ui/roles.h"

#include <algorithm>
#include <cmath>

std::int32_t steps[100];
std::int32_t wait[100];
std::int32_t index_looped;
std::int32_t step_number;
std::int32_t first_step;
std::int32_t old_wait;

namespace {
constexpr std::int32_t rows = 12;
constexpr std::int32_t past_last_row = rows + 1;

// A bell queued behind another callback can arrive after the run ended;
// it must not start moves past the table.
bool run_active = false;

bool row_empty(std::int32_t row) { return steps[row] == 0 && wait[row] == 0; }

// Stopping a table does not stop the board: the move under way goes on and
// ends with its bell. A new run started meanwhile would take that bell for the
// end of its own first move and send the next row early, so Run index waits
// for that bell, or, should it never come, for the time the move is worked out
// to take plus a margin for the board's own timing.
constexpr double move_end_margin = 1.0;
constexpr double move_end_margin_share = 0.1;
constexpr const char *stopped_move_text = "Run index waits for the stopped move to end";

bool move_under_way = false; // a move line went out and its bell has not come
double move_due = 0.0;       // by then that move should have ended
bool stopped_move_awaited = false;

double move_seconds(std::int32_t steps_of_row)
{
    const double waiting =
        static_cast<double>(std::max<std::int32_t>(old_wait, 0)) * timeline::seconds_per_wait_unit;
    const double moving = timeline::move_times(steps_of_row, speed, accel_time, decel_time).total();
    // A ramp of rate 0 has no finite time; the bell, or the margin, decides.
    const double total = waiting + (std::isfinite(moving) ? moving : 0.0);
    return total + move_end_margin + move_end_margin_share * total;
}

void stop_awaiting_stopped_move()
{
    if (!stopped_move_awaited)
        return;
    stopped_move_awaited = false;
    serial::unwatch_bell(com_port);
    ui::set_timer_enabled(ctl::move_end_timer, false);
    ui::set_text(ctl::stopped_move_note, "");
    // A speed control run started meanwhile keeps it dimmed, as does a lost link.
    ui::set_dimmed(ctl::run_index, ui::get_text(ctl::run_state) == "RUN" || !board_linked());
}

void stopped_move_bell() { stop_awaiting_stopped_move(); }

void await_stopped_move()
{
    stopped_move_awaited = true;
    ui::set_dimmed(ctl::run_index, true);
    ui::set_text(ctl::stopped_move_note, stopped_move_text);
    serial::watch_bell(com_port, stopped_move_bell);
    ui::set_timer_enabled(ctl::move_end_timer, true);
}

// The table and the start controls are locked while a table runs.
void dim_table_controls(bool running)
{
    ui::set_dimmed(ctl::run, running || !board_linked());
    for (const auto &c : ctl::indexing_mode_only)
        ui::set_dimmed(c, running);
    for (const auto &c : ctl::step_inputs)
        ui::set_dimmed(c, running);
    for (const auto &c : ctl::wait_inputs)
        ui::set_dimmed(c, running);
    ui::set_dimmed(ctl::index_loop, running);
    ui::set_dimmed(ctl::run_index, running || stopped_move_awaited || !board_linked());
    ui::set_dimmed(ctl::speed_side_button, running);
    ui::set_dimmed(ctl::indexing_side_button, running);
    ui::set_dimmed(ctl::stop, !running);
    ui::set_dimmed(ctl::stop_index, !running);
}

// The last wait only matters when the table wraps round to row 1.
void dim_last_wait() { ui::set_dimmed(ctl::wait_inputs[rows - 1], index_looped != 1); }

void stop_watch()
{
    run_active = false;
    serial::unwatch_bell(com_port);
}

void end_run()
{
    stop_watch();
    stop_index_2();
}
} // namespace

int run_index(Event event)
{
    if (event != Event::commit)
        return 0;
    dim_menu_bars(true);
    dim_motor_type_buttons(true);
    dim_table_controls(true);
    ui::set_text(ctl::run_state, "RUN");
    get_all_controls();
    reinitialise_if_needed();
    serial::flush_input(com_port);
    run_active = true;
    serial::watch_bell(com_port, bell_received);
    ui::set_int(ctl::move_done_led, 0);
    ui::set_focus(ctl::stop_index);
    step_number = 1;
    first_step = 1;
    bell_received_2();
    return 0;
}

int stop_index(Event event)
{
    if (event == Event::commit)
        stop_index_2();
    return 0;
}

namespace {
// Only the table's own stop leaves a move under way on the board; the other
// ways a table ends either end the move too or lose the board.
void show_table_stopped(bool move_goes_on)
{
    const bool stopped_mid_move = move_goes_on && run_active && move_under_way;
    move_under_way = false;
    dim_menu_bars(false);
    stop_watch();
    if (stopped_mid_move)
        await_stopped_move();
    dim_motor_type_buttons(false);
    dim_table_controls(false);
    dim_last_wait();
    ui::set_text(ctl::run_state, "STOP");
    show_row_in_progress(0);
}
} // namespace

namespace {
// Run index takes the focus, or, while it waits for a stopped move, the first
// row of the table: a dimmed button cannot hold it, and the toolkit would pass
// it on to the next button (Home), where a second Space would send "home".
void focus_after_stop()
{
    ui::set_focus(stopped_move_awaited ? ctl::step_inputs[0] : ctl::run_index);
}
} // namespace

void stop_index_2()
{
    show_table_stopped(true);
    reinitialise_if_needed();
    focus_after_stop();
}

void show_index_stopped()
{
    show_table_stopped(false);
    focus_after_stop();
}

void bell_received() { bell_received_2(); }

void bell_received_2()
{
    if (!run_active)
        return;
    move_under_way = false;
    ui::set_int(ctl::move_done_led, 1);
    if (step_number >= past_last_row) {
        if (index_looped != 1) {
            end_run();
            return;
        }
        step_number = 1;
    }
    // Twelve empty rows in a row means the whole table is empty, looped or not.
    int scanned = 0;
    while (row_empty(step_number)) {
        if (++scanned >= rows) {
            end_run();
            return;
        }
        ++step_number;
        if (step_number == past_last_row) {
            if (index_looped != 1) {
                end_run();
                return;
            }
            step_number = 1;
        }
    }
    if (first_step == 1 || wait[step_number] != old_wait) {
        first_step = 0;
        old_wait = wait[step_number];
        tx_cmd_arg("w ", old_wait);
    }
    tx_cmd_arg("m ", steps[step_number]);
    move_under_way = true;
    move_due = clk::now() + move_seconds(steps[step_number]);
    show_row_in_progress(step_number);
    ++step_number;
}

int index_loop(Event event)
{
    if (event == Event::commit)
        index_loop_2();
    return 0;
}

void index_loop_2()
{
    get_all_controls();
    dim_last_wait();
}

bool stopped_move_pending() { return stopped_move_awaited; }

void moves_ended_on_board() { stop_awaiting_stopped_move(); }

bool table_run_going() { return run_active; }

int move_end_timer(Event event)
{
    if (event == Event::timer_tick && stopped_move_awaited && clk::now() >= move_due)
        stop_awaiting_stopped_move();
    return 0;
}

void sequencer_bind()
{
    run_active = false;
    move_under_way = false;
    stopped_move_awaited = false;
    ui::bind(ctl::move_end_timer, move_end_timer);
    set_moves_ended_hook(moves_ended_on_board);
}
