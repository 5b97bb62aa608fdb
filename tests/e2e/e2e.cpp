// The end-to-end kit: simulator process, scripted session, program run, files.
#include "e2e.h"

#include "platform/dispatch.h"
#include "platform/files.h"
#include "platform/qt/qt_app.h"
#include "shell/shell.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMenuBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {
namespace {
// How long one step may wait before the script gives up on it.
constexpr double step_limit = 30.0;
// How long a failed script waits for the program to close before it ends the process.
constexpr double wind_down_limit = 30.0;
// Each tick takes at most one step, so a step starts at the earliest one tick after the one before
// it.
constexpr int tick_ms = 10;

// The steady clock keeps a change of the system's time from stretching or cutting a limit; only
// differences between two readings mean anything.
double seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Names a popup in a failure message: title and text for a message box, the class name for other
// modal widgets. The pointer must not be null.
std::string describe(QWidget *modal)
{
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
        // Appended piece by piece: GCC 12 at -O3 takes "literal" + string for an overlap.
        std::string text = "\"";
        text += box->windowTitle().toStdString();
        text += "\": \"";
        text += box->text().toStdString();
        text += '"';
        return text;
    }
    return modal->metaObject()->className();
}

// Where a user clicks a control: a check box on its box, anything else in its middle.
QPoint click_point(QWidget *w)
{
    // A check box reacts on its indicator and label only, so a click in the middle of a wide one
    // can miss. The style works out where the indicator lies from the widget's own state and
    // rectangle.
    auto *box = qobject_cast<QCheckBox *>(w);
    if (!box)
        return w->rect().center();
    QStyleOptionButton option;
    option.initFrom(box);
    return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center();
}

// Null counts as not usable, so a widget that is not there, or a cast that failed in the caller,
// makes a step wait until its limit instead of crashing.
bool usable(QWidget *w) { return w && w->isVisible() && w->isEnabled(); }
} // namespace

std::size_t moves_in(const std::vector<std::string> &lines)
{
    // The blank belongs to the prefix: it keeps out other commands that merely begin with an m.
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [](const auto &l) { return l.starts_with("m "); }));
}

std::vector<std::string> without_samples(std::vector<std::string> lines)
{
    std::erase(lines, std::string("adc 1"));
    return lines;
}

std::map<std::string, std::string> state_of(const std::string &path)
{
    std::map<std::string, std::string> state;
    // Splits at the first equals sign, so a value may hold more of them. Lines without one are
    // skipped, and a repeated key keeps its last value.
    for (const std::string &line : lines_of(path))
        if (auto eq = line.find('='); eq != std::string::npos)
            state[line.substr(0, eq)] = line.substr(eq + 1);
    return state;
}

std::string settings_text(const std::map<int, double> &values)
{
    std::map<int, double> all = {{38, 150.0}, {40, 24.0}, {43, 73.0}};
    // Values from the caller replace the defaults at the same index. Indexes outside 0 to 99 never
    // reach the text.
    for (const auto &[index, value] : values)
        all[index] = value;
    std::string text;
    char line[32];
    for (int i = 0; i < 100; ++i) {
        // Ten columns, right-aligned, with six significant digits: 1500 becomes six blanks and
        // 1500.
        std::snprintf(line, sizeof line, "%10g\n", all.contains(i) ? all[i] : 0.0);
        text += line;
    }
    return text;
}

std::vector<double> settings_values(const std::string &path)
{
    std::vector<double> values;
    // A line that holds no number reads as 0 and still takes its place, so positions keep matching
    // line numbers.
    for (const std::string &line : lines_of(path))
        values.push_back(std::strtod(line.c_str(), nullptr));
    return values;
}

Script &Script::step(std::string what, Check ready, Action act)
{
    // The braces follow the member order of Step. The empty popup title is what marks this as an
    // ordinary step for tick().
    steps_.push_back({std::move(what), std::move(ready), std::move(act), {}, {}, {}, false});
    return *this;
}

Script &Script::step_any_time(std::string what, Check ready, Action act)
{
    step(std::move(what), std::move(ready), std::move(act));
    steps_.back().any_time = true;
    return *this;
}

Script &Script::connect_stepper()
{
    return click(ctl::stepper_button)
        .click(ctl::connect)
        .wait_for("connected, stepper panel shown", [] {
            return ui::get_int(ctl::connected_led) == 1 && ui::panel_visible(Panel::stepper);
        });
}

Script &Script::click(const Ctrl &c)
{
    std::string name(c.name);
    // The script is put together before the program runs, so the control is captured by value and
    // its widget is looked up only when the step's turn comes.
    return step(
        "click " + name, [c] { return usable(qt_app::widget(c)); },
        [c] {
            QWidget *w = qt_app::widget(c);
            QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, click_point(w));
        });
}

Script &Script::choose(const Item &i)
{
    return step(
        "choose " + std::string(i.name),
        [i] {
            QAction *a = qt_app::action(i);
            QMenuBar *bar = qt_app::bar_widget(i.bar);
            // trigger() goes straight to the action and does not ask about the menu bar, so a
            // disabled bar has to hold the step back here.
            return a && a->isEnabled() && a->isVisible() && bar && bar->isEnabled();
        },
        [i] { qt_app::action(i)->trigger(); });
}

Script &Script::type(const Ctrl &spin, int value)
{
    return step(
        "type " + std::to_string(value) + " into " + std::string(spin.name),
        [spin] { return usable(qobject_cast<QSpinBox *>(qt_app::widget(spin))); },
        [spin, value] {
            auto *box = qobject_cast<QSpinBox *>(qt_app::widget(spin));
            // Selecting everything first makes the digits replace the old number: with 24 in the
            // box, typing 40 gives 40 and not a mix of both. Return then commits the value.
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, QString::number(value));
            QTest::keyClick(box, Qt::Key_Return);
        });
}

Script &Script::select(const Ctrl &choice, int index)
{
    return step(
        "select item " + std::to_string(index) + " of " + std::string(choice.name),
        [choice] { return usable(qobject_cast<QComboBox *>(qt_app::widget(choice))); },
        [choice, index] {
            auto *box = qobject_cast<QComboBox *>(qt_app::widget(choice));
            // One key press moves one item, so going from item 3 to item 1 takes two Ups. The
            // guard ends the loop for an index the box can't reach.
            for (int guard = 0; guard < 64 && box->currentIndex() != index; ++guard)
                QTest::keyClick(box, box->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
        });
}

Script &Script::answer(std::string title, std::string text, QMessageBox::StandardButton button)
{
    Step s;
    // Must come before the moves below, which leave title and text without their contents.
    s.what = "answer \"" + title + "\": \"" + text + "\"";
    s.popup_title = std::move(title);
    s.popup_text = std::move(text);
    s.button = button;
    steps_.push_back(std::move(s));
    return *this;
}

Script &Script::at_popup(std::string title, std::string text, Action act)
{
    Step s;
    s.what = "at popup \"" + title + "\": \"" + text + "\"";
    // A popup step with an action makes tick() run it in place of pressing a button. The popup
    // stays open unless the action closes it, and is then matched against the next step.
    s.act = std::move(act);
    s.popup_title = std::move(title);
    s.popup_text = std::move(text);
    steps_.push_back(std::move(s));
    return *this;
}

void Script::start()
{
    if (!anchor_)
        anchor_ = std::make_unique<QObject>();
    // The first step's limit counts from here, not from when the script was written.
    step_since_ = seconds();
    schedule();
}

void Script::schedule()
{
    QTimer::singleShot(tick_ms, anchor_.get(), [this] { tick(); });
}

void Script::fail(const std::string &why)
{
    failures_.push_back(why);
    // Only the first failure starts the wind-down clock; a later one would otherwise push the
    // final limit back.
    if (!winding_down_) {
        winding_down_ = true;
        wind_down_since_ = seconds();
    }
}

// Declines every popup and asks the program to end as SIGTERM would, from
// wherever it is; a program that still runs much later ends the process.
void Script::wind_down()
{
    // One popup is declined per tick, and the signal waits until none is open. Popups that the
    // shutdown itself brings up are declined by later ticks in the same way.
    if (QWidget *modal = QApplication::activeModalWidget()) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        return;
    }
    if (!signalled_) {
        signalled_ = true;
        std::raise(SIGTERM);
    }
    if (seconds() - wind_down_since_ > wind_down_limit) {
        // _Exit runs no destructors or exit handlers and run() never gets to report, so the
        // failures are printed and flushed here.
        for (const std::string &f : failures_)
            std::fprintf(stderr, "e2e: %s\n", f.c_str());
        std::fprintf(stderr, "e2e: the program did not end; giving up\n");
        std::fflush(stderr);
        std::_Exit(3);
    }
}

void Script::tick()
{
    // Ticks go on until the event loop ends, also while a callback runs
    // (in its pauses and popups): that is when popups are answered.
    schedule();
    if (winding_down_) {
        wind_down();
        return;
    }
    QWidget *modal = QApplication::activeModalWidget();
    if (next_ == steps_.size()) {
        if (modal)
            fail("popup after the last step: " + describe(modal));
        return;
    }
    // This reference lasts while the step's action runs, so an action must not add steps: growing
    // the vector could move the function being executed.
    Step &s = steps_[next_];
    const std::string where = "step " + std::to_string(next_ + 1) + " (" + s.what + "): ";
    const bool popup_step = !s.popup_title.empty();
    if (modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        const bool acting = popup_step && s.act;
        // The title must match exactly, the text only at its start: "Save" fits "Save changes?". A
        // modal widget that is no message box can only be met by a step with an action.
        const bool expected = popup_step && (box || acting) &&
                              modal->windowTitle().toStdString() == s.popup_title &&
                              (!box || box->text().toStdString().starts_with(s.popup_text));
        if (!expected) {
            fail(where + "unexpected popup " + describe(modal));
            return;
        }
        if (acting) {
            // Advance before acting: the action may run an event loop of its own, and a tick in
            // there would otherwise take the same step again.
            ++next_;
            step_since_ = seconds();
            s.act();
            return;
        }
        // The box is not null here, since without an action only a message box counts as expected.
        QAbstractButton *b = box->button(s.button);
        if (!b) {
            fail(where + "the popup has no such button");
            return;
        }
        ++next_;
        step_since_ = seconds();
        b->click();
        return;
    }
    // With no popup open, a popup step just waits for one. For ordinary steps the busy test comes
    // first, so their check is not even called while a callback runs, unless the step is marked
    // any_time.
    const bool ready = !popup_step && (s.any_time || !dispatch::busy()) && (!s.ready || s.ready());
    if (!ready) {
        if (seconds() - step_since_ > step_limit)
            fail(where + "not possible within " + std::to_string(int(step_limit)) + " s");
        return;
    }
    ++next_;
    // The next step's time starts before this action runs: an action that takes 10 s leaves the
    // next step 20 of its 30 s.
    step_since_ = seconds();
    if (s.act)
        s.act();
}

Script::Script() = default;
Script::~Script() = default;

void ProgramRun::SetUp()
{
    // The program's panels, globals and event loop exist once per process.
    static bool ran = false;
    if (ran)
        GTEST_SKIP() << "one program run per process: run through ctest or with --gtest_filter";
    ran = true;
    ASSERT_FALSE(dir_.dir().empty());
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The user's own configuration (port mapping, options) stays out of it.
    setenv("XDG_CONFIG_HOME", dir_.path("config").c_str(), 1);
    // QApplication keeps references to argc and argv, so they must live as long as it does; hence
    // static.
    static int argc = 1;
    static char name[] = "test_e2e";
    static char *argv[] = {name, nullptr};
    qt_app::set_arguments(argc, argv);
    // Kept to the end of the process: the program's widgets outlive the run.
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
    for (const char *f :
         {"commands.log", "Gyrovan.lock", "Gyrovan.ini", "Default_Gyrovan.ini", "firmware.log",
          "stepper.s19", "Gyrovan.html", "Gyrovan.chm", "KT502.pdf"})
        std::filesystem::remove(program_file(f));
}

void ProgramRun::TearDown()
{
    board_.stop();
    std::error_code ignored;
    std::filesystem::remove(program_file("gyrovan"), ignored);
}

pid_t ProgramRun::start_program_process(const std::string &stderr_path)
{
    // The result is -1 when the copy fails and also when fork() does. Otherwise the caller has to
    // wait for the process.
    std::error_code error;
    std::filesystem::copy_file(GYROVAN_BIN_DIR "/gyrovan", program_file("gyrovan"),
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error)
        return -1;
    const std::string program = program_file("gyrovan");
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl() took effect, its death signal would never come; a
        // changed parent pid shows that case.
        if (getppid() != parent)
            _exit(127);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("GYROVAN_COM1", board_.link().c_str(), 1);
        const int err = open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, STDERR_FILENO);
        execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        // Reached only when execl() failed. _exit keeps the child from running the exit handlers
        // and flushing the buffers it inherited from the test.
        _exit(127);
    }
    return pid;
}

int ProgramRun::run(Script &script)
{
    setenv("GYROVAN_COM1", board_.link().c_str(), 1);
    // This only queues the first tick; steps begin once run_program() has its event loop going.
    script.start();
    const int status = run_program();
    for (const std::string &f : script.failures())
        ADD_FAILURE() << f;
    // Catches a program that ended early without any step having failed.
    EXPECT_TRUE(script.all_done()) << "the program ended before the script did";
    return status;
}

std::string ProgramRun::program_file(const std::string &name) { return files::full_path(name); }

} // namespace e2e
