// Hooks the pieces of the headless backend use to reach each other.
#pragma once

#include <functional>
#include <string>

namespace headless::detail {
// simulated clock
void schedule(double at, std::function<void()> fn);
void run_until(double target);
// Time of the earliest scheduled event, or a negative value when none is due.
double next_event_time();

// serial side: bytes from the board arriving at its port now
void arrive(const std::string &bytes);
// board side: a byte the program wrote to the board's port
void board_receive(char byte);

void reset_controls();
void reset_popups();
void reset_clock();
void reset_serial();
void reset_board();
void reset_files();
void reset_launches();
} // namespace headless::detail
