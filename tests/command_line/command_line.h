// The bench command line as a program: simulators to drive, gyrovan-cli run
// to its end, and the files they leave.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace cl {
std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &text);
std::vector<std::string> lines_of(const std::string &path);

// A fresh directory, removed with its object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    std::string path(const std::string &name) const { return dir_ + "/" + name; }

  private:
    std::string dir_;
};

// gyrovan-board on link `name` in `dir`, recording NAME.log and NAME.image.
class Board {
  public:
    Board(const TempDir &dir, std::string name) : dir_(dir), name_(std::move(name)) {}
    ~Board();
    Board(const Board &) = delete;
    Board &operator=(const Board &) = delete;
    bool start(const std::vector<std::string> &options);
    std::string link() const { return dir_.path(name_); }
    std::string log() const { return dir_.path(name_ + ".log"); }
    std::string image() const { return dir_.path(name_ + ".image"); }

  private:
    const TempDir &dir_;
    std::string name_;
    pid_t pid_ = -1;
};

struct Run {
    int status = -1; // exit status, 128 + signal, -1 when it did not end in time
    std::string out;
    std::string err;
};
// gyrovan-cli with `args`, waited for at most `limit` seconds; `signal_after`
// (when positive) sends `sig` that long after the start.
Run run_cli(const std::vector<std::string> &args, double limit = 60, double signal_after = 0,
            int sig = 0);

// The result objects of a --json run, by port: member name to its raw text
// (strings without their quotes).
std::map<std::string, std::map<std::string, std::string>> results(const std::string &json_lines);

// A valid S-record image of about `bytes` bytes, lines ending in LF.
std::string srecord_image(std::size_t bytes);
// A settings file of 100 values with the settings marker; `values` sets indexes.
std::string settings_text(const std::map<int, double> &values);
} // namespace cl
