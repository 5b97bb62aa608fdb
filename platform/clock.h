// Pauses and time. A pause keeps the window painting but delivers no input
// that could start another exchange.
#pragma once

namespace clk {
void pause(double seconds);
double now(); // seconds since an arbitrary start
// Wall-clock time in seconds since 1970-01-01 UTC (simulated in tests).
double wall_time();
} // namespace clk
