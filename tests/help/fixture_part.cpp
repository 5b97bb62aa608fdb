// The document launcher's start values and callbacks for the test fixture.
#include "tests/support/fixture_globals.h"

#include "help/help.h"

namespace {
void reset()
{
    document = 0;
    fixture::zero(web_bat_path);
}

[[maybe_unused]] const bool registered =
    fixture::register_part({GYROVAN_TEST_LAYER, reset, docs_bind});
} // namespace
