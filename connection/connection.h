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
// What the last connection attempt came to: the set-up ran; the board gave
// no answer or no revision reply; another revision was neither accepted nor
// replaced (the user gave up).
enum class ConnectResult { none = -1, set_up = 0, no_answer = 1, revision_declined = 2 };
ConnectResult last_connect_result();
// Re-applies the loaded motor type and operating mode to the panels.
void load_remaining_ini_file();

// Connection > Disconnect: motors off, sampling stopped, ports closed.
void disconnect_menu(Panel panel);
void disconnect_2();

// What runs on the board: a speed control run, a table run, DC channel A,
// DC channel B, and the move a table stopped in its middle left going on the
// board until its bell (bits, as what_runs() gives them).
enum : unsigned {
    runs_nothing = 0,
    runs_speed = 1,
    runs_table = 2,
    runs_dc_a = 4,
    runs_dc_b = 8,
    runs_stopping_move = 16,
    runs_stepper = runs_speed | runs_table | runs_stopping_move,
    runs_dc = runs_dc_a | runs_dc_b,
    runs_everything = runs_stepper | runs_dc,
};
unsigned what_runs();
// Stops what runs of `which`, each as its own Stop button does: "stop" for a
// speed control run, "offa", "offb"; a table, or the move it left going, is
// ended as Disable ends it ("off"), since its own stop leaves the motor turning.
void stop_what_runs(unsigned which = runs_everything);
// The exit's and Disconnect's lines: "offa"/"offb" for the channels that
// run, then "off".
void switch_board_off();
// The board is no longer linked (Disconnect, an unplugged adapter, a
// connection attempt): a running motor's panel shows it stopped, with nothing
// sent, and the run controls are dimmed. link_made() ends that.
void link_lost();
void link_made();
// The adapter went away: whatever ran may still run, so the panels say the
// motors' state is unknown instead of STOP, and the next connection first
// stops what ran (before its reset) on the board that comes back.
void link_lost_unseen();
void stop_what_ran_unseen();
void run_state_bind();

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
