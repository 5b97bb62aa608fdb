// Stepper motion model: how long a move takes, and the stepper command words.
#pragma once

#include "board.h"

#include <cstdint>
#include <string_view>

// Seconds a move of `steps` takes from standstill to standstill with the
// rates and speed in `s`: a trapezoid profile when the ramps fit into the
// move, a triangle when they do not. A rate of 0 or less counts as an
// instant ramp; a speed of 0 counts as 1 step/s.
double move_seconds(const StepperState &s, int64_t steps);

// Applies a stepper word that changes settings only (rates, speed, direction,
// step mode, current levels, mode, wait). False when `word` is not one.
bool apply_stepper_setting(StepperState &s, std::string_view word, bool has_arg, int64_t arg);
