// Stepper motor control: parameters, current levels, plots, modes, sequencer.
#pragma once

#include "platform/ui.h"
#include "ui/roles.h"

#include <cstdint>

// motion parameters
extern std::int32_t stepping_mode; // 0 full step, 2 half step
extern std::int32_t direction;     // 1 forward, else reverse
extern std::int32_t accel_rate;
extern std::int32_t speed;
extern std::int32_t decel_rate;
extern double accel_time;
extern double decel_time;
extern std::int32_t acc_steps;
extern std::int32_t dec_steps;

void get_all_controls();
void setStepMode();
void get_cross_lock_selectors();
int half_step_sel(Event event);
int full_step_sel(Event event);
int direction_selection(Event event);
int acceleration_rate(Event event);
int running_speed(Event event);
int deceleration_rate(Event event);
int steps_and_wait(Event event);

// phase current levels
extern std::int32_t accel_torque;
extern std::int32_t running_torque;
extern std::int32_t decel_torque;
extern std::int32_t holding_torque;
void setTorq(char phase);
void send_tork(int phase_index, std::int32_t level);
int acc_cur_zero_sel(Event event);
int acc_cur_low_sel(Event event);
int acc_cur_med_sel(Event event);
int acc_cur_hi_sel(Event event);
int run_cur_zero_sel(Event event);
int run_cur_low_sel(Event event);
int run_cur_med_sel(Event event);
int run_cur_hi_sel(Event event);
int dec_cur_zero_sel(Event event);
int dec_cur_low_sel(Event event);
int dec_cur_med_sel(Event event);
int dec_cur_hi_sel(Event event);
int hol_cur_zero_sel(Event event);
int hol_cur_low_sel(Event event);
int hol_cur_med_sel(Event event);
int hol_cur_hi_sel(Event event);

// profile plots
extern double accel_graph[100];
extern double torque_accel_graph[100];
extern double decel_graph[100];
extern double torque_decel_graph[100];
void refresh_graph();

// operating modes and run control
extern std::int32_t mode; // 0 speed control, 1 indexing
// The operating mode the next connection's set-up shows and sends, chosen
// with no line to the board and no panel change (the command line's run
// commands pick theirs after the settings load).
void choose_mode_for_connection(std::int32_t m);
void reinitialise_if_needed();
void indexing_m();
void speed_m();
int indexing(Event event);
int speed_mode(Event event);
int run(Event event);
int stop(Event event);
void stop2();
int home(Event event);
int disable(Event event);
int exit_running(Event event);
void send_all_data();
void stop_current_mode();
// The panel of the current mode as its stop routine leaves it, with nothing
// sent: for a board that can no longer be reached.
void show_stopped();
// Whether a speed control run or a table run goes on.
bool speed_run_going();
bool table_run_going();
// Run, Run index, the Stops, Home and Disable dimmed or not as the run, a
// stopped move and the link decide (after the link came or went).
void show_run_buttons();

// indexed move sequencer
extern std::int32_t steps[100];
extern std::int32_t wait[100];
extern std::int32_t index_looped;
extern std::int32_t step_number;
extern std::int32_t first_step;
extern std::int32_t old_wait;
int run_index(Event event);
int stop_index(Event event);
void stop_index_2();
// The table's panel stopped with nothing sent, a stopped move forgotten (the
// board can no longer be reached).
void show_index_stopped();
void bell_received();
void bell_received_2();
int index_loop(Event event);
void index_loop_2();
// the timeline beside the table (from the table and the derived values), and
// the row whose move the board is making (0: none)
void refresh_timeline();
void show_row_in_progress(int row);
// After Stop index in the middle of a move the board goes on with that move:
// true until its bell comes or the board ends it ("STOPPING" meanwhile).
bool stopped_move_pending();
// The board ended every move (a reset, "off", "home"): no bell is to come, so
// the wait ends at once.
void moves_ended_on_board();
// The sequencer's callbacks, with no run and no stopped move.
void sequencer_bind();

// callbacks of the parameters and current levels, and of the run controls
void stepper_bind();
void run_control_bind();
