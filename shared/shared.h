// State and locks that the motor, file and shell subsystems share.
#pragma once

#include <cstdint>

// motor type: 0 stepper, 2 DC motors; chosen by the shell, stored in the
// settings, set back to the stepper by a firmware download
extern std::int32_t motor;
// full path of the settings file or document being handled; every user sets
// it right before use
extern char path[1000];

// Locked while a motor runs or once connected: the three menu bars as a whole,
// and the two motor type buttons.
void dim_menu_bars(bool dimmed);
void dim_motor_type_buttons(bool dimmed);
