// The move table's timeline: how long each row's wait and move take on the
// board, from the derived ramp values. Pure code.
#pragma once

#include "platform/charts.h"

#include <cstdint>
#include <span>

namespace timeline {
// The board counts a row's wait in milliseconds and waits before the move.
inline constexpr double seconds_per_wait_unit = 0.001;

struct MoveTimes {
    double ramp_up = 0.0;
    double run = 0.0;
    double ramp_down = 0.0;
    double total() const { return ramp_up + run + ramp_down; }
};

// A move of `steps` (either sign) at `speed` steps/s with ramps that take
// `accel_time` and `decel_time` to reach and leave that speed. A move too
// short for both ramps never reaches the speed: it turns from one ramp into
// the other at the speed where their steps add up to the move.
MoveTimes move_times(double steps, double speed, double accel_time, double decel_time);

// The parts of a row on the timeline, in the order of its key.
enum class Part : int { wait, ramp_up, run, ramp_down };

struct Table {
    std::span<const std::int32_t> steps; // rows 1 to 12 at 0 to 11
    std::span<const std::int32_t> waits;
    bool looped = false;
    double speed = 1.0;
    double accel_time = 0.0;
    double decel_time = 0.0;
};

// The spans of one pass through the table (a lane per row, a span kind per
// Part), empty rows skipped as the sequencer skips them, with a time axis and
// the caption giving the total.
Timeline table_timeline(const Table &table);
} // namespace timeline
