// Test fixture: a fresh headless backend, every global at its start value,
// panels loaded, callbacks bound and the command log open in the program dir.
// Include it first in a test file.
#pragma once

// first: GoogleTest's POSIX headers would clash with the `wait` table
#include "tests/support/no_posix_wait.h"

#include "platform/headless/headless.h"
#include "tests/support/fixture_globals.h"
#include "ui/roles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Only the headless backend and the globals reset: nothing loaded or bound,
// no log open. For tests of start-up itself.
struct BareTest : ::testing::Test {
    void SetUp() override;
    void TearDown() override;
};

struct GyrovanTest : ::testing::Test {
    void SetUp() override;
    void TearDown() override;

    // Records of "commands.log" so far, without their line ends.
    std::vector<std::string> log_records();
    // Lines the board received, without their CRs.
    std::vector<std::string> sent() { return headless::line_texts(); }
    // Opens COMn (com_port, made 1 when no port is chosen) with a 0.5 s time-out
    // and switches the connected LED on, as a successful handshake leaves it
    // (the board linked).
    void connect_board();
    // The user's stepper parameters on the panel: acceleration 250, speed
    // 1000, deceleration 300, forward.
    void type_stepper_parameters();
    // Files in the program directory.
    std::string read_file(const std::string &name);
    void write_file(const std::string &name, const std::string &contents);
};
