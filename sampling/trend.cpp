// The sampled values' series and the window that shows it as a trend.
#include "sampling/trend.h"

#include "link/monitor.h"
#include "platform/clock.h"
#include "stepper/scales.h"
#include "ui/roles.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {
constexpr std::uint32_t trend_colour = 0x008000;
constexpr double highest_value = 255.0;

double origin = 0;
std::deque<trend::Sample> series;
std::uint64_t changes = 0;
// The revision the window shows; it redraws only when samples came since.
std::uint64_t drawn = 0;

void on_sample(std::uint8_t value, double arrived) { trend::add(value, arrived); }

void redraw()
{
    drawn = changes;
    const double newest = series.empty() ? 0.0 : series.back().seconds;
    const trend::TimeUnit unit = trend::unit_for(newest);
    std::vector<double> times;
    std::vector<double> values;
    times.reserve(series.size());
    values.reserve(series.size());
    for (const trend::Sample &s : series) {
        times.push_back(s.seconds / unit.seconds);
        values.push_back(s.value);
    }
    ui::set_chart_words(ctl::trend_graph, trend::words(unit));
    ui::set_chart_axes(ctl::trend_graph, trend::axes(series, unit));
    ui::clear_graph(ctl::trend_graph);
    ui::plot_xy(ctl::trend_graph, times.data(), values.data(), static_cast<int>(times.size()),
                trend_colour);
    ui::set_text(ctl::trend_status, trend::status(series));
}
} // namespace

namespace trend {
void start(double at)
{
    origin = at;
    series.clear();
    ++changes;
}

void add(std::uint8_t value, double arrived)
{
    if (series.size() >= capacity)
        series.pop_front();
    series.push_back({arrived - origin, value});
    ++changes;
}

const std::deque<Sample> &samples() { return series; }
std::uint64_t revision() { return changes; }

TimeUnit unit_for(double newest_seconds)
{
    if (newest_seconds < 120.0)
        return {1.0, "s"};
    if (newest_seconds < 3 * 3600.0)
        return {60.0, "min"};
    return {3600.0, "h"};
}

ChartWords words(const TimeUnit &unit)
{
    return {{"Sample value"}, std::string("Time since start [") + unit.name + "]", unit.name, {}};
}

ChartAxes axes(const std::deque<Sample> &s, const TimeUnit &unit)
{
    ChartAxes a;
    // The byte's whole range, so a trend never rescales under the user's eyes.
    a.shared = {0.0,
                highest_value,
                {{0.0, "0"}, {64.0, "64"}, {128.0, "128"}, {192.0, "192"}, {255.0, "255"}},
                "Sample value"};
    a.left = a.right = a.shared;
    const double newest = s.empty() ? 0.0 : s.back().seconds / unit.seconds;
    // The axis grows with the series, so the newest sample is always in view.
    a.time = scales::round_axis(0.0, newest, {}, unit.seconds < 60.0 ? 10.0 : 1.0);
    return a;
}

std::string clock_text(double seconds)
{
    const auto whole = static_cast<long long>(std::floor(std::max(seconds, 0.0)));
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                  whole % 60);
    return text;
}

std::string status(const std::deque<Sample> &s)
{
    if (s.empty())
        return "No sample yet: the board sends one after each \"adc 1\" the sampling timer asks "
               "for while it is connected.";
    const Sample &newest = s.back();
    return std::to_string(s.size()) + (s.size() == 1 ? " sample" : " samples") + "; the newest, " +
           std::to_string(newest.value) + ", came " + clock_text(newest.seconds) +
           " after the start.";
}
} // namespace trend

void sample_trend(Panel)
{
    redraw();
    ui::display_panel(Panel::trend);
    ui::set_timer_enabled(ctl::trend_timer, true);
}

// While the window is shown it follows the newest sample; the timer rests once
// it is not.
int trend_timer(Event event)
{
    if (event != Event::timer_tick)
        return 0;
    if (!ui::panel_visible(Panel::trend)) {
        ui::set_timer_enabled(ctl::trend_timer, false);
        return 0;
    }
    if (drawn != changes)
        redraw();
    return 0;
}

int close_trend(Event event)
{
    if (event == Event::commit) {
        ui::hide_panel(Panel::trend);
        ui::set_timer_enabled(ctl::trend_timer, false);
    }
    return 0;
}

void trend_bind()
{
    trend::start(clk::now());
    monitor::set_sample_listener(on_sample);
    // Like the line monitor it only looks, so a run leaves it usable.
    for (Bar bar : {Bar::main, Bar::stepper, Bar::dc}) {
        ui::bind(item::sample_trend(bar), sample_trend);
        ui::keep_usable_in_dimmed_bar(item::sample_trend(bar));
    }
    ui::bind(ctl::trend_timer, trend_timer);
    ui::bind(ctl::close_trend, close_trend);
}
