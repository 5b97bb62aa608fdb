// The command line's one table of commands (name, arguments, help line,
// handler), and the port a handler drives: one board's worth of state in this
// worker process, with the checks and endings every command shares.
#pragma once

#include "cli/cli.h"
#include "link/link.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {
class Port;

struct Command {
    const char *name;
    const char *arguments; // as the usage text shows them
    const char *help;
    int least; // arguments
    int most;  // -1: no bound
    // Whether it may set a motor turning: every ending sends what stops it, then "off".
    bool moves_motor;
    // Runs the step on the port; leaves its outcome in the port's step result.
    void (*run)(Port &port, const Step &step);
    // The lines a dry run says the step would send (the input files checked).
    std::vector<std::string> (*plan)(Port &port, const Step &step);
};
std::span<const Command> command_table();
const Command *find_command(std::string_view name);

// The words of a command as written in a steps file: blanks between words,
// "double" or 'single' quotes around a word with blanks.
std::vector<std::string> split_words(std::string_view line, std::string &why);
// A command and its arguments checked into a step; false with the reason.
bool make_step(const std::vector<std::string> &words, int line, Step &step, std::string &why);
// The steps of a steps file, every line checked; false with the first line's reason.
bool read_steps_file(const std::string &file, std::vector<Step> &steps, std::string &why);

// The handlers, one file each.
void probe(Port &port, const Step &step);
void configure(Port &port, const Step &step);
void flash(Port &port, const Step &step);
void run_speed(Port &port, const Step &step);
void run_table(Port &port, const Step &step);
void send(Port &port, const Step &step);
void off(Port &port, const Step &step);
std::vector<std::string> probe_plan(Port &port, const Step &step);
std::vector<std::string> configure_plan(Port &port, const Step &step);
std::vector<std::string> flash_plan(Port &port, const Step &step);
std::vector<std::string> run_speed_plan(Port &port, const Step &step);
std::vector<std::string> run_table_plan(Port &port, const Step &step);
std::vector<std::string> send_plan(Port &port, const Step &step);
std::vector<std::string> off_plan(Port &port, const Step &step);
// The lines of the connection a configure makes with `settings` loaded, in
// the mode given (-1: the file's); empty when the file is refused.
std::vector<std::string> configured_plan(Port &port, const std::string &settings, int mode);

// Facts of the run for the bench record.
struct InputFile {
    std::string path;
    long long size = -1;
    std::string sha256;
};

class Port {
  public:
    explicit Port(const Options &options) : o(options) {}
    const Options &o;
    Result r;
    StepResult step; // the step under way
    std::vector<InputFile> images;
    std::vector<InputFile> settings;

    // A new step: its lines and outcome are counted from here.
    void begin_step(const Step &s);
    // Lines of the step that reached the port (not those offered to a closed one).
    int step_lines() const;
    // Move lines ("m ") of the step.
    int step_moves() const;

    bool interrupted() const;
    // The status the link's state gives for the step so far, with its reason
    // in the step result; done when nothing failed.
    int link_status();
    // Fails the step: status and reason.
    void fail(int status, const std::string &reason);
    bool failed() const { return step.exit != done; }

    // The revision the board last replied, into the result.
    void take_revision();
    // "reset" and "rv" as the window's re-check sends them, the reply into
    // the result; false when the link failed on the way (the step's status
    // says how), else `check` holds what the reply was.
    bool check_revision_again(RevisionCheck &check);
    // The settings file loaded as the window loads one; false (status 8)
    // when it is refused.
    bool load_settings(const std::string &file);
    // The image read and checked as the download checks it; false (status
    // 8) when it is refused. `sendable` gets what would go out.
    bool check_image(const std::string &file, std::string *sendable = nullptr);
    // Connect as the window's Connect button does, in the mode given (-1:
    // the settings file's); false when it did not set up (the status set).
    bool connect_board(int mode);
    // Opens the port as a connection does; false (with the status) when it did not open.
    bool open_only();
    // The ending of a command that may have moved a motor: what runs is
    // stopped, the deceleration waited for unless `hurry`, then "off". A
    // board in its loader, a closed or lost port get nothing.
    void motors_off(bool hurry);
    // Whether the step's first line was a "reset" that got no answer (a
    // board still powering up).
    bool first_reset_unanswered() const;
    // Whether the step has ended with motors_off().
    bool switched_off() const { return switched_off_; }

    // Progress of the step, 0 to 100, said when it moves on.
    void progress(int percent);

  private:
    std::uint64_t first_line_ = 0; // the monitor's last line before the step
    int step_number_ = 0;
    bool switched_off_ = false;
};
} // namespace cli
