// What a start costs: the forms hold standard widgets only, so no Designer
// plugin (and none of the Qt Quick libraries one of them pulls in) is loaded
// with them; panels other than the main one are made when first needed.
#include "backend.h"

#include "platform/qt/qt_app.h"
#include "platform/roles.h"
#include "platform/ui.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>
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
bool stepper_panel_made()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("stepper_panel"))
            return true;
    return false;
}
} // namespace

// Only the main panel is made at start; another one is made when first needed.
// What the program wrote to it before is there then, in the order written.
TEST(Footprint, APanelIsMadeWhenFirstNeededWithWhatWasWrittenBefore)
{
    ASSERT_TRUE(backend::load_all());
    if (stepper_panel_made())
        GTEST_SKIP() << "an earlier test in this process needed the stepper panel";
    ui::set_int(ctl::running_speed, 700);
    ui::set_int(ctl::running_speed, 777);
    ui::set_maximum(ctl::running_speed, 750);
    ui::set_visible(ctl::home, false);
    ui::set_dimmed(ctl::disable, true);
    ui::set_text(ctl::run_state, "RUN");
    EXPECT_FALSE(stepper_panel_made()) << "writes alone need no panel";

    // a read makes it, after the writes: the maximum came after the 777
    EXPECT_EQ(ui::get_int(ctl::running_speed), 750);
    EXPECT_TRUE(stepper_panel_made());
    EXPECT_FALSE(ui::visible(ctl::home));
    EXPECT_TRUE(ui::dimmed(ctl::disable));
    EXPECT_EQ(ui::get_text(ctl::run_state), "RUN");
    EXPECT_EQ(qt_app::widget(ctl::running_speed)->property("value").toInt(), 750);
}
