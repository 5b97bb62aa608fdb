// Binds the stepper panel's parameter inputs and current level buttons to their callbacks.
#include "stepper/stepper.h"

#include <array>

namespace {

// [phase][level] in the order of ctl::torque_buttons.
constexpr std::array<std::array<ControlCallback, 4>, 4> level_callbacks{{
    {{acc_cur_zero_sel, acc_cur_low_sel, acc_cur_med_sel, acc_cur_hi_sel}},
    {{run_cur_zero_sel, run_cur_low_sel, run_cur_med_sel, run_cur_hi_sel}},
    {{dec_cur_zero_sel, dec_cur_low_sel, dec_cur_med_sel, dec_cur_hi_sel}},
    {{hol_cur_zero_sel, hol_cur_low_sel, hol_cur_med_sel, hol_cur_hi_sel}},
}};

} // namespace

// bind_all_callbacks() calls this after the panels are loaded and before load_at_start(), so the
// controls exist by the time they are bound.
void stepper_bind()
{
    ui::bind(ctl::half_step_sel, half_step_sel);
    ui::bind(ctl::full_step_sel, full_step_sel);
    ui::bind(ctl::direction_selection, direction_selection);
    ui::bind(ctl::acceleration_rate, acceleration_rate);
    ui::bind(ctl::running_speed, running_speed);
    ui::bind(ctl::deceleration_rate, deceleration_rate);
    // One callback serves every row, because steps_and_wait re-reads the whole table and need not
    // know which input changed.
    for (const Ctrl &input : ctl::step_inputs)
        ui::bind(input, steps_and_wait);
    for (const Ctrl &input : ctl::wait_inputs)
        ui::bind(input, steps_and_wait);
    // Both tables must keep the same phase and level order: [2][1] gets dec_cur_low_sel, which
    // sets decel_torque to 1 and sends "dtork ".
    for (std::size_t phase = 0; phase < level_callbacks.size(); ++phase)
        for (std::size_t level = 0; level < level_callbacks[phase].size(); ++level)
            ui::bind(ctl::torque_buttons[phase][level], level_callbacks[phase][level]);
}
