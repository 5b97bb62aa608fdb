// What charts and timelines show besides their series: axes, a note under a
// chart, a timeline's spans on lanes and its marker. The program computes all
// of it; the backend only draws it.
#pragma once

#include "platform/controls.h"

#include <cstdint>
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

// The axes of a chart of one or two series; the user's view option picks
// which. With a shared scale every series is drawn on `shared`; otherwise the
// first is on `left` and the second on `right`. The time axis is labelled at
// its ticks; with none the chart picks round values itself.
struct ChartAxes {
    Axis shared;
    Axis left;
    Axis right;
    Axis time;
    bool operator==(const ChartAxes &) const = default;
};

// What a chart calls its parts, in the program's words.
struct ChartWords {
    // In plot order: the key, the read-out under the pointer, the saved columns.
    std::vector<std::string> curves;
    std::string time;      // the time axis' title and the saved time column's
    std::string time_unit; // after a time in the read-out
    // The menu's option that puts the second curve on an axis of its own, one
    // choice for every chart that offers it; empty: not offered, one axis.
    std::string own_axis_option;
    bool operator==(const ChartWords &) const = default;
};

// A kind of span: its name in the key and the read-out, and its colour.
struct SpanKind {
    std::string name;
    std::uint32_t rgb = 0;
    bool operator==(const SpanKind &) const = default;
};

// One stretch of a lane on the time axis, in seconds from the axis' start.
struct Span {
    int lane = 0; // 1 to lanes
    int kind = 0; // index into Timeline::kinds
    double start = 0.0;
    double length = 0.0;
    bool operator==(const Span &) const = default;
};

// Spans on numbered lanes along one time axis, with a key and a caption.
struct Timeline {
    std::vector<SpanKind> kinds; // the key, in order
    std::vector<Span> spans;     // in time order
    int lanes = 0;               // lanes drawn, numbered from 1
    std::string lane_name;       // what a lane's read-out calls it ("Row")
    Axis time;
    std::string caption;
    bool operator==(const Timeline &) const = default;
};

namespace ui {
void set_chart_words(const Ctrl &graph, const ChartWords &words);
// A curve whose points have times of their own (in the time axis' unit),
// plotted after ui::clear_graph as ui::plot_y's are.
void plot_xy(const Ctrl &graph, const double *times, const double *values, int count,
             std::uint32_t rgb);
void set_chart_axes(const Ctrl &graph, const ChartAxes &axes);
// One line under the chart.
void set_graph_note(const Ctrl &graph, std::string_view text);
void set_timeline(const Ctrl &timeline, const Timeline &t);
// The lane marked, 1 to lanes; 0 for none.
void set_timeline_marker(const Ctrl &timeline, int lane);
} // namespace ui
