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

// Labels from ui/stepper.ui ("Hom&e", "&Loop", "H&alf step") and the stepper
// bar's Ctrl+O; the accessible actions are those each widget offers.
const Way ways[] = {
    {"click on Home", [] { QTest::mouseClick(qt_app::widget(ctl::home), Qt::LeftButton); },
     "home"},
    {"Space on Home", [] { focus_and_key(ctl::home, Qt::Key_Space); }, "home"},
    {"Return on Home", [] { focus_and_key(ctl::home, Qt::Key_Return); }, "home"},
    {"Enter on Home", [] { focus_and_key(ctl::home, Qt::Key_Enter, Qt::KeypadModifier); },
     "home"},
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
    {"Alt+A for Half step",
     [] { QTest::keyClick(stepper_window(), Qt::Key_A, Qt::AltModifier); }, "half on"},
    {"Toggle action on Half step",
     [] { accessible(ctl::half_step_sel, QAccessibleActionInterface::toggleAction()); },
     "half on"},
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
