// The move table's timeline from the derived ramp values.
#include "stepper/timeline.h"

#include "stepper/scales.h"

#include <algorithm>
#include <cmath>

namespace timeline {

MoveTimes move_times(double steps, double speed, double accel_time, double decel_time)
{
    const double n = std::fabs(steps);
    const double v = std::fabs(speed);
    if (n == 0.0 || v == 0.0)
        return {};
    // Seconds per unit of speed on each ramp (1 / rate).
    const double per_up = accel_time / v;
    const double per_down = decel_time / v;
    const double per_both = per_up + per_down;
    if (per_both == 0.0)
        return {0.0, n / v, 0.0};
    const double ramp_steps = v * v * per_both / 2.0;
    if (ramp_steps <= n)
        return {accel_time, (n - ramp_steps) / v, decel_time};
    // The peak p where both ramps together cover the move: p^2 (per_both) / 2 = n.
    const double peak = std::sqrt(2.0 * n / per_both);
    return {peak * per_up, 0.0, peak * per_down};
}

Timeline table_timeline(const Table &table)
{
    Timeline t;
    // Blues for the move (light ramps round the run), orange for the stop,
    // grey for the wait: readable on light and dark windows alike.
    t.kinds = {{"wait", 0x9a9a9a},
               {"acceleration", 0x6fa8e8},
               {"run", 0x1f5fbf},
               {"deceleration", 0xe08a2e}};
    t.lane_name = "Row";
    t.lanes = static_cast<int>(std::min(table.steps.size(), table.waits.size()));
    const bool endless = !std::isfinite(table.accel_time) || !std::isfinite(table.decel_time) ||
                         table.accel_time < 0.0 || table.decel_time < 0.0;
    double at = 0.0;
    bool any = false;
    auto add = [&](int row, Part part, double length) {
        if (length <= 0.0)
            return;
        t.spans.push_back({row, static_cast<int>(part), at, length});
        at += length;
    };
    for (int i = 0; i < t.lanes; ++i) {
        const std::int32_t steps = table.steps[static_cast<std::size_t>(i)];
        const std::int32_t wait = table.waits[static_cast<std::size_t>(i)];
        if (steps == 0 && wait == 0)
            continue;
        any = true;
        const int row = i + 1;
        // The board takes a negative wait as none.
        add(row, Part::wait,
            static_cast<double>(std::max<std::int32_t>(wait, 0)) * seconds_per_wait_unit);
        if (endless && steps != 0)
            break;
        const MoveTimes m = move_times(steps, table.speed, table.accel_time, table.decel_time);
        add(row, Part::ramp_up, m.ramp_up);
        add(row, Part::run, m.run);
        add(row, Part::ramp_down, m.ramp_down);
    }

    t.time = scales::round_axis(0.0, at, "", 0.1, "s");
    if (!any) {
        t.caption = "Empty table: every row has 0 steps and wait 0";
        return t;
    }
    if (endless) {
        t.caption = "A ramp at a rate of 0 or below never ends: the table never finishes";
        return t;
    }
    t.caption = "One pass " + scales::seconds_text(at) + " s";
    if (table.looped)
        t.caption += ", looped";
    return t;
}

} // namespace timeline
