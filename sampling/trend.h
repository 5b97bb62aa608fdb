// The sample bytes the board sends after each acknowledged "adc 1", kept as a
// series over the run and shown as a trend of value over time. It only looks
// at what came: nothing here sends, waits or reads from the line.
#pragma once

#include "platform/charts.h"
#include "platform/ui.h"
#include "sampling/sampling.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace trend {
// One sample a tick for the run's whole tick budget (24 h at 5 s); samples of
// typed "adc" lines count too, and beyond this the oldest go.
inline constexpr std::size_t capacity = TICK_BUDGET;

struct Sample {
    double seconds = 0; // since the series' start
    std::uint8_t value = 0;
};

// The series' start (the program's start), on the clock samples arrive by.
void start(double origin);
// A sample that arrived at clock time `arrived`.
void add(std::uint8_t value, double arrived);
const std::deque<Sample> &samples();
// Changes with every sample (the window redraws only then).
std::uint64_t revision();

// The unit the time axis counts in: seconds for the first two minutes,
// minutes up to three hours, hours after that.
struct TimeUnit {
    double seconds; // one unit, in seconds
    const char *name;
};
TimeUnit unit_for(double newest_seconds);
// What the chart calls its curve and axes, and its scales, for the series so far.
ChartWords words(const TimeUnit &unit);
ChartAxes axes(const std::deque<Sample> &series, const TimeUnit &unit);
// The line under the chart: how many samples, and the newest with its time.
std::string status(const std::deque<Sample> &series);
// "0:12:35": a time since the start, to the second.
std::string clock_text(double seconds);
} // namespace trend

// The trend window: opened from the Connection menu of every bar, also during
// a run; it follows the newest sample while shown.
void sample_trend(Panel panel);
int trend_timer(Event event);
int close_trend(Event event);
void trend_bind();
