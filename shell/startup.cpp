// Program start-up, the event loop, and the orderly exit.
#include "shell/shell.h"

#include "dc/dc.h"
#include "firmware/firmware.h"
#include "help/help.h"
#include "link/link.h"
#include "platform/dispatch.h"
#include "platform/files.h"
#include "platform/popup.h"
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
constexpr std::array<Panel, 11> panel_order{
    Panel::stepper,      Panel::about,          Panel::main,     Panel::documentation,
    Panel::link_failed,  Panel::direct_command, Panel::download, Panel::dc,
    Panel::line_monitor, Panel::user_guide,     Panel::trend,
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
    files::set_config_warning([](const std::string &text) { popup::message("Warning", text); });
    ui::set_wait_cursor(true);
    if (!ui::init(program_forms))
        return -1;
    for (Panel p : panel_order)
        if (!ui::load_panel(p))
            return -1;
    // Before anything is written: the lock and the log may go there.
    const bool data_dir_usable = files::make_data_dir();
    set_full_path(commands_log_path, sizeof commands_log_path, "commands.log");
    set_full_path(web_bat_path, sizeof web_bat_path, "web.bat");
    // The instance lock comes first, before any panel shows or any file is
    // touched; each run's log then holds that run's lines only.
    if (const long holder = take_instance_lock()) {
        release_instance_lock();
        ui::set_wait_cursor(false);
        say_already_running(holder);
        return REFUSED_START;
    }
    // What saves killed in an earlier run left behind goes, now that no
    // other program of this directory can be saving.
    files::remove_stale_temporaries(files::program_dir());
    if (files::data_dir() != files::program_dir())
        files::remove_stale_temporaries(files::data_dir());
    files::remove_stale_temporaries(files::config_dir());
    open_command_log();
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
    warn_if_program_dir_unwritable(data_dir_usable);
    check_config_files();

    load_at_start();

    ui::set_wait_cursor(false);
    ui::run_event_loop();

    ui::set_wait_cursor(true);
    close_command_log();
    // Settings that did not land are a failed run, whatever else went well.
    const bool saved = save_at_exit();
    release_instance_lock();
    return saved ? 0 : 1;
}

void exit_Gyrovan()
{
    // From here on nothing else runs: input held meanwhile (a second window's
    // close request) and whatever comes later is dropped.
    dispatch::exit_began();
    ui::set_wait_cursor(true);
    ui::set_timer_enabled(ctl::timer, false);
    // Running channels are switched off too, and a motor that runs is
    // switched off even when its last line went unanswered. A port that is not
    // open takes nothing.
    if (serial::is_open(com_port) &&
        (ui::get_int(ctl::connected_led) == 1 || what_runs() != runs_nothing))
        switch_board_off();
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
