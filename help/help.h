// Documents, help file and the web link.
#pragma once

#include "platform/ui.h"

#include <cstdint>

extern std::int32_t document;
extern char web_bat_path[1000];

void devices_menu(Panel panel);
void devices();
int show_document(Event event);
void show_document_2();
int close_documentation(Event event);
int help_beginning(Event event);
int help_speed_and_index(Event event);
int help_dc_running(Event event);
int web(Event event);
void launch_file(const char *file_name);

void docs_bind();
