// The shell's start value and callbacks for the test fixture.
#include "tests/support/fixture_globals.h"

#include "shell/shell.h"

namespace {
void reset() { expert = 0; }

void bind()
{
    shell_bind();
    unplug_bind();
}

[[maybe_unused]] const bool registered = fixture::register_part({GYROVAN_TEST_LAYER, reset, bind});
} // namespace
