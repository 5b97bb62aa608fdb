// Round axis scales for the profile charts and the move timeline.
#include "stepper/scales.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int most_intervals = 6;

// A value this little past a tick (relative) still ends the axis at that tick:
// the ramp's last point is one step per second above the running speed.
constexpr double overshoot = 0.005;

// Intervals of `step` from 0 needed to reach `value` (0 or more).
double intervals_to(double value, double step)
{
    if (value <= 0.0)
        return 0.0;
    double n = std::ceil(value / step);
    if (n > 1.0 && (n - 1.0) * step * (1.0 + overshoot) >= value)
        n -= 1.0;
    return n;
}

std::string tick_label(double value, int decimals, std::string_view unit)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string label = text;
    if (!unit.empty()) {
        label += ' ';
        label += unit;
    }
    return label;
}

double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

struct Extent {
    double low = 0.0;
    double high = 0.0;
    void take(std::span<const std::span<const double>> curves)
    {
        for (std::span<const double> curve : curves)
            for (double v : curve) {
                if (!std::isfinite(v))
                    continue;
                low = std::min(low, v);
                high = std::max(high, v);
            }
    }
};

} // namespace

namespace scales {

Axis round_axis(double low, double high, std::string_view title, double least,
                std::string_view unit)
{
    low = std::min(finite_or_zero(low), 0.0);
    high = std::max(finite_or_zero(high), 0.0);
    if (!(least > 0.0) || !std::isfinite(least))
        least = 1.0;
    if (high - low < least)
        high = low + least;

    const double span = high - low;
    double magnitude = std::pow(10.0, std::floor(std::log10(span / most_intervals)));
    double step = magnitude;
    double below = 0.0;
    double above = 0.0;
    // Ten decades at most; the widest step of a decade always fits the next.
    for (int decade = 0; decade < 10; ++decade, magnitude *= 10.0) {
        bool fits = false;
        for (double multiple : {1.0, 2.0, 2.5, 5.0}) {
            // Quarter steps only where their ticks stay whole numbers.
            if (multiple == 2.5 && magnitude < 10.0 && magnitude >= 1.0)
                continue;
            step = multiple * magnitude;
            below = intervals_to(-low, step);
            above = intervals_to(high, step);
            if (below + above <= most_intervals) {
                fits = true;
                break;
            }
        }
        if (fits)
            break;
    }

    // Decimals that show the step exactly (0.25 needs two).
    int decimals = 0;
    while (decimals < 6 && std::fabs(step * std::pow(10.0, decimals) -
                                     std::round(step * std::pow(10.0, decimals))) > 1e-9)
        ++decimals;

    Axis axis;
    axis.title = std::string(title);
    axis.low = std::min(-below * step, low);
    axis.high = std::max(above * step, high);
    for (double k = -below; k <= above; k += 1.0) {
        // + 0.0 turns the -0 of k = -0 into 0, so no tick reads "-0"
        const double value = k * step + 0.0;
        axis.ticks.push_back({value, tick_label(value, decimals, unit)});
    }
    return axis;
}

ChartAxes profile_scales(std::span<const std::span<const double>> speeds,
                         std::span<const std::span<const double>> currents)
{
    Extent speed;
    speed.take(speeds);
    Extent current;
    current.take(currents);

    ChartAxes s;
    s.shared = round_axis(std::min(speed.low, current.low), std::max(speed.high, current.high),
                          "Speed and current");
    s.left = round_axis(speed.low, speed.high, "Speed [steps/s]");

    // The current scale is the four levels; a stray height beyond them
    // (never from the level buttons) widens it rather than leaving the chart.
    s.right.title = "Current level";
    s.right.low = std::min(current.low, 0.0);
    s.right.high = std::max(current.high, level_height(3));
    constexpr const char *names[] = {"Zero", "Low", "Medium", "High"};
    for (int level = 0; level < 4; ++level)
        s.right.ticks.push_back({level_height(level), names[level]});
    return s;
}

double level_height(std::int32_t level)
{
    // 64-bit intermediates keep a level that slipped in from a settings file
    // from overflowing; for 0 to 3 the result is the same as in 32 bits.
    const std::int64_t l = level;
    return static_cast<double>(10000 * (l * 100 / 3) / 100);
}

std::string seconds_text(double seconds)
{
    char text[64];
    if (std::fabs(seconds) >= 1000.0)
        std::snprintf(text, sizeof text, "%.0f", seconds);
    else
        std::snprintf(text, sizeof text, "%.3g", seconds);
    return text;
}

std::string ramp_text(std::string_view phase, double time, std::int32_t steps)
{
    std::string text(phase);
    if (!std::isfinite(time) || time < 0.0)
        return text + ": no end at a rate of 0 or below";
    text += ' ' + seconds_text(time) + " s, " + std::to_string(steps);
    text += steps == 1 ? " step" : " steps";
    return text;
}

} // namespace scales
