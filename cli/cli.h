// The bench command line: one command on one port or on many at once, one
// worker process per port driving the board through the program's own
// protocol code, with an exit status per outcome and one result per port.
#pragma once

#include <string>
#include <vector>

namespace cli {
// Exit statuses, per port and for the whole run (the highest of the ports').
enum Status {
    done = 0,
    internal = 1, // the worker ended without a result
    usage = 2,
    cannot_open = 3,
    busy = 4,
    no_answer = 5,
    wrong_byte = 6,
    revision_refused = 7,
    input_refused = 8,
    download_incomplete = 9,
    link_lost = 10,
    interrupted_int = 130,
    interrupted_term = 143,
};
// The word of a result's "outcome".
const char *outcome_word(int status);

struct Options {
    std::vector<std::string> ports; // as given
    bool json = false;
    std::string log_dir;
    std::string command;
    std::vector<std::string> args; // the command's own, options taken out
    int passes = 1;                // run-table
    double seconds = 0;            // run-speed
    bool help = false;
    bool version = false;
};
// The options before the command in any order, then the command and its
// arguments. False with a one-line reason when they do not make a command.
bool parse(const std::vector<std::string> &args, Options &options, std::string &why);
std::string usage_text();

// The device a port names: a path, or COM1 to COM4 as the window maps them.
std::string device_of(const std::string &port);
// A file name made of the port, for its logs ("/dev/ttyUSB0" -> "dev_ttyUSB0").
std::string file_name_of(const std::string &port);

// JSON text of a string, quotes included: of UTF-8 text, or of the board's
// bytes, each byte above 0x7F standing for itself (\u0080 to \u00ff).
std::string quoted(const std::string &text);
std::string quoted_bytes(const std::string &bytes);

// The result of one port's work, as its JSON object and its readable line.
struct Result {
    std::string port;
    std::string command;
    int exit = done;
    double seconds = 0;
    int lines = 0;
    bool has_revision = false;
    std::string revision;
    std::string reason;
    // more members, each `"name":value`, comma-separated (command-specific)
    std::string extra;
    long peak_rss_kb = 0;
};
std::string json_of(const Result &r);
std::string text_of(const Result &r);

// The serial devices, as the Ports dialog lists them.
int list_devices(bool json);

// One port's work in this process; prints progress and the result on stdout
// as JSON lines and returns the port's status.
int run_worker(const Options &options);
// Every port at once, one worker process each (this program started again
// with `worker_flag` first); prints the results and returns the highest status.
inline constexpr const char *worker_flag = "--worker";
int run_ports(const std::string &self, const Options &options,
              const std::vector<std::string> &args);

int main(int argc, char **argv);
} // namespace cli
