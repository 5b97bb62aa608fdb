// The connection's callbacks for the test fixture (it keeps no globals).
#include "tests/support/fixture_globals.h"

#include "connection/connection.h"

namespace {
[[maybe_unused]] const bool registered =
    fixture::register_part({GYROVAN_TEST_LAYER, nullptr, connection_bind});
} // namespace
