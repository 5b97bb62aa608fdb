// Pauses and time. A pause keeps the window painting but delivers no input
// that could start another exchange.
#pragma once

namespace clk {
void pause(double seconds);
double now(); // seconds since an arbitrary start
} // namespace clk
