// Placeholder definitions until the handshake and console land; removed then.
#include "link/link.h"
char input[16];
int connect(Event) { return 0; }
void connect2() {}
void reset_and_revision() {}
void load_remaining_ini_file() {}
void direct_command(Panel) {}
void direct_command_2() {}
int send_direct_command(Event) { return 0; }
int close_direct_command(Event) { return 0; }
void link_bind() {}
