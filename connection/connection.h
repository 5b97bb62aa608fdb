// The connection set-up: the handshake's orchestration, the motor type and
// the port choice it works with.
#pragma once

#include "platform/ui.h"
#include "ui/roles.h"

// handshake
int connect(Event event);
// The switch that has the handshake ignore what the board answers.
int ignore_KR4(Event event);
void connect2();
// Re-applies the loaded motor type and operating mode to the panels.
void load_remaining_ini_file();

// Connection > Disconnect: motors off, sampling stopped, ports closed.
void disconnect_menu(Panel panel);
void disconnect_2();

// motor type
int stepper(Event event);
int dc(Event event);
void stepper_menu(Panel panel);
void dc_menu(Panel panel);
void stepper_2();
void dc_2();

// port choice: the selector and the checked port menu item
void com_settings_2(int port);
void check_port_menu(int port);

void connection_bind();
