// What the tests that run the board simulator share: a fresh directory, whole
// files read and written, an S-record image, and the simulator as a process.
#pragma once

#include <sys/types.h>

#include <csignal>

#include <cstddef>
#include <string>
#include <vector>

namespace kit {
std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &text);
// The lines of a text file, without their line ends.
std::vector<std::string> lines_of(const std::string &path);

// A fresh directory under the system's temp folder, removed with its object;
// `prefix` starts its name.
class TempDir {
  public:
    explicit TempDir(const std::string &prefix);
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    std::string path(const std::string &name) const { return dir_ + "/" + name; }
    // Empty when no directory could be made.
    const std::string &dir() const { return dir_; }

  private:
    std::string dir_;
};

// A valid S-record image of about `bytes` bytes: an S0 header holding `name`,
// S1 data records of 32 bytes with correct checksums, an S9 end record; every
// line ends in LF.
std::string srecord_image(std::size_t bytes, const std::string &name);

// gyrovan-board as a process, on `link`, recording the other files (no state
// file when `state` is empty); stopped with its object.
class Board {
  public:
    struct Files {
        std::string link;
        std::string log;
        std::string state;
        std::string image;
    };
    explicit Board(Files files) : files_(std::move(files)) {}
    ~Board();
    Board(const Board &) = delete;
    Board &operator=(const Board &) = delete;

    // True once the simulator runs and its link exists.
    bool start(const std::vector<std::string> &options);
    // `sig` (SIGTERM unless told), then its exit status (-1: it did not end
    // in time).
    int stop(int sig = SIGTERM);

    std::string link() const { return files_.link; }
    std::string log() const { return files_.log; }
    std::string state() const { return files_.state; }
    std::string image() const { return files_.image; }
    // Its process (to stop and continue it: a board still powering up).
    pid_t pid() const { return pid_; }
    // The device it printed once its link was up.
    const std::string &device() const { return device_; }

  private:
    Files files_;
    pid_t pid_ = -1;
    std::string device_;
};
} // namespace kit
