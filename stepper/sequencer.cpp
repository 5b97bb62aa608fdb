// The twelve-row move table of indexing mode, stepped by the board's bell byte.
#include "link/link.h"
#include "platform/serial.h"
#include "platform/ui.h"
#include "shared/shared.h"
#include "stepper/stepper.h"
#include "ui/roles.h"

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
// ends with its bell. Until then the motor turns, so the table stays a run
// ("STOPPING", its row still marked, the start controls locked, Stop index and
// Disable live to end the move at once). Only the board says when it is over:
// its bell, or a line that ends every move ("off", "reset", "home"), or the
// link's end.
constexpr const char *stopping_text = "STOPPING";
constexpr const char *stopping_note =
    "The motor finishes its move: Run waits for its end, Disable ends it now";

bool move_under_way = false; // a move line went out and its bell has not come
bool stopped_move_awaited = false;
std::int32_t stopped_row = 0; // the row of that move

void show_table_controls_stopped();
void forget_stopped_move();

void stop_awaiting_stopped_move()
{
    if (!stopped_move_awaited)
        return;
    forget_stopped_move();
    show_table_controls_stopped();
    ui::set_focus(ctl::run_index);
}

void stopped_move_bell() { stop_awaiting_stopped_move(); }

void await_stopped_move()
{
    stopped_move_awaited = true;
    ui::set_text(ctl::run_state, stopping_text);
    ui::set_text(ctl::stopped_move_note, stopping_note);
    show_row_in_progress(stopped_row);
    serial::watch_bell(com_port, stopped_move_bell);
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
    ui::set_dimmed(ctl::run_index, running || !board_linked());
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
    if (event != Event::commit)
        return 0;
    // Pressed again while the stopped move goes on (Esc, Alt+X): the user
    // wants the motor stopped now, which only Disable's "off" does.
    if (stopped_move_awaited)
        return disable(event);
    stop_index_2();
    return 0;
}

namespace {
void show_table_controls_stopped()
{
    dim_menu_bars(false);
    dim_motor_type_buttons(false);
    dim_table_controls(false);
    dim_last_wait();
    ui::set_text(ctl::run_state, "STOP");
    show_row_in_progress(0);
}

// What watches the stopped move goes, with nothing shown: the link's end.
void forget_stopped_move()
{
    if (!stopped_move_awaited)
        return;
    stopped_move_awaited = false;
    serial::unwatch_bell(com_port);
    ui::set_text(ctl::stopped_move_note, "");
}
} // namespace

void stop_index_2()
{
    // Only the table's own stop leaves a move under way on the board; the
    // other ways a table ends either end the move too or lose the board.
    const bool stopped_mid_move = run_active && move_under_way;
    stop_watch();
    move_under_way = false;
    // Called again while that move goes on (Close panel, Disable before its
    // "off" is answered): the panel keeps showing it.
    if (stopped_mid_move)
        await_stopped_move();
    else if (!stopped_move_awaited)
        show_table_controls_stopped();
    reinitialise_if_needed();
    // While the move goes on Stop index keeps the focus: it is live.
    if (!stopped_move_awaited)
        ui::set_focus(ctl::run_index);
}

void show_index_stopped()
{
    stop_watch();
    move_under_way = false;
    forget_stopped_move();
    show_table_controls_stopped();
    ui::set_focus(ctl::run_index);
}

void bell_received() { bell_received_2(); }

void bell_received_2()
{
    if (!run_active) {
        // Arrived while the table still watched, handled only after its stop
        // (held behind the callback that stopped it): the stopped move's end.
        if (stopped_move_awaited)
            stop_awaiting_stopped_move();
        return;
    }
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
    stopped_row = step_number;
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

void moves_ended_on_board()
{
    // A running table's move ended too: a Stop index after this has no move
    // to wait for.
    move_under_way = false;
    stop_awaiting_stopped_move();
}

bool table_run_going() { return run_active; }

void sequencer_bind()
{
    run_active = false;
    move_under_way = false;
    stopped_move_awaited = false;
    set_moves_ended_hook(moves_ended_on_board);
}
