// Operating modes, run and stop in speed control mode, and the full parameter batch.
#include "link/link.h"
#include "platform/clock.h"
#include "platform/serial.h"
#include "platform/ui.h"
#include "shared/shared.h"
#include "stepper/stepper.h"
#include "ui/roles.h"

std::int32_t mode;

namespace {
constexpr const char *speed_label = "RUNNING SPEED\n[steps per second] ";
constexpr const char *indexing_label = "MAX\nRUNNING SPEED\n[steps per second] ";

// From "RUN" in speed control mode to the panel's return to "STOP".
bool speed_running = false;

void show_speed_items(bool shown)
{
    ui::set_visible(ctl::run, shown);
    ui::set_visible(ctl::stop, shown);
    ui::set_visible(ctl::speed_side_button, shown);
    ui::set_visible(ctl::accel_graph, shown);
    ui::set_visible(ctl::decel_graph, shown);
    for (const auto &c : ctl::speed_mode_only)
        ui::set_visible(c, shown);
    ui::set_visible(ctl::direction_selection, shown);
}

void show_indexing_items(bool shown)
{
    ui::set_visible(ctl::run_index, shown);
    ui::set_visible(ctl::stop_index, shown);
    ui::set_visible(ctl::indexing_side_button, shown);
    for (const auto &c : ctl::indexing_mode_only)
        ui::set_visible(c, shown);
    for (const auto &c : ctl::step_inputs)
        ui::set_visible(c, shown);
    for (const auto &c : ctl::wait_inputs)
        ui::set_visible(c, shown);
    for (const auto &c : ctl::row_numbers)
        ui::set_visible(c, shown);
    ui::set_visible(ctl::index_timeline, shown);
    ui::set_visible(ctl::index_loop, shown);
}

// While a speed control run goes on only its stop controls stay live; with
// the board not linked nothing can start.
void dim_run_controls(bool running)
{
    running = running || stopped_move_pending();
    ui::set_dimmed(ctl::run, running || !board_linked());
    ui::set_dimmed(ctl::run_index, running || !board_linked());
    ui::set_dimmed(ctl::speed_side_button, running);
    ui::set_dimmed(ctl::indexing_side_button, running);
    ui::set_dimmed(ctl::stop, !running);
    ui::set_dimmed(ctl::stop_index, !running);
}
} // namespace

void reinitialise_if_needed()
{
    if (all_data_needed != 1)
        return;
    reset_and_revision();
    if (motor == 0)
        send_all_data();
}

void indexing_m()
{
    show_speed_items(false);
    show_indexing_items(true);
    ui::set_text(ctl::running_speed_label, indexing_label);
    ui::set_text(ctl::mode_title, "Indexing Mode");
    mode = 1;
    tx_cmd("pos");
    ui::set_focus(ctl::run_index);
}

void speed_m()
{
    show_indexing_items(false);
    show_speed_items(true);
    ui::set_text(ctl::mode_title, "Speed Control Mode");
    ui::set_text(ctl::running_speed_label, speed_label);
    refresh_graph();
    mode = 0;
    tx_cmd("vel");
    ui::set_focus(ctl::run);
}

int indexing(Event event)
{
    if (event == Event::commit)
        indexing_m();
    return 0;
}

int speed_mode(Event event)
{
    if (event == Event::commit)
        speed_m();
    return 0;
}

int run(Event event)
{
    if (event != Event::commit)
        return 0;
    dim_menu_bars(true);
    dim_motor_type_buttons(true);
    dim_run_controls(true);
    ui::set_text(ctl::run_state, "RUN");
    speed_running = true;
    reinitialise_if_needed();
    // "go" goes out whatever the re-initialisation achieved.
    tx_cmd("go");
    ui::set_int(ctl::move_done_led, 0);
    ui::set_focus(ctl::stop);
    return 0;
}

namespace {
void show_speed_stopped()
{
    speed_running = false;
    dim_menu_bars(false);
    dim_run_controls(false);
    ui::set_text(ctl::run_state, "STOP");
}
} // namespace

void stop2()
{
    show_speed_stopped();
    reinitialise_if_needed();
    ui::set_focus(ctl::run);
}

int stop(Event event)
{
    if (event != Event::commit)
        return 0;
    // The panel is back in its stopped state before the board hears "stop".
    stop2();
    tx_cmd("stop");
    return 0;
}

void stop_current_mode()
{
    if (mode != 0)
        stop_index_2();
    else
        stop2();
}

void show_stopped()
{
    // A table's move left under way counts here whatever the mode shows.
    if (mode != 0 || stopped_move_pending()) {
        show_index_stopped();
        if (mode != 0)
            return;
    }
    show_speed_stopped();
    ui::set_focus(ctl::run);
}

int home(Event event)
{
    if (event != Event::commit)
        return 0;
    reinitialise_if_needed();
    tx_cmd("home");
    return 0;
}

int disable(Event event)
{
    if (event != Event::commit)
        return 0;
    reinitialise_if_needed();
    tx_cmd("off");
    stop_current_mode();
    // "off" ended the move the table's stop routine would wait for.
    moves_ended_on_board();
    return 0;
}

int exit_running(Event event)
{
    if (event != Event::commit)
        return 0;
    // A port that is not open (after Disconnect) takes no line: the panel
    // closes stopped, and no failure is raised for lines nobody could send.
    const bool reachable = serial::is_open(com_port);
    if (reachable)
        stop_current_mode();
    else
        show_stopped();
    ui::hide_panel(Panel::stepper);
    if (!ui::panel_visible(Panel::dc))
        dim_motor_type_buttons(false);
    if (reachable)
        tx_cmd("off");
    return 0;
}

bool speed_run_going() { return speed_running; }

void choose_mode_for_connection(std::int32_t m) { mode = m == 1 ? 1 : 0; }

void show_run_buttons()
{
    const bool table = table_run_going() || stopped_move_pending();
    const bool running = speed_running || table;
    const bool linked = board_linked();
    ui::set_dimmed(ctl::run, running || !linked);
    ui::set_dimmed(ctl::run_index, running || !linked);
    // Home moves the motor as well, and Disable's "off" would reach nobody:
    // both wait for a linked board. A Stop is live only for its own run.
    ui::set_dimmed(ctl::home, !linked);
    ui::set_dimmed(ctl::disable, !linked);
    ui::set_dimmed(ctl::stop, !speed_running);
    ui::set_dimmed(ctl::stop_index, !table);
}

void send_all_data()
{
    tx_cmd_arg("accel ", accel_rate);
    // A board that does not answer the first line will not take the rest:
    // keep all_data_needed so the next motion command tries again.
    if (com_error != 0) {
        com_error = 0;
        return;
    }
    tx_cmd_arg("speed ", speed);
    tx_cmd_arg("decel ", decel_rate);
    tx_cmd(direction == 1 ? "for" : "rev");
    tx_cmd(mode == 0 ? "vel" : "pos");
    tx_cmd_arg("atork ", accel_torque);
    tx_cmd_arg("rtork ", running_torque);
    tx_cmd_arg("dtork ", decel_torque);
    tx_cmd_arg("htork ", holding_torque);
    if (stepping_mode == 0)
        tx_cmd("full");
    else if (stepping_mode == 2)
        tx_cmd("half");
    clk::pause(1.0);
    all_data_needed = 0;
}
