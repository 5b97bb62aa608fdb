// Firmware download of the stepper S-record image.
#pragma once

#include "platform/ui.h"
#include "ui/roles.h"

#include <cstdint>
#include <vector>

extern char firmware_path[1000];
extern std::int32_t firmware_FileSize;
extern std::vector<char> firmware_log_array; // grows with the transfer
extern char firmware_log_path[1000];

// true from "ud" to the end of the transfer: nothing else may reach the board
bool firmware_transfer_running();

void firmware_up_menu(Panel panel);
int fw_upgrade(Event event);
void fw_upgrade_2();
int DownLoad_proc();

void firmware_bind();
