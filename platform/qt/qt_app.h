// The toolkit needs the process's arguments before it starts; tests reach the
// loaded widgets through the lookups below.
#pragma once

#include "platform/controls.h"

#include <span>
#include <string>
#include <vector>

class QAction;
class QMenuBar;
class QWidget;

namespace qt_app {
void set_arguments(int argc, char **argv);

// Every control and menu item the program addresses, bound once after loading.
std::span<const Ctrl> all_controls();
std::span<const Item> all_items();

// The widgets behind the roles (nullptr until loaded).
QWidget *panel_widget(Panel p);
QWidget *widget(const Ctrl &c);
QMenuBar *bar_widget(Bar b);
QAction *action(const Item &i);

// Key value handed to a panel's key callback for a toolkit key and modifiers
// (see keys.cpp for the numbering); 0 for keys that are not delivered.
int key_value(int qt_key, int qt_modifiers);

// Tests: what was announced to screen readers so far, oldest first (the
// toolkit passes it on only while one listens).
const std::vector<std::string> &announced();

// Tests: read the forms "<name>.ui" from this folder instead of "Gyrovan.uir".
void set_form_root(const std::string &folder);
// Tests: the chart module is this file instead of the one beside the program
// (empty: beside it again); the next chart to be made loads it.
void set_chart_module(const std::string &path);
} // namespace qt_app
