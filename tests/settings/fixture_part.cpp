// The settings' start values and callbacks for the test fixture.
#include "tests/support/fixture_globals.h"

#include "settings/settings.h"

namespace {
void reset()
{
    fixture::zero(double_array);
    decay = device = no_more_parallel_help = no_more_parallel_2_help = 0;
    Tmax = 150.0;
    Tmin = 0.0;
    tmax = 24.0;
    tmin = 0.0;
    dd = 0;
    settings_folder.clear();
}

[[maybe_unused]] const bool registered =
    fixture::register_part({GYROVAN_TEST_LAYER, reset, settings_bind});
} // namespace
