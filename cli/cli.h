// The bench command line: one command or a steps file on one port or on many
// at once, one worker process per port driving the board through the
// program's own protocol code, with an exit status per outcome and one result
// per port.
#pragma once

#include <string>
#include <vector>

namespace cli {
// Exit statuses, per port and for the whole run (the highest of the ports').
enum Status {
    done = 0,
    internal = 1, // no temporary directory, no "Gyrovan.uir", a worker without a result
    usage = 2,
    cannot_open = 3,
    busy = 4,
    no_answer = 5,
    wrong_byte = 6,
    revision_refused = 7,
    input_refused = 8,
    download_incomplete = 9,
    link_lost = 10,
    timed_out = 11,
    interrupted_int = 130,
    interrupted_term = 143,
};
// The word of a result's "outcome".
const char *outcome_word(int status);
// `text` as a number of at most nine digits from `low` to `high`, no sign.
bool whole_number(const std::string &text, long low, long high, long &value);

// One command with its arguments: the command of the command line, or one
// line of a steps file (`line` from 1; 0 for the command line's).
struct Step {
    int line = 0;
    std::string command;
    std::vector<std::string> args; // the command's own, options taken out
    int passes = 1;                // run-table
    double seconds = 0;            // run-speed
};

struct Options {
    std::vector<std::string> ports; // as given
    bool json = false;
    bool progress_json = false;
    bool quiet = false;
    bool dry_run = false;
    bool any_revision = false;
    std::string log_dir;
    std::string report_dir;
    double timeout = 0; // seconds a port may take; 0: no bound
    int retries = 0;    // further tries of a board that does not answer the first "reset"
    std::string command;
    std::vector<std::string> args; // the command's own
    std::string steps_file;        // for steps
    std::vector<Step> steps;       // what each port runs, in order
    std::string command_text;      // the whole command line, for the logs' headers
    bool help = false;
    bool version = false;
};
// The options before the command in any order, then the command and its
// arguments (for steps, the steps file read and every line checked). False
// with a one-line reason when they do not make a run.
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

// What one step came to.
struct StepResult {
    int line = 0;
    std::string command;
    int exit = done;
    std::string reason;
    double seconds = 0;
    int lines = 0;
    // more members, each `"name":value`, comma-separated (command-specific)
    std::string extra;
    std::string note; // for the readable line of a step that passed
};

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
    std::string note; // for the readable line, when it passed
    long peak_rss_kb = 0;
    int tries = 0; // given when more than one try was allowed
    std::vector<std::string> warnings;
    std::vector<StepResult> steps; // for steps: every step that ran
    bool from_steps_file = false;
};
std::string json_of(const Result &r);
std::string text_of(const Result &r);
std::string json_of(const StepResult &s);

// The serial devices, as the Ports dialog lists them.
int list_devices(bool json);

// One port's work in this process; prints progress and the result on stdout
// as tagged lines and returns the port's status.
int run_worker(const Options &options, const std::string &temp_dir);
// Every port at once, one worker process each (this program started again
// with `worker_flag`, its temporary directory and the arguments); prints the
// results and returns the highest status.
inline constexpr const char *worker_flag = "--worker";
int run_ports(const std::string &self, const Options &options,
              const std::vector<std::string> &args);

int main(int argc, char **argv);
} // namespace cli
