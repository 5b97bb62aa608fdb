// The stepper's start values and callbacks for the test fixture.
#include "tests/support/fixture_globals.h"

#include "stepper/stepper.h"

namespace {
// These globals outlive a single test, so without this a value written by one test would still
// stand when the next one starts.
void reset()
{
    stepping_mode = direction = accel_rate = speed = decel_rate = 0;
    accel_time = decel_time = 0.0;
    acc_steps = dec_steps = 0;
    accel_torque = running_torque = decel_torque = holding_torque = 0;
    fixture::zero(accel_graph);
    fixture::zero(torque_accel_graph);
    fixture::zero(decel_graph);
    fixture::zero(torque_decel_graph);
    mode = 0;
    fixture::zero(steps);
    fixture::zero(wait);
    index_looped = step_number = first_step = old_wait = 0;
}

void bind()
{
    stepper_bind();
    run_control_bind();
}

// The initialiser makes the call during static initialisation. The bool only gives it a place at
// namespace scope, so nothing reads it.
[[maybe_unused]] const bool registered = fixture::register_part({GYROVAN_TEST_LAYER, reset, bind});
} // namespace
