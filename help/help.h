// Documents, help file, the user guide and the web link.
#pragma once

#include "platform/ui.h"
#include "ui/roles.h"

#include <cstdint>

extern std::int32_t document;
extern char web_bat_path[1000];

void devices_menu(Panel panel);
void devices();
int show_document(Event event);
void show_document_2();
int close_documentation(Event event);
// the main panel's underlined link line: opens the documentation panel
int link_hotspot(Event event);
int close_user_guide(Event event);
int help_beginning(Event event);
int help_speed_and_index(Event event);
int help_dc_running(Event event);
int web(Event event);
void launch_file(const char *file_name);

void docs_bind();
