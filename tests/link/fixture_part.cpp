// The link's start values and callbacks for the test fixture.
#include "tests/support/fixture_globals.h"

#include "link/link.h"

namespace {
void reset()
{
    fixture::zero(command);
    argument = 0;
    fixture::zero(argument_string);
    fixture::zero(full_command);
    com_port = 0;
    fixture::zero(commands_log_path);
    com_error = 0;
    all_data_needed = 0;
    ignore_KR4_connection = 0;
    fixture::zero(input);
    set_board_linked(false);
}

[[maybe_unused]] const bool registered =
    fixture::register_part({GYROVAN_TEST_LAYER, reset, link_bind});
} // namespace
