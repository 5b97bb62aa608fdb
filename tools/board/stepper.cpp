// Stepper motion model and the settings words.
#include "stepper.h"

#include <cmath>

double move_seconds(const StepperState &s, int64_t steps)
{
    double n = std::fabs(static_cast<double>(steps));
    if (n == 0)
        return 0;
    double v = std::fabs(static_cast<double>(s.speed));
    if (v == 0)
        v = 1;
    double a = static_cast<double>(s.accel);
    double d = static_cast<double>(s.decel);
    // Time per unit of speed spent on each ramp, 0 for an instant ramp.
    double ia = a > 0 ? 1 / a : 0;
    double id = d > 0 ? 1 / d : 0;
    double ramp_steps = v * v * (ia + id) / 2;
    if (ramp_steps <= n)
        return v * (ia + id) + (n - ramp_steps) / v;
    // Triangle: the peak speed p covers the move with both ramps alone,
    // p^2 (ia + id) / 2 = n.
    double p = std::sqrt(2 * n / (ia + id));
    return p * (ia + id);
}

bool apply_stepper_setting(StepperState &s, std::string_view word, bool has_arg, int64_t arg)
{
    struct Number {
        std::string_view word;
        int64_t StepperState::*field;
    };
    static const Number numbers[] = {
        {"accel", &StepperState::accel}, {"decel", &StepperState::decel},
        {"speed", &StepperState::speed}, {"atork", &StepperState::atork},
        {"rtork", &StepperState::rtork}, {"dtork", &StepperState::dtork},
        {"htork", &StepperState::htork}, {"w", &StepperState::wait_ms},
    };
    for (const Number &n : numbers) {
        if (word != n.word)
            continue;
        // A word without a readable number is taken but changes nothing.
        if (has_arg)
            s.*n.field = arg;
        return true;
    }
    if (word == "for")
        s.direction = 1;
    else if (word == "rev")
        s.direction = 0;
    else if (word == "half")
        s.half_step = true;
    else if (word == "full")
        s.half_step = false;
    else if (word == "vel")
        s.position_mode = false;
    else if (word == "pos")
        s.position_mode = true;
    else
        return false;
    return true;
}
