// The DC channels' start values and callbacks for the test fixture.
#include "tests/support/fixture_globals.h"

#include "dc/dc.h"

namespace {
void reset()
{
    dir1 = dir2 = voltage_dc1 = voltage_dc2 = 0;
    dc_running1 = dc_running2 = brake1 = brake2 = parallel = 0;
    current_dc1 = current_dc2 = 1;
}

[[maybe_unused]] const bool registered =
    fixture::register_part({GYROVAN_TEST_LAYER, reset, dc_bind});
} // namespace
