// Start values of every subsystem's globals, and the panels, bindings and log
// the program sets up at start. Kept apart from GoogleTest: its POSIX headers
// declare a wait() that the sequencer's wait table would clash with.
#include "tests/support/fixture_globals.h"

#include "dc/dc.h"
#include "firmware/firmware.h"
#include "help/help.h"
#include "link/link.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "sampling/sampling.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "stepper/stepper.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {
template <typename T, std::size_t N> void zero(T (&a)[N])
{
    std::fill(std::begin(a), std::end(a), T{});
}
} // namespace

namespace fixture {
void close_command_log()
{
    if (commands_log_file) {
        std::fclose(commands_log_file);
        commands_log_file = nullptr;
    }
}

void reset_globals()
{
    close_command_log();

    // board link
    zero(command);
    argument = 0;
    zero(argument_string);
    zero(full_command);
    com_port = 0;
    zero(commands_log_path);
    com_error = 0;
    all_data_needed = 0;
    ignore_KR4_connection = 0;
    zero(input);

    // shell
    zero(path);
    motor = 0;
    expert = 0;

    // stepper
    stepping_mode = direction = accel_rate = speed = decel_rate = 0;
    accel_time = decel_time = 0.0;
    acc_steps = dec_steps = 0;
    accel_torque = running_torque = decel_torque = holding_torque = 0;
    zero(accel_graph);
    zero(torque_accel_graph);
    zero(decel_graph);
    zero(torque_decel_graph);
    mode = 0;
    zero(steps);
    zero(wait);
    index_looped = step_number = first_step = old_wait = 0;

    // DC
    dir1 = dir2 = voltage_dc1 = voltage_dc2 = 0;
    dc_running1 = dc_running2 = brake1 = brake2 = parallel = 0;
    current_dc1 = current_dc2 = 1;

    // firmware
    zero(firmware_path);
    firmware_FileSize = 0;
    firmware_log_array.clear();
    zero(firmware_log_path);

    // settings
    zero(double_array);
    decay = device = no_more_parallel_help = no_more_parallel_2_help = 0;
    Tmax = 150.0;
    Tmin = 0.0;
    tmax = 24.0;
    tmin = 0.0;
    dd = 0;

    // docs and sampling
    document = 0;
    zero(web_bat_path);
    time2 = 0;
}

void load_and_bind()
{
    ui::init();
    for (int p = 0; p < static_cast<int>(Panel::count); ++p)
        ui::load_panel(static_cast<Panel>(p));
    for (int b = 0; b < static_cast<int>(Bar::count); ++b)
        ui::load_bar(static_cast<Bar>(b));
    bind_all_callbacks();
}

void open_command_log()
{
    close_command_log();
    std::snprintf(commands_log_path, sizeof commands_log_path, "%s",
                  files::full_path("commands.log").c_str());
    commands_log_file = std::fopen(commands_log_path, "w+");
}
} // namespace fixture
