// The sampling timer's start value and callback for the test fixture.
#include "tests/support/fixture_globals.h"

#include "sampling/sampling.h"

namespace {
void reset() { time2 = 0; }

[[maybe_unused]] const bool registered =
    fixture::register_part({GYROVAN_TEST_LAYER, reset, sampling_bind});
} // namespace
