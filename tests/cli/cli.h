// The bench command line as a program: simulators to drive, gyrovan-cli run
// to its end, and the files they leave.
#pragma once

#include "tests/process/kit.h"

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace cl {
using kit::lines_of;
using kit::read_file;
using kit::write_file;

// A fresh directory, removed with its object.
class TempDir : public kit::TempDir {
  public:
    TempDir() : kit::TempDir("gyrovan-cli-test") {}
};

// gyrovan-board on link `name` in `dir`, recording NAME.log and NAME.image.
class Board : public kit::Board {
  public:
    Board(const TempDir &dir, const std::string &name)
        : kit::Board({dir.path(name), dir.path(name + ".log"), {}, dir.path(name + ".image")})
    {
    }
};

struct Run {
    int status = -1; // exit status, 128 + signal, -1 when it did not end in time
    std::string out;
    std::string err;
    double seconds = 0; // from the start to its end
};
// gyrovan-cli with `args`, waited for at most `limit` seconds; `signal_after`
// (when positive) sends `sig` that long after the start.
Run run_cli(const std::vector<std::string> &args, double limit = 60, double signal_after = 0,
            int sig = 0);

// A worker run in a child process of this test (the program logic linked
// in), with every message and question of the backend reworded first.
Run run_worker_reworded(const std::vector<std::string> &args);

// The result objects of a --json run, by port: member name to its raw text
// (strings without their quotes).
std::map<std::string, std::map<std::string, std::string>> results(const std::string &json_lines);

// A valid S-record image of about `bytes` bytes, lines ending in LF.
inline std::string srecord_image(std::size_t bytes) { return kit::srecord_image(bytes, "cli"); }
// A log of --log-dir without the header line each run puts above its part.
std::vector<std::string> logged_lines(const std::string &path);
std::string logged_text(const std::string &path);
// The header lines of such a log, one per run.
std::vector<std::string> log_headers(const std::string &path);

// A settings file of 100 values with the settings marker; `values` sets indexes.
std::string settings_text(const std::map<int, double> &values);
} // namespace cl
