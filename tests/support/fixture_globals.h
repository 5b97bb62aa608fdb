// Start-up pieces the test fixture is built from, usable without GoogleTest.
#pragma once

namespace fixture {
// Every global of every subsystem back to its program-start value (closes
// the command log first when it is open).
void reset_globals();
// Loads every panel and menu bar through ui:: and calls every *_bind().
void load_and_bind();
// Opens "commands.log" in the program dir as the program does at start.
void open_command_log();
void close_command_log();
} // namespace fixture
