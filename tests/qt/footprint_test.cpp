// What a start costs: the forms hold standard widgets only, so no Designer
// plugin (and none of the Qt Quick libraries one of them pulls in) is loaded
// with them; panels other than the main one are made when first needed.
#include "backend.h"

#include "platform/charts.h"
#include "platform/qt/qt_app.h"
#include "platform/ui.h"
#include "tests/support/control_reading.h"
#include "ui/roles.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

TEST(Footprint, LoadingThePanelsLoadsNoDesignerPlugin)
{
    ASSERT_TRUE(backend::load_all());
    std::ifstream maps("/proc/self/maps");
    ASSERT_TRUE(maps.is_open());
    std::string line;
    while (std::getline(maps, line)) {
        EXPECT_EQ(line.find("/designer/"), std::string::npos) << line;
        EXPECT_EQ(line.find("libQt6Quick"), std::string::npos) << line;
        EXPECT_EQ(line.find("libQt6Qml"), std::string::npos) << line;
    }
}

namespace {
bool panel_made(const char *name)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String(name))
            return true;
    return false;
}
bool stepper_panel_made() { return panel_made("stepper_panel"); }

// What the program reads of every control of a panel that holds a value,
// by name (charts, timelines, tables, timers and pages show, they hold no
// value the program reads back).
std::map<std::string, Reading> readings(Panel p)
{
    std::map<std::string, Reading> read;
    for (const Ctrl &c : program_forms.controls) {
        if (c.panel != p || c.kind == Kind::graph || c.kind == Kind::timeline ||
            c.kind == Kind::table || c.kind == Kind::timer || c.kind == Kind::page ||
            c.kind == Kind::area)
            continue;
        read[std::string(c.name)] = read_control(c);
    }
    return read;
}

bool made(Panel p)
{
    return panel_made(
        (std::string(program_forms.panels[static_cast<std::size_t>(p)].form) + "_panel").c_str());
}
} // namespace

// Only the main panel is made at start; another one is made when first
// needed (shown, a timer of it started), not for a write or a read. A read
// meanwhile is answered from the form and what the program wrote, and gives
// what the panel gives once made: what was written is there then, as if
// written in turn.
TEST(Footprint, APanelIsMadeWhenFirstNeededWithWhatWasWrittenBefore)
{
    ASSERT_TRUE(backend::load_all());
    if (stepper_panel_made())
        GTEST_SKIP() << "an earlier test in this process needed the stepper panel";
    ui::set_int(ctl::running_speed, 700);
    ui::set_int(ctl::running_speed, 777);
    ui::set_maximum(ctl::running_speed, 750);
    // raised again: a spin box clamped the 777 when its maximum dropped
    ui::set_maximum(ctl::running_speed, 900);
    ui::set_tooltip(ctl::home, "not now");
    ui::set_visible(ctl::home, false);
    ui::set_dimmed(ctl::disable, true);
    ui::set_text(ctl::run_state, "RUN");
    ui::set_double(ctl::accel_time_display, 0.8333333333333334);
    ui::set_int(ctl::step_inputs[0], 70000);
    ui::set_int(ctl::index_loop, 5);
    // the exit stops the sampling timer; it has not run without its panel
    ui::set_timer_enabled(ctl::timer, false);
    // a chart's note, a timeline
    ui::set_graph_note(ctl::accel_graph, "not started");
    Timeline timeline;
    timeline.caption = "two moves";
    timeline.lanes = 2;
    ui::set_timeline(ctl::index_timeline, timeline);
    ui::set_timeline_marker(ctl::index_timeline, 2);

    EXPECT_EQ(ui::get_int(ctl::running_speed), 750) << "the maximum came after the 777";
    EXPECT_EQ(ui::maximum(ctl::running_speed), 900);
    EXPECT_EQ(ui::get_int(ctl::acceleration_rate), 100) << "as the form starts it";
    EXPECT_EQ(ui::get_text(ctl::run_state), "RUN");
    EXPECT_EQ(ui::get_text(ctl::accel_time_display), "0.833333");
    EXPECT_FALSE(ui::timer_enabled(ctl::timer));
    const auto before = readings(Panel::stepper);
    EXPECT_FALSE(stepper_panel_made()) << "writes and reads need no panel";

    ASSERT_TRUE(qt_app::panel_widget(Panel::stepper));
    EXPECT_TRUE(stepper_panel_made());
    const auto after = readings(Panel::stepper);
    for (const auto &[name, reading] : before)
        EXPECT_EQ(after.at(name), reading) << name << " reads otherwise once made";
    EXPECT_EQ(qt_app::widget(ctl::home)->toolTip(), QStringLiteral("not now"));
    EXPECT_FALSE(ui::visible(ctl::home));
    EXPECT_TRUE(ui::dimmed(ctl::disable));
    EXPECT_FALSE(ui::timer_enabled(ctl::timer));
    EXPECT_EQ(qt_app::widget(ctl::running_speed)->property("value").toInt(), 750);
    const auto *note = qt_app::widget(ctl::accel_graph)->findChild<QLabel *>("accel_graph_note");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text(), QStringLiteral("not started"));
    const QWidget *lanes =
        qt_app::widget(ctl::index_timeline)->findChild<QWidget *>("timeline_view");
    ASSERT_TRUE(lanes);
    EXPECT_EQ(lanes->accessibleDescription(), QStringLiteral("two moves"));
}

// Every panel's controls read the same before and after it is made, from
// their forms alone: each form's start values (ranges, checked buttons, a
// choice's base, texts, suffixes, dimmed and hidden widgets) are read as the
// toolkit makes them.
TEST(Footprint, EveryUnmadePanelReadsAsItsFormMakesIt)
{
    ASSERT_TRUE(backend::load_all());
    int compared = 0;
    for (std::size_t i = 0; i < program_forms.panels.size(); ++i) {
        const auto p = static_cast<Panel>(i);
        if (made(p))
            continue;
        const auto before = readings(p);
        EXPECT_FALSE(made(p)) << program_forms.panels[i].form;
        ASSERT_TRUE(qt_app::panel_widget(p));
        const auto after = readings(p);
        for (const auto &[name, reading] : before) {
            EXPECT_EQ(after.at(name), reading)
                << program_forms.panels[i].form << ": " << name << " unmade, then made";
            ++compared;
        }
    }
    if (compared == 0)
        GTEST_SKIP() << "earlier tests in this process made every panel";
}

// A panel's menu bar is made with the panel; what the program did to its
// items before (check marks, tooltips, dimming, the stop items kept usable)
// is there then, as if done to the bar itself.
TEST(Footprint, AMenuBarIsMadeWithItsPanelWithWhatWasDoneToItsItemsBefore)
{
    ASSERT_TRUE(backend::load_all());
    if (panel_made("dc_panel"))
        GTEST_SKIP() << "an earlier test in this process needed the DC panel";
    const Item close_panel = item::exit_panel(Bar::dc);
    const Item expert = item::expert_mode(Bar::dc);
    const Item about = item::about(Bar::dc);
    const Item disconnect = item::disconnect(Bar::dc);
    ui::keep_usable_in_dimmed_bar(close_panel);
    ui::set_checked(expert, true);
    ui::set_tooltip(about, "the board's web page");
    ui::set_bar_dimmed(Bar::dc, true);
    ui::set_dimmed(disconnect, true); // asked for under the dimmed bar
    ui::set_dimmed(about, false);
    ui::set_bar_dimmed(Bar::dc, false);
    EXPECT_TRUE(ui::checked(expert));
    EXPECT_TRUE(ui::dimmed(disconnect));
    EXPECT_FALSE(ui::dimmed(about));
    ui::set_bar_dimmed(Bar::dc, true);
    EXPECT_FALSE(ui::dimmed(close_panel)) << "a stop item stays usable";
    EXPECT_TRUE(ui::dimmed(about));
    ui::set_bar_dimmed(Bar::dc, false);
    EXPECT_FALSE(panel_made("dc_panel")) << "writes and reads need no panel";

    ASSERT_TRUE(qt_app::panel_widget(Panel::dc));
    EXPECT_TRUE(ui::checked(expert));
    EXPECT_TRUE(panel_made("dc_panel"));
    EXPECT_FALSE(ui::bar_dimmed(Bar::dc));
    EXPECT_TRUE(ui::dimmed(disconnect));
    EXPECT_FALSE(ui::dimmed(about));
    EXPECT_EQ(qt_app::action(about)->toolTip(), QStringLiteral("the board's web page"));
    ui::set_bar_dimmed(Bar::dc, true);
    EXPECT_FALSE(ui::dimmed(close_panel)) << "a stop item stays usable";
    EXPECT_TRUE(ui::dimmed(about));
    ui::set_bar_dimmed(Bar::dc, false);
    EXPECT_FALSE(ui::dimmed(about));
    EXPECT_TRUE(ui::dimmed(disconnect));
}
