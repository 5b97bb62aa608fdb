// SIGINT, SIGTERM and SIGHUP reach the program at bad moments (a looped table
// in a storm of bells, a firmware download, an open popup): each time it ends
// in order, the motor switched off and the session's settings saved.
#include "e2e.h"

#include "platform/qt/qt_app.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <unistd.h>

namespace {
using e2e::lines_of;
using e2e::without_samples;
using Lines = std::vector<std::string>;

double seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Far above the two seconds the exit takes, far below a hang.
constexpr double ends_within = 15.0;

class Signals : public e2e::ProgramRun {
  protected:
    // Raises `sig` as the action of a step and notes when.
    e2e::Script::Action raise(int sig)
    {
        return [this, sig] {
            if (signalled_at_ < 0)
                signalled_at_ = seconds();
            std::raise(sig);
        };
    }
    // The program's exit status; it ended in time after the first signal.
    int run_to_end(e2e::Script &s)
    {
        const int status = run(s);
        EXPECT_GT(signalled_at_, 0) << "no signal was raised";
        EXPECT_LT(seconds() - signalled_at_, ends_within);
        return status;
    }
    // The settings file holds a whole record, the session's own values.
    void expect_saved(const std::map<int, double> &values)
    {
        const auto saved = e2e::settings_values(program_file("Gyrovan.ini"));
        ASSERT_EQ(saved.size(), 100u);
        EXPECT_EQ(saved[43], 73.0);
        for (const auto &[index, value] : values)
            EXPECT_EQ(saved[std::size_t(index)], value) << "index " << index;
    }
    double signalled_at_ = -1;
};

// A row's exchange is under way and bells pile up behind it when SIGINT
// comes; a second signal comes while the exit sends "off".
TEST_F(Signals, ALoopedTableInABellStormEndsOnSigintAndASecondSignalChangesNothing)
{
    e2e::write_file(program_file("Gyrovan.ini"), e2e::settings_text(e2e::stored_setup));
    ASSERT_TRUE(board_.start({"--baud", "9600", "--bell-delay", "50", "--bell-storm", "12"}));
    const std::string log = board_.log();
    const std::string commands = program_file("commands.log");

    e2e::Script s;
    s.connect_stepper()
        .click(ctl::speed_side_button)
        .wait_for("indexing mode shown",
                  [] {
                      return ui::get_text(ctl::mode_title) == "Indexing Mode" &&
                             qt_app::widget(ctl::step_inputs[0])->isVisible();
                  })
        .type(ctl::step_inputs[0], 200)
        .type(ctl::wait_inputs[0], 50)
        .type(ctl::step_inputs[1], 400)
        .type(ctl::wait_inputs[1], 50)
        .click(ctl::index_loop)
        .wait_for("loop checked", [] { return ui::get_int(ctl::index_loop) == 1; })
        .click(ctl::run_index)
        .step_any_time(
            "a few moves, one of them under way",
            [log] { return e2e::moves_in(lines_of(log)) >= 4; }, raise(SIGINT))
        .step_any_time(
            "the exit sending \"off\"",
            [commands] {
                const Lines sent = lines_of(commands);
                return !sent.empty() && sent.back() == "off";
            },
            raise(SIGTERM));
    EXPECT_EQ(run_to_end(s), 0);

    const Lines lines = without_samples(lines_of(log));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "off");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "off"), 1);
    EXPECT_EQ(e2e::state_of(board_.state())["stepper.enabled"], "0");
    expect_saved({{0, 1500}, {13, 200}, {14, 400}, {25, 50}, {26, 50}, {37, 1}});
}

// The terminal closes in the middle of a download: SIGHUP, and stderr (where
// the outcome popup now goes) leads into a pipe nobody reads. The transfer
// stops as Abort stops it, then the exit runs.
TEST_F(Signals, ADownloadIsAbortedOnSighupAndTheProgramEnds)
{
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    close(pipe_ends[0]);
    const int kept_stderr = dup(STDERR_FILENO);
    auto stderr_nowhere = [&pipe_ends] { dup2(pipe_ends[1], STDERR_FILENO); };

    e2e::write_file(program_file("Gyrovan.ini"), e2e::settings_text(e2e::stored_setup));
    // About 30 s at 9600 baud: far longer than the test waits.
    e2e::write_file(program_file("stepper.s19"), e2e::srecord_image(28 * 1024));
    ASSERT_TRUE(board_.start({"--baud", "9600"}));
    const std::string log = board_.log();

    e2e::Script s;
    s.choose(item::firmware_up_menu(Bar::main))
        .answer("KR4 Firmware Upgrade", "OK to Proceed?", QMessageBox::Yes)
        .step_any_time(
            "twenty image lines sent", [log] { return lines_of(log).size() >= 22; },
            [this, stderr_nowhere] {
                stderr_nowhere();
                raise(SIGHUP)();
            });
    EXPECT_EQ(run_to_end(s), 0);
    dup2(kept_stderr, STDERR_FILENO);
    close(kept_stderr);
    close(pipe_ends[1]);

    const std::string firmware_log = e2e::read_file(program_file("firmware.log"));
    EXPECT_NE(firmware_log.find("-- download aborted after "), std::string::npos);
    auto state = e2e::state_of(board_.state());
    EXPECT_EQ(state["firmware.loads_completed"], "0");
    // the download left the link up: the exit switched the motor off
    EXPECT_EQ(lines_of(board_.log()).back(), "off");
    EXPECT_EQ(lines_of(program_file("commands.log")).back(), "off");
    expect_saved({{0, 1500}, {1, 800}, {2, 900}});
}

// A modal popup open when the signal comes is closed as its No or Cancel
// would close it; what it would have done is not done.
struct OpenPopup {
    const char *name;
    int sig;
    std::string title;
    std::string text;
    std::function<void(e2e::Script &)> open;
};
void PrintTo(const OpenPopup &p, std::ostream *os) { *os << p.name; }

struct SignalsAtAPopup : Signals, ::testing::WithParamInterface<OpenPopup> {};

TEST_P(SignalsAtAPopup, ClosesItAsItsNoWouldAndEnds)
{
    const OpenPopup &p = GetParam();
    e2e::write_file(program_file("Gyrovan.ini"), e2e::settings_text(e2e::stored_setup));
    e2e::write_file(program_file("stepper.s19"), e2e::srecord_image(2 * 1024));
    ASSERT_TRUE(board_.start({"--baud", "0"}));

    e2e::Script s;
    s.connect_stepper();
    p.open(s);
    s.at_popup(p.title, p.text, raise(p.sig));
    EXPECT_EQ(run_to_end(s), 0);

    const Lines lines = without_samples(lines_of(board_.log()));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "off");
    // no image line went out
    for (const auto &line : lines)
        EXPECT_FALSE(line.starts_with("S1")) << line;
    EXPECT_EQ(e2e::state_of(board_.state())["firmware.loads_completed"], "0");
    expect_saved({{0, 1500}, {1, 800}, {2, 900}, {11, 0}});
}

INSTANTIATE_TEST_SUITE_P(
    Popups, SignalsAtAPopup,
    ::testing::Values(
        OpenPopup{"firmware_question_sigint", SIGINT, "KR4 Firmware Upgrade", "OK to Proceed?",
                  [](e2e::Script &s) { s.choose(item::firmware_up_menu(Bar::stepper)); }},
        OpenPopup{"file_chooser_sigterm", SIGTERM, "Load settings", "",
                  [](e2e::Script &s) { s.choose(item::load(Bar::stepper)); }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
