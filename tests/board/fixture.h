// Test fixture: the board simulator started by the kit in a fresh directory,
// talked to raw over its link.
#pragma once

#include "tests/process/kit.h"

#include <gtest/gtest.h>

#include <csignal>

#include <memory>
#include <string>
#include <vector>

class BoardProcess : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts gyrovan-board on <dir>/tty, logging to <dir>/log and writing what
    // its loader accepts to <dir>/image, with `args` besides, and opens the link
    // raw. Fails the test when either does not work.
    void start(const std::vector<std::string> &args);
    // Sends SIGTERM (or `sig`) and returns the exit status (-1: did not end).
    int stop(int sig = SIGTERM);
    // Closes the port and opens it again, as a program would.
    void reopen();
    // Sends `sig` to the running simulator.
    void signal(int sig);
    // Whether the open port has hung up: poll() reports POLLHUP and a read
    // brings nothing.
    bool hung_up(int timeout_ms = 5000);

    // Sends the bytes of `line` and a CR.
    void send(const std::string &line);
    // Reads until `count` bytes came or `timeout_ms` passed.
    std::string read_bytes(size_t count, int timeout_ms = 5000);

    std::string path(const std::string &name) const { return dir_.path(name); }
    static std::string read_file(const std::string &file) { return kit::read_file(file); }
    // Value of `key` in the state file, empty when absent.
    std::string state(const std::string &key) const;

    std::string link_path() const { return path("tty"); }
    // The device the simulator printed.
    std::string device() const { return board_ ? board_->device() : std::string(); }

  private:
    void open_port();
    kit::TempDir dir_{"gyrovan-board"};
    std::unique_ptr<kit::Board> board_;
    int fd_ = -1;
};

// How long an answer that should not come is waited for.
constexpr int quiet_ms = 400;
