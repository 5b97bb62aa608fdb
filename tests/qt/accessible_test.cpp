// What an assistive tool is told about the panels: each a window or a dialog,
// choice boxes named by their labels, groups by what they hold, value
// displays by their captions.
#include "backend.h"

#include "platform/qt/qt_app.h"
#include "platform/ui.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace {
class Accessible : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(backend::load_all()); }
    void TearDown() override { backend::hide_all_panels(); }
};

QAccessibleInterface *of(QWidget *w) { return QAccessible::queryAccessibleInterface(w); }
QAccessibleInterface *of(const Ctrl &c) { return of(qt_app::widget(c)); }
std::string name_of(QAccessibleInterface *a)
{
    return a ? a->text(QAccessible::Name).toStdString() : "(none)";
}

TEST_F(Accessible, EveryPanelIsAWindowOrADialogNamedByItsTitle)
{
    const struct {
        Panel panel;
        QAccessible::Role role;
    } rows[] = {
        {Panel::main, QAccessible::Window},
        {Panel::stepper, QAccessible::Window},
        {Panel::dc, QAccessible::Window},
        {Panel::about, QAccessible::Dialog},
        {Panel::link_failed, QAccessible::Dialog},
        {Panel::direct_command, QAccessible::Dialog},
        {Panel::documentation, QAccessible::Dialog},
        {Panel::download, QAccessible::Dialog},
        {Panel::line_monitor, QAccessible::Dialog},
        {Panel::user_guide, QAccessible::Dialog},
        {Panel::trend, QAccessible::Dialog},
    };
    for (const auto &row : rows) {
        QWidget *w = qt_app::panel_widget(row.panel);
        ASSERT_NE(w, nullptr);
        SCOPED_TRACE(w->objectName().toStdString());
        QAccessibleInterface *a = of(w);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), row.role);
        EXPECT_EQ(a->text(QAccessible::Name), w->windowTitle());
    }
}

TEST_F(Accessible, ChoiceBoxesAreNamedByTheirLabelAndGiveTheirChoiceAsValue)
{
    for (const Ctrl &c : {ctl::com_settings, ctl::direction_selection, ctl::document_selector}) {
        SCOPED_TRACE(std::string(c.name));
        QAccessibleInterface *a = of(c);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::ComboBox);
        EXPECT_EQ(a->text(QAccessible::Name), qt_app::widget(c)->accessibleName());
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty());
        ASSERT_NE(a->actionInterface(), nullptr);
        EXPECT_TRUE(a->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::showMenuAction()));
    }
    ui::set_int(ctl::com_settings, 3);
    EXPECT_EQ(of(ctl::com_settings)->text(QAccessible::Value), QStringLiteral("COM3"));
    EXPECT_EQ(name_of(of(ctl::com_settings)), "Port");
}

TEST_F(Accessible, GroupsAreNamedByWhatTheyHold)
{
    for (const auto &[group, name] : {std::pair{"dcm1_current_group", "Channel A current limit"},
                                      std::pair{"dcm2_current_group", "Channel B current limit"}}) {
        auto *w = qt_app::panel_widget(Panel::dc)->findChild<QWidget *>(QLatin1String(group));
        ASSERT_NE(w, nullptr) << group;
        EXPECT_EQ(name_of(of(w)), name);
    }
}

// "Status: KR4 Connected", and the caption alone while a display is empty,
// never the name of the group around it.
TEST_F(Accessible, ValueDisplaysAreNamedByTheirCaption)
{
    ui::set_text(ctl::main_status, "KR4 Connected");
    EXPECT_EQ(name_of(of(ctl::main_status)), "Status: KR4 Connected");
    ui::set_text(ctl::revision_display, "");
    EXPECT_EQ(name_of(of(ctl::revision_display)), "Firmware revision");
    ui::set_text(ctl::main_echo, "go");
    EXPECT_EQ(name_of(of(ctl::main_echo)), "Last command: go");
    for (const Ctrl &c : {ctl::stepper_status, ctl::dc_status}) {
        ui::set_text(c, "KR4 Not Connected");
        EXPECT_EQ(name_of(of(c)), "Status: KR4 Not Connected") << c.name;
    }
}
} // namespace
