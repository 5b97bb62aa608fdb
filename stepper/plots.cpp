// Speed and current profile plots: the first and the last second of a move, 100 points each.
#include "platform/charts.h"
#include "stepper/scales.h"
#include "stepper/stepper.h"

#include <cmath>
#include <cstdint>
#include <span>

double accel_graph[100];
double torque_accel_graph[100];
double decel_graph[100];
double torque_decel_graph[100];

namespace {

constexpr int points = 100;
constexpr std::uint32_t speed_colour = 0x0000FF;
constexpr std::uint32_t current_colour = 0xFF0000;

// A rate of 0 makes a time infinite. Such a ramp is drawn as one of this
// many points: far longer than the graph, so it stays near standstill over
// all 100 points, and small enough that every count is a plain integer.
constexpr double longest_ramp = 1e6;

// Points of a ramp of `time` seconds (one point a hundredth of a second),
// rounded to nearest with halves away from zero. NaN and negative times
// (rates below 0) give no ramp; a non-finite double is never converted.
std::int64_t ramp_points(double time)
{
    const double exact = 100.0 * time / 1.0;
    if (std::isnan(exact) || exact <= 0.0)
        return 0;
    if (exact >= longest_ramp)
        return static_cast<std::int64_t>(longest_ramp);
    return std::llround(exact);
}

double height(std::int32_t level) { return scales::level_height(level); }

// (i + 1) × speed and (100 - i) × speed are taken in 64 bits: the running
// speed input stops at 10000, but a settings file can load any 32-bit speed.
void fill_accel(std::int64_t ramp)
{
    const std::int64_t s = speed;
    int i = 0;
    for (; i < ramp && i < points; ++i) {
        accel_graph[i] = static_cast<double>((i + 1) * s / ramp + 1);
        torque_accel_graph[i] = height(accel_torque);
    }
    for (; i < points; ++i) {
        accel_graph[i] = static_cast<double>(speed);
        torque_accel_graph[i] = height(running_torque);
    }
}

// The ramp is aligned to the end of the graph; when it is longer than the
// graph only its last 100 points show, each still divided by the full length.
void fill_decel(std::int64_t ramp)
{
    const std::int64_t s = speed;
    const std::int64_t shown = ramp > points ? points : ramp;
    int i = 0;
    for (; i < points - shown; ++i) {
        decel_graph[i] = static_cast<double>(speed);
        torque_decel_graph[i] = height(running_torque);
    }
    for (; i < points; ++i) {
        decel_graph[i] = static_cast<double>((points - i) * s / ramp + 1);
        torque_decel_graph[i] = height(decel_torque);
    }
}

// What the charts call their curves and axis; the current is the curve the
// view option may put on an axis of its own, where its levels read as names.
const ChartWords &profile_words()
{
    static const ChartWords words{
        {"Speed [steps/s]", "Current level"}, "Time [s]", "s", "Current on its own axis"};
    return words;
}

void draw(const Ctrl &graph, const double *speeds, const double *currents)
{
    ui::set_chart_words(graph, profile_words());
    ui::clear_graph(graph);
    ui::plot_y(graph, speeds, points, speed_colour);
    ui::plot_y(graph, currents, points, current_colour);
}

// Both charts share one range so they compare side by side; the notes give
// the ramps' exact time and steps, which the hundredth-second points only hint at.
void show_scales_and_notes()
{
    const std::span<const double> speeds[] = {accel_graph, decel_graph};
    const std::span<const double> currents[] = {torque_accel_graph, torque_decel_graph};
    const ChartAxes s = scales::profile_scales(speeds, currents);
    ui::set_chart_axes(ctl::accel_graph, s);
    ui::set_chart_axes(ctl::decel_graph, s);
    ui::set_graph_note(ctl::accel_graph, scales::ramp_text("acceleration", accel_time, acc_steps));
    ui::set_graph_note(ctl::decel_graph, scales::ramp_text("deceleration", decel_time, dec_steps));
}

} // namespace

void refresh_graph()
{
    get_all_controls();

    fill_accel(ramp_points(accel_time));
    draw(ctl::accel_graph, accel_graph, torque_accel_graph);

    fill_decel(ramp_points(decel_time));
    draw(ctl::decel_graph, decel_graph, torque_decel_graph);

    show_scales_and_notes();
}
