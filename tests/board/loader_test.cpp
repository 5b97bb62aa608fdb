// The simulator's loader: S-record lines after "ud", stored or refused.
#include "tests/board/fixture.h"

namespace {

const std::string ack = "\x06";

// Well-formed records with correct checksums (hand-checked: the last byte is
// the ones' complement of the low byte of the sum of the others).
const std::string header = "S00F000068656C6C6F202020202000003C";
const std::string data = "S111003848656C6C6F20776F726C642E0A0042";
const std::string end = "S9030000FC";

using LoaderTest = BoardProcess;

TEST_F(LoaderTest, StoresValidLinesRefusesBadOnesAndReturnsToCommands)
{
    start({"--state", path("state"), "--revision-after-download", " 2P2 "});
    send("ud");
    ASSERT_EQ(read_bytes(1), ack);
    EXPECT_EQ(state("firmware.loading"), "1");

    const struct {
        std::string line;
        bool accepted;
    } lines[] = {
        {header, true},
        {"S111003848656C6C6F20776F726C642E0A0043", false}, // checksum off by one
        {"S1110038", false},                               // shorter than its count
        {"go", false},                                     // a command is no record
        {data, true},
        {end, true},
    };
    for (const auto &l : lines) {
        send(l.line);
        EXPECT_EQ(read_bytes(1, l.accepted ? 5000 : quiet_ms), l.accepted ? ack : "") << l.line;
    }
    EXPECT_EQ(read_file(path("image")), header + "\n" + data + "\n" + end + "\n");

    // The empty line ends the load; commands are commands again.
    send("");
    send("rv");
    EXPECT_EQ(read_bytes(6), ack + " 2P2 ");
    EXPECT_EQ(state("firmware.loading"), "0");
    EXPECT_EQ(state("firmware.loaded_lines"), "3");
    EXPECT_EQ(state("firmware.refused_lines"), "3");
    EXPECT_EQ(state("firmware.loads_completed"), "1");
}

TEST_F(LoaderTest, FailAfterAndLateAcknowledgements)
{
    // An acknowledgement late by more than the program's 4 s time-out must
    // still come, after the line that asked for it.
    start({"--loader-fail-after", "1", "--loader-ack-delay", "4200", "--state", path("state")});
    send("ud");
    ASSERT_EQ(read_bytes(1), ack);
    send(header);
    EXPECT_EQ(read_bytes(1, 10000), ack);
    // Past the limit a good line is refused; the load still ends on the empty line.
    send(data);
    send("");
    send("rv");
    EXPECT_EQ(read_bytes(6), ack + " 2P1 ");
    EXPECT_EQ(state("firmware.refused_lines"), "1");
    EXPECT_EQ(read_file(path("image")), header + "\n");
}

// A jammed receiver: after the N-th image line nothing more is taken in, and
// acknowledges keep coming whether or not anything was sent.
TEST_F(LoaderTest, AJammedLoaderReadsNothingMoreButKeepsAcknowledging)
{
    start({"--loader-jam-after", "1", "--state", path("state")});
    send("ud");
    ASSERT_EQ(read_bytes(1), ack);
    send(header);
    EXPECT_EQ(read_bytes(5), ack + ack + ack + ack + ack);
    send(data);
    EXPECT_EQ(read_bytes(3), ack + ack + ack);
    EXPECT_EQ(state("firmware.loaded_lines"), "1");
    EXPECT_EQ(read_file(path("image")), header + "\n");
}

// A receiver that stops after the N-th line: that line is answered, later
// ones are neither taken nor answered, and nothing comes on its own.
TEST_F(LoaderTest, AStalledLoaderAnswersItsLastLineThenNothing)
{
    start({"--baud", "0", "--loader-stall-after", "1", "--state", path("state")});
    send("ud");
    ASSERT_EQ(read_bytes(1), ack);
    send(header);
    EXPECT_EQ(read_bytes(2, quiet_ms), ack);
    send(data);
    EXPECT_EQ(read_bytes(1, quiet_ms), "");
    EXPECT_EQ(state("firmware.loaded_lines"), "1");
    EXPECT_EQ(read_file(path("image")), header + "\n");
}

// A loader jammed after the N-th line that still sends its answer: the N-th
// line's acknowledge comes with 256 stray ones, and later lines are neither
// taken nor answered.
TEST_F(LoaderTest, StrayAcknowledgesComeAtOnceAndLaterLinesGetNone)
{
    start({"--baud", "0", "--loader-stray-acks", "1", "--state", path("state")});
    send("ud");
    ASSERT_EQ(read_bytes(1), ack);
    send(header);
    EXPECT_EQ(read_bytes(257), std::string(257, '\x06'));
    send(data);
    EXPECT_EQ(read_bytes(1, quiet_ms), "");
    EXPECT_EQ(state("firmware.loaded_lines"), "1");
    EXPECT_EQ(read_file(path("image")), header + "\n");
}

} // namespace
