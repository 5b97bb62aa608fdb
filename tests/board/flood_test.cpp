// The simulator's flood: random bytes without a pause, and lines still answered.
#include "tests/board/fixture.h"

#include <set>

namespace {
using FloodTest = BoardProcess;

TEST_F(FloodTest, SendsVariedBytesAndStillTakesLines)
{
    start({"--flood", "--baud", "0"});
    const std::string got = read_bytes(100000);
    ASSERT_EQ(got.size(), 100000u);
    const std::set<char> values(got.begin(), got.end());
    // random bytes: nearly every value shows up in 100 000 of them
    EXPECT_GT(values.size(), 250u);

    send("go");
    read_bytes(20000, quiet_ms);
    EXPECT_EQ(read_file(path("log")), "go\n");
}
} // namespace
