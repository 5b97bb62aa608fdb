// Hooks the pieces of the headless backend use to reach each other.
#pragma once

#include "platform/controls.h"
#include "platform/ui.h"

#include <functional>
#include <string>
#include <utility>

namespace headless::detail {
// Controls and items are recorded by (panel or bar, objectName).
using Key = std::pair<Panel, std::string>;
using ItemKey = std::pair<Bar, std::string>;
inline Key key_of(const Ctrl &c) { return {c.panel, std::string(c.name)}; }
inline ItemKey key_of(const Item &i) { return {i.bar, std::string(i.name)}; }

// simulated clock
void schedule(double at, std::function<void()> fn);
void run_until(double target);
// Time of the earliest scheduled event, or a negative value when none is due.
double next_event_time();

// serial side: bytes from the board arriving at its port now
void arrive(const std::string &bytes);
// board side: a byte the program wrote to the board's port
void board_receive(char byte);

// Esc answered a popup: the stop key runs once the running callback ended.
void stop_key_after_popup();

void reset_controls();
// The start values of the forms' controls, from the folder use_forms_from named.
void read_form_starts(const ui::Forms &forms);
// A panel made by the program (the main panel once loaded).
void make_panel(Panel p);
void reset_charts();
void reset_callbacks();
void reset_popups();
void reset_clock();
void reset_serial();
void reset_board();
void reset_files();
void reset_launches();
void reset_ports();
void reset_tables();
} // namespace headless::detail
