// Board link: command channel, argument text, revision re-check and direct console.
#pragma once

#include "platform/ui.h"
#include "ui/roles.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// command channel
extern char command[64];
extern std::int32_t argument;
extern char argument_string[64];
extern char full_command[68];
extern std::int32_t com_port;
extern char commands_log_path[1000];
extern std::FILE *commands_log_file;

// link flags
extern std::int32_t com_error;
extern std::int32_t all_data_needed;
extern std::int32_t ignore_KR4_connection;

// revision reply
extern char input[16];

inline constexpr std::uint8_t ACK = 0x06;
inline constexpr std::uint8_t BELL = 0x07;

void argument_to_string();
char decimal_To_ascii(int value);

void tx_cmd(const char *word);
void tx_cmd_arg(const char *word, std::int32_t value);
// A line the program sends of its own accord (the sampling tick): when it
// fails, the link failure panel shows without taking the keyboard focus, and
// not at all after the user closed it while the link stayed down.
void tx_cmd_arg_unasked(const char *word, std::int32_t value);
void build_full_command();
void tx_command();

// Port opening with the channel's fixed parameters and the caller's time-out.
void open_port(double timeout_seconds);

// link status indicator
void connected_display();
void failure_display();
// Why the link is down, in one line: what the port said, or else what the
// board did not do; `answer` is the byte read instead of the acknowledge
// (negative: none came). What the link failure panel shows.
std::string link_failure_reason(int answer);
// The failure display for a line that got `answer` (negative: nothing) in
// place of the acknowledge; `unasked` for the program's own lines.
void line_failure_display(int answer, bool unasked);
// The user closed the link failure panel.
void close_link_failure();
// A connection attempt: a failure from now on shows the panel again.
void connection_attempt_started();
// Not connected, by the user's choice: the failure display's texts without
// the link failure panel.
void disconnected_display();
// Connection > Disconnect is offered while a port is held or the board connected.
void show_disconnect_item();
// Whether the board is set up to be driven: from a connection's set-up to a
// Disconnect, an unplugged adapter or a connection attempt that did not get
// that far. The motor panels' run controls are usable only meanwhile. A line
// that fails in between leaves it as it is: the next motion command sets the
// board up again.
bool board_linked();
void set_board_linked(bool linked);

// After a line that leaves the board with no move under way and no bell to
// come ("reset", "off", "home") went out. The sequencer sets it at start, so
// that it stops waiting for the bell of a move it stopped.
void set_moves_ended_hook(void (*fn)());

// reset and revision read; the connection and the re-initialisation use them
inline constexpr const char *FIRMWARE_TITLE = "KR4 Firmware Upgrade";
void reset_then_ask_revision();
// Reads the revision reply into the start of `input` and shows it; false,
// with the link marked lost, when nothing came.
bool read_revision();
bool stepper_firmware();
bool expected_revision_found();
// What the last revision read found: none when no reply was read since the
// last "reset"; otherwise the reply judged as the connection judges it.
enum class RevisionCheck { none = -1, expected = 0, other_revision = 1, invalid_firmware = 2 };
RevisionCheck last_revision_check();
void warn_invalid_firmware();
// The re-check: reset, revision read, and a warning when the firmware is invalid.
void reset_and_revision();

// direct command console
void direct_command(Panel panel);
void direct_command_2();
int send_direct_command(Event event);
// Why the console would not send the typed text as it is (its words), or
// empty when it would.
std::string console_refusal(std::string_view typed);
int close_direct_command(Event event);
int direct_command_key(Event event, int key);
void console_bind();

// line monitor window
void line_monitor(Panel panel);
int monitor_filter(Event event);
int monitor_pause(Event event);
int monitor_rows(Event event);
int monitor_clear(Event event);
int monitor_copy(Event event);
int monitor_save(Event event);
int monitor_close(Event event);
int monitor_timer(Event event);
// Starts the record (the serial tap) and binds the window's controls.
void monitor_bind();

void link_bind();
