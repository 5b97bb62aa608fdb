// Placeholder definitions until the command channel lands; removed then.
#include "link/link.h"
// Everything here starts at zero, so com_error reads as no error until other code sets it, and the
// senders return without touching a port, argument_string or full_command.
char command[64];
std::int32_t argument;
char argument_string[64];
char full_command[68];
std::int32_t com_port;
char commands_log_path[1000];
std::FILE *commands_log_file;
std::int32_t com_error;
std::int32_t all_data_needed;
std::int32_t ignore_KR4_connection;
void argument_to_string() {}
char decimal_To_ascii(int) { return 0; }
void tx_cmd(const char *) {}
void tx_cmd_arg(const char *, std::int32_t) {}
void build_full_command() {}
void tx_command() {}
void open_port(double) {}
void connected_display() {}
void failure_display() {}
