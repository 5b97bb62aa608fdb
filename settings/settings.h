// Settings record, settings file and the load and save flows.
#pragma once

#include "platform/ui.h"
#include "ui/roles.h"

#include <cstdint>
#include <string>

extern double double_array[100];
extern std::int32_t decay, device, no_more_parallel_help, no_more_parallel_2_help;
extern double Tmax, Tmin, tmax, tmin;
extern std::int32_t dd;
// Where the settings chooser opens: the folder of the file last chosen in it,
// loaded or saved; empty: the folder of the program's own "Gyrovan.ini".
extern std::string settings_folder;

inline constexpr double SETTINGS_MARKER = 73.0;

// Start-up and exit: "Gyrovan.ini" without confirmation.
void load_at_start();
// The values the panels show become the globals (a start that loaded no
// file), so that the exit save writes, and a connection sends, what the user
// saw. A level group with no button on leaves its global as it is.
void take_panel_values();
// False when the save failed (it said why).
bool save_at_exit();

void load_file();
// False when the file could not be written; a popup says why.
bool save_file();
void load_silent_2();
void save_silent_2();
void load_default_2();
void load_2();
void save_2();
void load_silent(Panel panel);
void save_silent(Panel panel);
void load_default(Panel panel);
void load(Panel panel);
void save(Panel panel);
int load_default_settings(Event event);

void settings_bind();
