// What the profile charts and the move timeline show besides their curves:
// axis scales, a note under each chart, the timeline's spans and its marker.
// The program computes all of it; the backend only draws it.
#pragma once

#include "platform/controls.h"

#include <string>
#include <string_view>
#include <vector>

struct AxisTick {
    double value = 0.0;
    std::string label;
    bool operator==(const AxisTick &) const = default;
};

// A linear axis from `low` to `high`, labelled at `ticks` (inside the range).
struct Axis {
    double low = 0.0;
    double high = 1.0;
    std::vector<AxisTick> ticks;
    std::string title;
    bool operator==(const Axis &) const = default;
};

// Both scales of a profile chart; the user's view option picks one. With a
// shared scale every curve is drawn on `shared`; otherwise the first curve
// (speed) is on `speed` at the left and the second (current) on `current`
// at the right.
struct ProfileScales {
    Axis shared;
    Axis speed;
    Axis current;
    bool operator==(const ProfileScales &) const = default;
};

// One stretch of a table row on the time axis, in seconds from the start of a pass.
struct TimelineSpan {
    enum class Part { wait, ramp_up, run, ramp_down };
    int row = 0; // 1 to 12
    Part part = Part::wait;
    double start = 0.0;
    double length = 0.0;
    bool operator==(const TimelineSpan &) const = default;
};

struct Timeline {
    std::vector<TimelineSpan> spans; // in time order
    int rows = 12;                   // rows drawn, numbered from 1
    Axis time;                       // seconds, covering one pass
    std::string caption;             // e.g. "One pass 3.42 s, looped"
    bool operator==(const Timeline &) const = default;
};

namespace ui {
void set_profile_scales(const Ctrl &graph, const ProfileScales &scales);
// One line under the chart (the ramp's time and steps).
void set_graph_note(const Ctrl &graph, std::string_view text);
void set_timeline(const Ctrl &timeline, const Timeline &t);
// The row in progress, 1 to 12; 0 when no table runs.
void set_timeline_row(const Ctrl &timeline, int row);
} // namespace ui
