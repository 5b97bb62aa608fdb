// The line monitor window: opening it, its filters, Pause, Clear, Copy and
// Save as… CSV. The record itself goes on whether the window is open or not.
#include "link/link.h"
#include "link/monitor.h"

#include "platform/files.h"
#include "platform/popup.h"
#include "platform/serial.h"
#include "platform/ui.h"

#include <optional>
#include <string>

namespace {
void show_status()
{
    ui::set_text(ctl::monitor_status, monitor::status_text(serial::dropped_input(com_port)));
}
} // namespace

// It opens on the newest row, following, whatever was paused before.
void line_monitor(Panel)
{
    ui::set_int(ctl::monitor_pause, 0);
    ui::set_table_following(ctl::monitor_rows, true);
    show_status();
    ui::display_panel(Panel::line_monitor);
    ui::set_timer_enabled(ctl::monitor_timer, true);
}

// Counts change with every byte; the line follows them twice a second while
// the window is shown, and the timer rests once it is not.
int monitor_timer(Event event)
{
    if (event != Event::timer_tick)
        return 0;
    if (!ui::panel_visible(Panel::line_monitor)) {
        ui::set_timer_enabled(ctl::monitor_timer, false);
        return 0;
    }
    show_status();
    return 0;
}

int monitor_filter(Event event)
{
    if (event == Event::commit)
        monitor::set_filters(ui::get_int(ctl::monitor_hide_adc) != 0,
                             ui::get_int(ctl::monitor_only_failures) != 0);
    return 0;
}

int monitor_pause(Event event)
{
    if (event == Event::commit)
        ui::set_table_following(ctl::monitor_rows, ui::get_int(ctl::monitor_pause) == 0);
    return 0;
}

// The user's scrolling up or selecting paused the list, End resumed it: the
// Pause button says which.
int monitor_rows(Event event)
{
    if (event == Event::commit)
        ui::set_int(ctl::monitor_pause, ui::table_following(ctl::monitor_rows) ? 0 : 1);
    return 0;
}

int monitor_clear(Event event)
{
    if (event == Event::commit) {
        monitor::clear();
        show_status();
    }
    return 0;
}

int monitor_copy(Event event)
{
    if (event == Event::commit)
        ui::copy_table_rows(ctl::monitor_rows);
    return 0;
}

int monitor_save(Event event)
{
    if (event != Event::commit)
        return 0;
    popup::FileChoice choice;
    choice.title = "Save line monitor";
    choice.accept_label = "Save";
    choice.folder = files::data_dir();
    choice.default_pattern = "*.csv";
    choice.type_list = "*.csv";
    choice.saving = true;
    const std::optional<std::string> chosen = popup::choose_file(choice);
    if (!chosen)
        return 0;
    // The rows as listed now; the ring goes on filling meanwhile.
    if (!files::replace_contents(*chosen, monitor::csv()))
        popup::message("Error", "The line monitor could not be saved to " + *chosen);
    return 0;
}

int monitor_close(Event event)
{
    if (event == Event::commit) {
        ui::hide_panel(Panel::line_monitor);
        ui::set_timer_enabled(ctl::monitor_timer, false);
    }
    return 0;
}

void monitor_bind()
{
    monitor::reset();
    serial::set_receive_tap(monitor::received);
    ui::set_table_source(ctl::monitor_rows, &monitor::table);
    // Watching the line is what a run needs most; opening it sends nothing.
    for (Bar bar : {Bar::main, Bar::stepper, Bar::dc}) {
        ui::bind(item::line_monitor(bar), line_monitor);
        ui::keep_usable_in_dimmed_bar(item::line_monitor(bar));
    }
    ui::bind(ctl::monitor_rows, monitor_rows);
    ui::bind(ctl::monitor_hide_adc, monitor_filter);
    ui::bind(ctl::monitor_only_failures, monitor_filter);
    ui::bind(ctl::monitor_pause, monitor_pause);
    ui::bind(ctl::monitor_clear, monitor_clear);
    ui::bind(ctl::monitor_copy, monitor_copy);
    ui::bind(ctl::monitor_save, monitor_save);
    ui::bind(ctl::monitor_close, monitor_close);
    ui::bind(ctl::monitor_timer, monitor_timer);
}
