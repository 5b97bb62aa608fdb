// Application shell: start-up and exit, motor type, port and option menus.
#pragma once

#include "connection/connection.h"
#include "platform/ui.h"
#include "platform/version.h"
#include "shared/shared.h"
#include "ui/roles.h"

#include <cstdint>
#include <string>

// start-up and exit; run_program returns the process's exit status
int run_program();
void exit_Gyrovan();
int exit_all(Event event);
void exit_all_2(Panel panel);
void exit_2(Panel panel);

// port and option menus
extern std::int32_t expert;
int com_settings(Event event);
void com_settings_menu_1(Panel panel);
void com_settings_menu_2(Panel panel);
void com_settings_menu_3(Panel panel);
void com_settings_menu_4(Panel panel);
void expert_mode(Panel panel);
void demo(Panel panel);
int debug(Event event, int key);
// The panels' keys: F1 is the panel's Help button; the stepper panel's also
// go on to the debug reveal.
int main_keys(Event event, int key);
int stepper_keys(Event event, int key);
int dc_keys(Event event, int key);
int MainCallBack(Event event);
void about(Panel panel);
int about_exit(Event event);
int close_com_failed(Event event);
void speed_mode_menu(Panel panel);
void indexing_mode_menu(Panel panel);

// port mapping: the selector's tooltip and the Ports item
std::string port_devices();
void show_port_devices();
void ports_dialog(Panel panel);

// Esc, the global stop key; 1 when it pressed a stop button
int escape_key(Event event);

// start-up checks of the program directory; `data_dir_usable`: what
// files::make_data_dir() answered
void warn_if_program_dir_unwritable(bool data_dir_usable);
// One "Warning" for each file of the user's configuration folder that is
// there but cannot be used (options.conf is read when its item is bound).
void check_config_files();
// False (with one line on stderr) when a fixed file's path would not fit its buffer.
bool program_dir_paths_fit();
// The program directory's instance lock, held until released: 0 when taken,
// else the process id of the program that holds it, or HOLDER_UNKNOWN.
long take_instance_lock();
void release_instance_lock();
inline constexpr long HOLDER_UNKNOWN = -2;
// Opens this run's "commands.log", emptied (under the instance lock).
void open_command_log();
void say_already_running(long holder);
// The exit status of a program that refused to start.
inline constexpr int REFUSED_START = 255;

// unplugged adapter: Reconnect and its automatic form (remembered per user)
extern std::int32_t reconnect_automatically;
int reconnect(Event event);
void reconnect_automatically_menu(Panel panel);
void unplug_bind();

void shell_bind();
// Every subsystem's callbacks onto their controls and items, once at start.
void bind_all_callbacks();
