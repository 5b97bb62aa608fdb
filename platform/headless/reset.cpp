// Puts every part of the headless backend back to a fresh start.
#include "platform/headless/headless.h"
#include "platform/headless/internal.h"

namespace headless {
void reset()
{
    detail::reset_controls();
    detail::reset_charts();
    detail::reset_callbacks();
    detail::reset_popups();
    detail::reset_clock();
    detail::reset_serial();
    detail::reset_board();
    detail::reset_launches();
    detail::reset_files();
    detail::reset_ports();
    detail::reset_tables();
}
} // namespace headless
