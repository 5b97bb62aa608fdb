// The firmware download's start values and callbacks for the test fixture.
#include "tests/support/fixture_globals.h"

#include "firmware/firmware.h"

namespace {
void reset()
{
    fixture::zero(firmware_path);
    firmware_FileSize = 0;
    firmware_log_array.clear();
    fixture::zero(firmware_log_path);
    forget_downloads();
}

[[maybe_unused]] const bool registered =
    fixture::register_part({GYROVAN_TEST_LAYER, reset, firmware_bind});
} // namespace
