// The shared globals' start values for the test fixture.
#include "tests/support/fixture_globals.h"

#include "shared/shared.h"

namespace {
void reset()
{
    fixture::zero(path);
    motor = 0;
}

[[maybe_unused]] const bool registered =
    fixture::register_part({GYROVAN_TEST_LAYER, reset, nullptr});
} // namespace
