// The command line's backend: controls kept in memory with the forms' ranges
// and start values, questions answered by the command, the real serial port
// and clock, no display. One process drives one device.
#pragma once

#include "platform/controls.h"
#include "platform/ports.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cli_backend {
// The input ranges and start values of the program's forms, read from
// "Gyrovan.uir" at `uir_path`, so a value set from a file is held as the
// window's input would hold it. False when the file cannot be read.
bool load_forms(const std::string &uir_path, const ui::Forms &forms);

// The one device this process drives: every port number opens it.
void set_device(const std::string &path);
// Whether the last open failed, and why.
bool open_failed();
ports::OpenError last_open_error();
// Whether the device hung up or vanished since it was opened.
bool device_lost();

// Fixed file names resolve in `dir`, except names given a path of their own.
void set_program_dir(const std::string &dir);
void map_file(const std::string &name, const std::string &path);
void set_config_dir(const std::string &dir);
// The user's configuration folder as the window finds it (its port mapping).
std::string user_config_dir();

// The command's answer to each Yes/No question.
using Answer = std::function<bool(std::string_view title, std::string_view text)>;
void set_answer(Answer answer);
struct Message {
    std::string title;
    std::string text;
    std::string detail;
};
// Every message's and question's words pass through `reword` before they
// are kept or answered (a test rewords them all: no outcome may hang on them).
void set_rewording(std::function<std::string(std::string_view)> reword);
// Every message the program showed, in order.
const std::vector<Message> &messages();

// The progress bar of a download, 0 to 10000, each time it is set.
void on_progress(std::function<void(int)> watcher);

// SIGINT, SIGTERM and SIGALRM (a time limit) make ui::exit_requested()
// true; the signal caught first, or 0.
// Also has notifications kept during a callback run from wait_until().
void catch_signals();
int signal_caught();

// Reads the port and delivers its bells (one kept notification, then `done()`
// asked again) until `deadline` (clk::now() seconds), `done()` says so, or a
// signal comes.
void wait_until(double deadline, const std::function<bool()> &done);
} // namespace cli_backend
