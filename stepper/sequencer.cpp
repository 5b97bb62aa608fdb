// The twelve-row move table of indexing mode, stepped by the board's bell byte.
#include "link/link.h"
#include "platform/roles.h"
#include "platform/serial.h"
#include "platform/ui.h"
#include "shared/shared.h"
#include "stepper/stepper.h"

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

// The table and the start controls are locked while a table runs.
void dim_table_controls(bool running)
{
    ui::set_dimmed(ctl::run, running);
    for (const auto &c : ctl::indexing_mode_only)
        ui::set_dimmed(c, running);
    for (const auto &c : ctl::step_inputs)
        ui::set_dimmed(c, running);
    for (const auto &c : ctl::wait_inputs)
        ui::set_dimmed(c, running);
    ui::set_dimmed(ctl::index_loop, running);
    ui::set_dimmed(ctl::run_index, running);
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
void show_table_stopped()
{
    dim_menu_bars(false);
    stop_watch();
    dim_motor_type_buttons(false);
    dim_table_controls(false);
    dim_last_wait();
    ui::set_text(ctl::run_state, "STOP");
    show_row_in_progress(0);
}
} // namespace

void stop_index_2()
{
    show_table_stopped();
    reinitialise_if_needed();
    ui::set_focus(ctl::run_index);
}

void show_index_stopped()
{
    show_table_stopped();
    ui::set_focus(ctl::run_index);
}

void bell_received() { bell_received_2(); }

void bell_received_2()
{
    if (!run_active)
        return;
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
