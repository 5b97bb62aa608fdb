// What the backend and its chart module share: the charts are drawn by a
// module of their own ("gyrovan-charts.so" beside the program), loaded the
// first time a chart is made, so a start never pays for the chart libraries.
#pragma once

#include "platform/charts.h"

#include <cstddef>
#include <cstdint>

class QPoint;
class QString;
class QWidget;

namespace qtb {

// One chart, made inside a graph placeholder. It is a widget of that
// placeholder and goes with it: the backend never deletes one.
class ProfileChart {
  public:
    // The widget that shows the chart (for its picture and its context menu).
    virtual QWidget *view() = 0;
    // Curve `n` as `count` points at `times` (in the time axis' unit); a new
    // curve is added after the others. The second curve is the one the view
    // option may put on an axis of its own.
    virtual void plot(std::size_t n, const QString &name, const double *times, const double *values,
                      int count, std::uint32_t rgb) = 0;
    // Only the first `count` curves stay.
    virtual void keep_curves(std::size_t count) = 0;
    // The axes as the program's scales (nullptr: none given yet) and the view
    // option (the second curve on its own axis) say; the time axis' title.
    virtual void show_scales(const ChartAxes *scales, bool own_axis) = 0;
    virtual void name_time(const QString &title) = 0;
    // The time under a point of the view's viewport; false outside the plot area.
    virtual bool time_at(const QPoint &at, double &seconds) const = 0;

  protected:
    ~ProfileChart() = default;
};

// The module's one entry point hands this out. Module and program are built
// together; the version tells a module left from another build.
struct ChartModule {
    int version;
    ProfileChart *(*make)(QWidget *placeholder);
};

inline constexpr int chart_module_version = 2;
inline constexpr const char *chart_module_file = "gyrovan-charts.so";
inline constexpr const char *chart_module_entry = "gyrovan_chart_module";

} // namespace qtb

extern "C" const qtb::ChartModule *gyrovan_chart_module();
