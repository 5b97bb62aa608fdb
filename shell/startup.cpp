// Program start-up, the event loop, and the orderly exit.
#include "shell/shell.h"

#include "dc/dc.h"
#include "firmware/firmware.h"
#include "help/help.h"
#include "link/link.h"
#include "platform/files.h"
#include "platform/serial.h"
#include "platform/ui.h"
#include "sampling/sampling.h"
#include "settings/settings.h"
#include "stepper/stepper.h"

#include <array>
#include <cstdio>
#include <string>

namespace {
// Load order of the panels; the download panel sits inside the main panel,
// so the main panel comes before it.
constexpr std::array<Panel, 10> panel_order{
    Panel::stepper,        Panel::about,    Panel::main, Panel::documentation, Panel::link_failed,
    Panel::direct_command, Panel::download, Panel::dc,   Panel::line_monitor,  Panel::user_guide,
};
constexpr std::array<Bar, 3> bar_order{Bar::main, Bar::stepper, Bar::dc};

void set_full_path(char *target, std::size_t size, const char *file_name)
{
    std::snprintf(target, size, "%s", files::full_path(file_name).c_str());
}
} // namespace

void bind_all_callbacks()
{
    link_bind();
    connection_bind();
    shell_bind();
    unplug_bind();
    stepper_bind();
    run_control_bind();
    dc_bind();
    firmware_bind();
    settings_bind();
    docs_bind();
    sampling_bind();
}

namespace {
void close_command_log()
{
    if (commands_log_file) {
        std::fclose(commands_log_file);
        commands_log_file = nullptr;
    }
}
} // namespace

int run_program()
{
    if (!program_dir_paths_fit())
        return REFUSED_START;
    ui::set_wait_cursor(true);
    if (!ui::init(program_forms))
        return -1;
    for (Panel p : panel_order)
        if (!ui::load_panel(p))
            return -1;
    set_full_path(commands_log_path, sizeof commands_log_path, "commands.log");
    set_full_path(web_bat_path, sizeof web_bat_path, "web.bat");
    // Each run's log holds that run's lines only; the instance lock is taken
    // on it first, before any panel shows or any file is touched.
    if (const long holder = open_command_log()) {
        ui::set_wait_cursor(false);
        say_already_running(holder);
        return REFUSED_START;
    }
    ui::install_main_callback(MainCallBack);
    ui::install_exit_callback(exit_Gyrovan);
    ui::set_text(ctl::main_version, VERSION_TEXT);
    ui::set_text(ctl::about_version, VERSION_TEXT);
    // A missing menu bar leaves its panel without menus; the program runs on.
    for (Bar b : bar_order)
        ui::load_bar(b);
    bind_all_callbacks();
    ui::display_panel(Panel::main);
    // Seen at once: the panels the settings fill are made after it.
    ui::paint_now(Panel::main);
    warn_if_program_dir_unwritable();

    load_at_start();

    ui::set_wait_cursor(false);
    ui::run_event_loop();

    ui::set_wait_cursor(true);
    close_command_log();
    save_at_exit();
    return 0;
}

void exit_Gyrovan()
{
    ui::set_wait_cursor(true);
    ui::set_timer_enabled(ctl::timer, false);
    if (ui::get_int(ctl::connected_led) == 1)
        tx_cmd("off");
    ui::quit_event_loop();
    for (int port = 1; port <= 4; ++port)
        serial::close(port);
}

int exit_all(Event event)
{
    if (event == Event::commit)
        exit_Gyrovan();
    return 0;
}

void exit_all_2(Panel)
{
    exit_Gyrovan();
    ui::quit_event_loop();
}

// Closing a motor panel from its menu is its close button: the motor stops
// and the motor type buttons come back as that routine decides.
void exit_2(Panel panel)
{
    if (panel == Panel::stepper)
        exit_running(Event::commit);
    else if (panel == Panel::dc)
        exit_dc_driving(Event::commit);
    else
        ui::hide_panel(panel);
}
