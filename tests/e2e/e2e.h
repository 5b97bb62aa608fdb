// End-to-end test kit: the board simulator as a process, the program's own run
// driven through its widgets by a script of bounded steps, and file readers.
#pragma once

#include "tests/process/kit.h"
#include "ui/roles.h"

#include <gtest/gtest.h>

#include <QMessageBox>

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QObject;
class QWidget;

namespace e2e {

using kit::lines_of;
using kit::read_file;
using kit::write_file;
// The sampling timer asks for a sample every few seconds; its "adc 1" lines
// fall between the others wherever a test happens to be slow.
std::vector<std::string> without_samples(std::vector<std::string> lines);
// How many move lines ("m …") there are among `lines`.
std::size_t moves_in(const std::vector<std::string> &lines);
// key=value lines of the simulator's state file.
std::map<std::string, std::string> state_of(const std::string &path);

// A fresh directory under the system's temp folder, removed with its object.
class TempDir : public kit::TempDir {
  public:
    TempDir() : kit::TempDir("gyrovan-e2e") {}
};

// gyrovan-board in `dir`: link "board", records "board.log", "state" and
// "image" there, plus whatever options a test adds.
class Simulator : public kit::Board {
  public:
    explicit Simulator(const TempDir &dir)
        : kit::Board(
              {dir.path("board"), dir.path("board.log"), dir.path("state"), dir.path("image")})
    {
    }
};

// A settings file of 100 values, one a line, with the settings marker at index
// 43 and the start values of the carried doubles; `values` sets indexes.
std::string settings_text(const std::map<int, double> &values);
// The numbers of a settings file, in order.
std::vector<double> settings_values(const std::string &path);

// A stored stepper set-up in settings file indexes (speed control mode, COM1,
// the stepper), and the parameter batch it makes on connecting.
inline const std::map<int, double> stored_setup = {
    {0, 1500}, {1, 800}, {2, 900}, {3, 1},  {4, 2},  {5, 3},
    {6, 2},    {9, 0},   {11, 0},  {12, 1}, {37, 0}, {53, 1},
};
inline const std::vector<std::string> stored_batch = {
    "accel 1500", "speed 800", "decel 900", "rev",     "vel",
    "atork 1",    "rtork 2",   "dtork 3",   "htork 1", "half",
};

// A valid S-record image of about `bytes` bytes (see kit::srecord_image).
inline std::string srecord_image(std::size_t bytes) { return kit::srecord_image(bytes, "e2e"); }

// A user's session as a list of steps, run from timers while the program's
// event loop, pauses and popups run. Each step waits, within its own bound,
// until it can act (no callback running, its widget shown and enabled, its
// popup up), then acts. A step that cannot act in time, or a popup nobody
// expected, fails the script, which then closes the program (popups
// declined, SIGTERM) so that run_program() always returns.
class Script {
  public:
    using Check = std::function<bool()>;
    using Action = std::function<void()>;

    Script();
    ~Script();
    Script(const Script &) = delete;
    Script &operator=(const Script &) = delete;

    // Waits for `ready` (with no callback running), then runs `act`.
    Script &step(std::string what, Check ready, Action act = {});
    Script &wait_for(std::string what, Check ready) { return step(std::move(what), ready); }
    // The same, also while a callback runs (inside its pauses and acknowledge
    // waits): for input that reaches the program in the middle of an exchange
    // and for checks that only read.
    Script &step_any_time(std::string what, Check ready, Action act = {});
    Script &wait_any_time(std::string what, Check ready)
    {
        return step_any_time(std::move(what), ready);
    }
    // Mouse click on a control's widget.
    Script &click(const Ctrl &c);
    // Chooses a menu item, as a click in the open menu does.
    Script &choose(const Item &i);
    // Types a number into a spin box and presses Return.
    Script &type(const Ctrl &spin, int value);
    // Moves a closed choice box with the arrow keys until it shows `index`.
    Script &select(const Ctrl &choice, int index);
    // Answers the modal message box with this title whose text starts with `text`.
    Script &answer(std::string title, std::string text,
                   QMessageBox::StandardButton button = QMessageBox::Ok);
    // Runs `act` while the modal popup with this title (and, for a message
    // box, a text that starts with `text`) is open, instead of answering it.
    Script &at_popup(std::string title, std::string text, Action act);
    // Stepper motor type, Connect, and a wait for the connected stepper panel.
    Script &connect_stepper();
    // The orderly exit by the main panel's exit button.
    Script &exit_program() { return click(ctl::exit_all); }

    void start();
    // Failures seen; empty when every step ran.
    const std::vector<std::string> &failures() const { return failures_; }
    bool all_done() const { return next_ == steps_.size(); }

  private:
    struct Step {
        std::string what;
        Check ready;
        Action act;
        std::string popup_title; // a popup step when not empty
        std::string popup_text;
        QMessageBox::StandardButton button = QMessageBox::NoButton;
        bool any_time = false;
    };
    void tick();
    void schedule();
    void fail(const std::string &why);
    void wind_down();

    // Owns the pending tick, so no tick outlives the script.
    std::unique_ptr<QObject> anchor_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    double step_since_ = 0;
    std::vector<std::string> failures_;
    bool winding_down_ = false;
    double wind_down_since_ = 0;
    bool signalled_ = false;
};

// One run of the program in this process, with the real backend offscreen.
// The program keeps its fixed files beside itself, so the test program has a
// directory of its own (tests take turns there); each test starts without them.
class ProgramRun : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Points COM1 at the simulator, runs the script and the program; the
    // program's exit status. Script failures fail the test.
    int run(Script &script);
    // A fixed file of the program, beside it.
    static std::string program_file(const std::string &name);
    // The program itself, copied beside this test's panels (and removed at
    // the end of the test), started in a process of its own, offscreen, with
    // COM1 on the simulator and its stderr into `stderr_path`: its pid, or -1.
    pid_t start_program_process(const std::string &stderr_path);

    TempDir dir_;
    Simulator board_{dir_};
};

} // namespace e2e
