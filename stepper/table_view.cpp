// What the move table shows beside its inputs: the timeline of one pass and
// the row in progress.
#include "platform/charts.h"
#include "platform/ui.h"
#include "stepper/stepper.h"
#include "stepper/timeline.h"
#include "ui/roles.h"

#include <span>
#include <string>

namespace {
// The table's globals are indexed by row number; rows 1 to 12 are used.
constexpr std::size_t rows = ctl::row_numbers.size();
int marked_row = 0;
} // namespace

void refresh_timeline()
{
    timeline::Table table;
    table.steps = std::span<const std::int32_t>(steps).subspan(1, rows);
    table.waits = std::span<const std::int32_t>(wait).subspan(1, rows);
    table.looped = index_looped == 1;
    table.speed = speed;
    table.accel_time = accel_time;
    table.decel_time = decel_time;
    ui::set_timeline(ctl::index_timeline, timeline::table_timeline(table));
}

void show_row_in_progress(int row)
{
    if (marked_row >= 1 && marked_row <= static_cast<int>(rows))
        ui::set_highlight(ctl::row_numbers[static_cast<std::size_t>(marked_row - 1)], false);
    const int before = marked_row;
    marked_row = row >= 1 && row <= static_cast<int>(rows) ? row : 0;
    if (marked_row != 0)
        ui::set_highlight(ctl::row_numbers[static_cast<std::size_t>(marked_row - 1)], true);
    // The marker is a colour: a listener hears the row instead.
    if (marked_row != 0 && marked_row != before)
        ui::announce(Panel::stepper, "Row " + std::to_string(marked_row) + " in progress");
    ui::set_timeline_marker(ctl::index_timeline, marked_row);
}
