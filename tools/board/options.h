// Command-line options of the board simulator.
#pragma once

#include <optional>
#include <string>

struct Options {
    std::string link_path;  // symlink to the pty slave (empty: none)
    std::string log_path;   // every received line, one per line
    std::string state_path; // key=value state, rewritten after every line
    std::string image_path; // lines stored by the loader

    std::string revision = " 2P1 ";
    bool revision_silent = false;
    std::optional<std::string> revision_after_download;

    bool silent = false;
    long fail_after = -1; // -1: never
    bool wrong_byte = false;

    long baud = 9600;   // 0: no pacing
    bool flood = false; // send random bytes all the time

    long unplug_after = -1;      // -1: never
    double replug_after_ms = -1; // -1: stay unplugged until SIGUSR2

    double bell_delay_ms = -1; // -1: from the motion model
    double late_bell_ms = 0;
    long lose_bell = 0; // 0: none
    long bell_storm = 1;

    long loader_fail_after = -1; // -1: never
    double loader_ack_delay_ms = 0;
    long loader_jam_after = -1;        // -1: never
    long loader_stray_acks_after = -1; // -1: never
    long loader_stall_after = -1;      // -1: never
};

enum class ParseResult { run, help, error };

// Fills `opt` from the command line; on error `error` says why.
ParseResult parse_options(int argc, char **argv, Options &opt, std::string &error);

// The --help text.
std::string usage_text(const char *program);
