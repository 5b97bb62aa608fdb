// Stepper motion parameters: reading the panel, the derived ramp values and the step mode,
// direction and move table callbacks.
#include "link/link.h"
#include "stepper/stepper.h"

#include <cmath>
#include <limits>

std::int32_t stepping_mode;
std::int32_t direction;
std::int32_t accel_rate;
std::int32_t speed;
std::int32_t decel_rate;
double accel_time;
double decel_time;
std::int32_t acc_steps;
std::int32_t dec_steps;

namespace {

constexpr int max_running_speed = 10000;

// Truncates toward zero. A rate of 0 gives an infinite time and so an
// infinite step count, shown as 0 steps; converting it (or a value beyond
// 32 bits) directly would be undefined, so those saturate instead.
std::int32_t truncated(double value)
{
    if (!std::isfinite(value))
        return 0;
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    if (value <= lowest)
        return std::numeric_limits<std::int32_t>::min();
    if (value >= highest)
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

// Half stepping and full stepping share one ceiling; the global speed
// follows at the next panel read.
void apply_speed_limit()
{
    if (ui::get_int(ctl::running_speed) > max_running_speed)
        ui::set_int(ctl::running_speed, max_running_speed);
    ui::set_maximum(ctl::running_speed, max_running_speed);
}

void compute_derived_values()
{
    // Only the global changes: the input may go on showing 0.
    if (speed == 0)
        speed = 1;

    // Every intermediate stays a plain double (the build forbids contraction):
    // speed 6 at rate 9 must give a product of exactly 4.0 and so 2 steps.
    accel_time = static_cast<double>(speed) / static_cast<double>(accel_rate);
    decel_time = static_cast<double>(speed) / static_cast<double>(decel_rate);
    ui::set_double(ctl::accel_time_display, accel_time);
    ui::set_double(ctl::decel_time_display, decel_time);

    const double accel_product = static_cast<double>(speed) * accel_time;
    acc_steps = truncated(accel_product / 2.0);
    const double decel_product = static_cast<double>(speed) * decel_time;
    dec_steps = truncated(decel_product / 2.0);
    ui::set_int(ctl::accel_steps_display, acc_steps);
    ui::set_int(ctl::decel_steps_display, dec_steps);
}

} // namespace

void get_all_controls()
{
    direction = ui::get_int(ctl::direction_selection);
    accel_rate = ui::get_int(ctl::acceleration_rate);
    speed = ui::get_int(ctl::running_speed);
    decel_rate = ui::get_int(ctl::deceleration_rate);
    // rows are numbered from 1, as the board's move table is
    for (std::size_t row = 1; row <= ctl::step_inputs.size(); ++row)
        steps[row] = ui::get_int(ctl::step_inputs[row - 1]);
    for (std::size_t row = 1; row <= ctl::wait_inputs.size(); ++row)
        wait[row] = ui::get_int(ctl::wait_inputs[row - 1]);
    index_looped = ui::get_int(ctl::index_loop);
    compute_derived_values();
    refresh_timeline();
}

void setStepMode()
{
    if (stepping_mode == 0) {
        ui::set_int(ctl::full_step_sel, 1);
        ui::set_int(ctl::half_step_sel, 0);
        return;
    }
    ui::set_int(ctl::half_step_sel, 1);
    ui::set_int(ctl::full_step_sel, 0);
    stepping_mode = 2;
}

void get_cross_lock_selectors()
{
    if (stepping_mode == 0 || stepping_mode == 2)
        apply_speed_limit();
    get_all_controls();
}

int half_step_sel(Event event)
{
    if (event != Event::commit)
        return 0;
    ui::set_int(ctl::half_step_sel, 1);
    ui::set_int(ctl::full_step_sel, 0);
    stepping_mode = 2;
    apply_speed_limit();
    tx_cmd("half");
    return 0;
}

int full_step_sel(Event event)
{
    if (event != Event::commit)
        return 0;
    ui::set_int(ctl::full_step_sel, 1);
    ui::set_int(ctl::half_step_sel, 0);
    stepping_mode = 0;
    apply_speed_limit();
    tx_cmd("full");
    return 0;
}

int direction_selection(Event event)
{
    if (event != Event::commit)
        return 0;
    get_all_controls();
    tx_cmd(direction == 1 ? "for" : "rev");
    return 0;
}

// The move table goes to the board only when a table run starts.
int steps_and_wait(Event event)
{
    if (event != Event::commit)
        return 0;
    get_all_controls();
    return 0;
}
