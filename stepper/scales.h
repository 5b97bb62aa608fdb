// Round axis scales for the profile charts and the move timeline: pure code,
// values in, ticks out.
#pragma once

#include "platform/charts.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace scales {
// An axis from at most `low` (never above 0) to at least `high`, with three
// to six round intervals (1, 2, 2.5 or 5 times a power of ten). A value just
// past a round top (10001 over 10000) keeps that top as its last tick and
// stretches the range a hair instead of adding an interval. Non-finite
// values are ignored; a span under `least` is widened to it.
Axis round_axis(double low, double high, std::string_view title, double least = 10.0,
                std::string_view unit = {});

// The scales of both profile charts from all of their curves: `speeds` and
// `currents` hold the curves of every chart, so both charts get one range.
ChartAxes profile_scales(std::span<const std::span<const double>> speeds,
                         std::span<const std::span<const double>> currents);

// Height of a current level on the speed scale: 0, 3300, 6600 or 10000.
double level_height(std::int32_t level);

// "acceleration 0.72 s, 648 steps"; a time that never ends (a rate of 0 or
// below) says so instead of a number.
std::string ramp_text(std::string_view phase, double time, std::int32_t steps);

// Seconds in three significant places at most: 0.72, 1.67, 12.5, 250.
std::string seconds_text(double seconds);
} // namespace scales
