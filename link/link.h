// Board link: command channel, argument text, handshake and direct console.
#pragma once

#include "platform/ui.h"

#include <cstdint>
#include <cstdio>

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
void build_full_command();
void tx_command();

// Port opening with the channel's fixed parameters and the caller's time-out.
void open_port(double timeout_seconds);

void connected_display();
void failure_display();

// handshake
int connect(Event event);
void connect2();
void reset_and_revision();
void load_remaining_ini_file();

// direct command console
void direct_command(Panel panel);
void direct_command_2();
int send_direct_command(Event event);
int close_direct_command(Event event);

void link_bind();
