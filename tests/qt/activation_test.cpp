// Every way a user presses a button, check box or toggle, or chooses a menu
// item, commits exactly once, and while another callback runs the commit
// waits for it to end.
#include "backend.h"

#include "platform/dispatch.h"
#include "platform/qt/qt_app.h"
#include "platform/ui.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {
std::vector<std::string> seen;

int record_home(Event e)
{
    if (e == Event::commit)
        seen.push_back("home");
    return 0;
}
int record_loop(Event e)
{
    if (e == Event::commit)
        seen.push_back(ui::get_int(ctl::index_loop) ? "loop on" : "loop off");
    return 0;
}
int record_half(Event e)
{
    if (e == Event::commit)
        seen.push_back(ui::get_int(ctl::half_step_sel) ? "half on" : "half off");
    return 0;
}
void record_load(Panel) { seen.push_back("load"); }

QWindow *stepper_window() { return qt_app::panel_widget(Panel::stepper)->windowHandle(); }

void focus_and_key(const Ctrl &c, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    qt_app::widget(c)->setFocus();
    QTest::keyClick(stepper_window(), Qt::Key(key), mods);
}

void accessible(const Ctrl &c, const QString &action)
{
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(qt_app::widget(c));
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->actionInterface()->actionNames().contains(action)) << c.name;
    a->actionInterface()->doAction(action);
}

struct Way {
    const char *name;
    void (*act)();
    const char *commit; // what the callback records
};

void PrintTo(const Way &c, std::ostream *os) { *os << c.name; }

// Labels from ui/stepper.ui ("Hom&e", "&Loop", "H&alf step") and the stepper
// bar's Ctrl+O; the accessible actions are those each widget offers.
const Way ways[] = {
    {"click on Home", [] { QTest::mouseClick(qt_app::widget(ctl::home), Qt::LeftButton); }, "home"},
    {"Space on Home", [] { focus_and_key(ctl::home, Qt::Key_Space); }, "home"},
    {"Return on Home", [] { focus_and_key(ctl::home, Qt::Key_Return); }, "home"},
    {"Enter on Home", [] { focus_and_key(ctl::home, Qt::Key_Enter, Qt::KeypadModifier); }, "home"},
    {"Alt+E for Home", [] { QTest::keyClick(stepper_window(), Qt::Key_E, Qt::AltModifier); },
     "home"},
    {"Press action on Home",
     [] { accessible(ctl::home, QAccessibleActionInterface::pressAction()); }, "home"},
    {"Space on Loop", [] { focus_and_key(ctl::index_loop, Qt::Key_Space); }, "loop on"},
    {"Alt+L for Loop", [] { QTest::keyClick(stepper_window(), Qt::Key_L, Qt::AltModifier); },
     "loop on"},
    {"Toggle action on Loop",
     [] { accessible(ctl::index_loop, QAccessibleActionInterface::toggleAction()); }, "loop on"},
    {"Space on Half step", [] { focus_and_key(ctl::half_step_sel, Qt::Key_Space); }, "half on"},
    {"Alt+A for Half step", [] { QTest::keyClick(stepper_window(), Qt::Key_A, Qt::AltModifier); },
     "half on"},
    {"Toggle action on Half step",
     [] { accessible(ctl::half_step_sel, QAccessibleActionInterface::toggleAction()); }, "half on"},
    {"Ctrl+O for File > Load",
     [] { QTest::keyClick(stepper_window(), Qt::Key_O, Qt::ControlModifier); }, "load"},
};

class Activation : public ::testing::TestWithParam<Way> {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend::load_all());
        ui::bind(ctl::home, record_home);
        ui::bind(ctl::index_loop, record_loop);
        ui::bind(ctl::half_step_sel, record_half);
        ui::bind(item::load(Bar::stepper), record_load);
        ui::display_panel(Panel::stepper);
        QWidget *panel = qt_app::panel_widget(Panel::stepper);
        panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
        for (const Ctrl &c : {ctl::home, ctl::index_loop, ctl::half_step_sel}) {
            ui::set_visible(c, true);
            ui::set_dimmed(c, false);
            ui::set_int(c, 0);
        }
        ui::set_bar_dimmed(Bar::stepper, false);
        seen.clear();
    }
    void TearDown() override
    {
        for (const Ctrl &c : {ctl::home, ctl::index_loop, ctl::half_step_sel})
            ui::bind(c, nullptr);
        ui::bind(item::load(Bar::stepper), MenuCallback{nullptr});
        backend::hide_all_panels();
    }

    // One commit, and no second one behind it (what is posted runs in one pass).
    static void expect_one_commit(const char *commit)
    {
        ASSERT_TRUE(backend::settle([] { return !seen.empty(); }));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(seen, std::vector<std::string>{commit});
    }
};

TEST_P(Activation, CommitsOnceWhenIdle)
{
    GetParam().act();
    expect_one_commit(GetParam().commit);
}

// The delayed clicks of shortcuts and accessible actions come from a timer
// inside the running callback's waits; this one waits as an exchange does.
TEST_P(Activation, WaitsForARunningCallbackAndThenCommitsOnce)
{
    std::size_t during = 99;
    dispatch::run([&] {
        GetParam().act();
        QTest::qWait(300);
        during = seen.size();
    });
    EXPECT_EQ(during, 0u);
    expect_one_commit(GetParam().commit);
}

INSTANTIATE_TEST_SUITE_P(Ways, Activation, ::testing::ValuesIn(ways),
                         [](const ::testing::TestParamInfo<Way> &info) {
                             std::string name;
                             for (const char *c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

} // namespace

namespace {
// Run and Stop as the program's own behave: each dims itself and undims the
// other, and each sends a line, which keeps the program busy for a moment.
std::vector<std::string> presses;
int exchanges_at_once = 0;
int most_at_once = 0;
void exchange()
{
    most_at_once = std::max(most_at_once, ++exchanges_at_once);
    QTest::qWait(5);
    --exchanges_at_once;
}
int fake_run(Event e)
{
    if (e != Event::commit)
        return 0;
    presses.push_back("run");
    ui::set_dimmed(ctl::run, true);
    ui::set_dimmed(ctl::stop, false);
    exchange();
    return 0;
}
int fake_stop(Event e)
{
    if (e != Event::commit)
        return 0;
    presses.push_back("stop");
    ui::set_dimmed(ctl::stop, true);
    ui::set_dimmed(ctl::run, false);
    exchange();
    return 0;
}

// A hundred presses of Run and Stop by their Alt letters, delivered at once
// as the keys queued during a long exchange are once it ends: each acts on
// the panel the one before left, and the last one, a Stop, is not lost.
TEST(RapidPresses, AltRAndAltTInABurstAlternateAndEndStopped)
{
    ASSERT_TRUE(backend::load_all());
    ui::bind(ctl::run, fake_run);
    ui::bind(ctl::stop, fake_stop);
    ui::display_panel(Panel::stepper);
    QWidget *panel = qt_app::panel_widget(Panel::stepper);
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    for (const Ctrl &c : {ctl::run, ctl::stop})
        ui::set_visible(c, true);
    ui::set_dimmed(ctl::run, false);
    ui::set_dimmed(ctl::stop, true);

    for (int i = 0; i < 50; ++i) {
        QTest::keyClick(stepper_window(), Qt::Key_R, Qt::AltModifier);
        QTest::keyClick(stepper_window(), Qt::Key_T, Qt::AltModifier);
    }
    // what waits behind the last one runs in one pass
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    EXPECT_EQ(presses.size(), 100u);
    EXPECT_EQ(presses.empty() ? "" : presses.back(), "stop");
    EXPECT_TRUE(ui::dimmed(ctl::stop));
    EXPECT_EQ(most_at_once, 1);
    ui::bind(ctl::run, nullptr);
    ui::bind(ctl::stop, nullptr);
    backend::hide_all_panels();
}

// More clicks than are ever held wait behind one long callback: the oldest
// make way, so the Stop that came last still runs.
TEST(RapidPresses, AStormOfHeldClicksKeepsTheLastStop)
{
    ASSERT_TRUE(backend::load_all());
    ui::bind(ctl::run, fake_run);
    ui::bind(ctl::stop, fake_stop);
    ui::display_panel(Panel::stepper);
    for (const Ctrl &c : {ctl::run, ctl::stop}) {
        ui::set_visible(c, true);
        ui::set_dimmed(c, false);
    }
    presses.clear();
    auto *run = static_cast<QAbstractButton *>(qt_app::widget(ctl::run));
    auto *stop = static_cast<QAbstractButton *>(qt_app::widget(ctl::stop));
    dispatch::run([&] {
        for (int i = 0; i < 1000; ++i)
            run->click();
        stop->click();
    });

    EXPECT_EQ(presses, (std::vector<std::string>{"run", "stop"}));
    ui::bind(ctl::run, nullptr);
    ui::bind(ctl::stop, nullptr);
    backend::hide_all_panels();
}
} // namespace
