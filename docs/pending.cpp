// Placeholder definitions until the launcher lands; removed then.
#include "docs/docs.h"
std::int32_t document;
// Static storage zero-fills this, so it reads as an empty string until written.
char web_bat_path[1000];
void devices_menu(Panel) {}
void devices() {}
int show_document(Event) { return 0; }
void show_document_2() {}
int close_documentation(Event) { return 0; }
int help_beginning(Event) { return 0; }
int help_speed_and_index(Event) { return 0; }
int help_dc_running(Event) { return 0; }
int web(Event) { return 0; }
void launch_file(const char *) {}
void docs_bind() {}
