// What a listener hears beyond names: descriptions that say what a control
// needs (never its code name, unless test drivers ask for those), and the
// changes a sighted user sees, announced once.
#include "backend.h"

#include "platform/qt/qt_app.h"
#include "platform/ui.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QSpinBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {
// Every widget a form names, on every panel.
std::vector<QWidget *> named_widgets()
{
    std::vector<QWidget *> all;
    for (int p = 0; p < static_cast<int>(Panel::count); ++p) {
        QWidget *panel = qt_app::panel_widget(static_cast<Panel>(p));
        all.push_back(panel);
        for (QWidget *w : panel->findChildren<QWidget *>())
            if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
                all.push_back(w);
    }
    return all;
}

bool ids_asked() { return std::getenv("GYROVAN_ACCESSIBLE_IDS") != nullptr; }

QString description_of(QWidget *w)
{
    return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Description);
}

class Heard : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend::load_all());
        if (ids_asked())
            GTEST_SKIP() << "descriptions are code names while GYROVAN_ACCESSIBLE_IDS is set";
    }
    void TearDown() override { backend::hide_all_panels(); }
};

TEST_F(Heard, NoDescriptionIsACodeName)
{
    for (QWidget *w : named_widgets()) {
        const QString d = description_of(w);
        EXPECT_NE(d, w->objectName()) << w->objectName().toStdString();
    }
}

// A number input says its range (and what its tooltip says) after its name;
// a changed maximum is said too.
TEST_F(Heard, NumberInputsDescribeTheirRange)
{
    const struct {
        Ctrl spin;
        const char *description;
    } rows[] = {
        {ctl::acceleration_rate, "1 to 99999"},
        {ctl::voltage1, "Channel A voltage (duty); 0 to 100 %"},
        {ctl::wait_inputs[2], "Move 3: wait before the move, in milliseconds; 0 to 65535"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(description_of(qt_app::widget(row.spin)).toStdString(), row.description)
            << row.spin.name;
    const int maximum = ui::maximum(ctl::running_speed);
    ui::set_maximum(ctl::running_speed, 4000);
    EXPECT_EQ(description_of(qt_app::widget(ctl::running_speed)), QStringLiteral("1 to 4000"));
    ui::set_maximum(ctl::running_speed, maximum);
}

// The hint beside a dimmed Connect is what a listener hears of Connect.
TEST_F(Heard, ADimmedConnectIsDescribedByTheHintBesideIt)
{
    ui::set_text(ctl::connect_note, "Choose the motor type first");
    ui::set_visible(ctl::connect_note, true);
    EXPECT_EQ(description_of(qt_app::widget(ctl::connect)),
              QStringLiteral("Choose the motor type first"));
    ui::set_visible(ctl::connect_note, false);
    EXPECT_NE(description_of(qt_app::widget(ctl::connect)),
              QStringLiteral("Choose the motor type first"));
}

// A note after a panel's title (where a save went) is part of the window's
// name, as a sighted user reads it in the title bar.
TEST_F(Heard, ATitleNoteFollowsThePanelsTitle)
{
    QWidget *main = qt_app::panel_widget(Panel::main);
    const QString title = main->windowTitle();
    ui::set_title_note(Panel::main, "settings saved to /tmp/a.ini");
    EXPECT_EQ(main->windowTitle(), title + QStringLiteral(" — settings saved to /tmp/a.ini"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(main)->text(QAccessible::Name),
              main->windowTitle());
    ui::set_title_note(Panel::main, "");
    EXPECT_EQ(main->windowTitle(), title);
}

// What the announcements said, and how a screen reader gets them: a
// notification in the window that says the words.
class Announced : public Heard {
  protected:
    // The words said by `act`, with the event loop run after it.
    static std::vector<std::string> by(const std::function<void()> &act)
    {
        const std::size_t before = qt_app::announced().size();
        act();
        QCoreApplication::processEvents();
        const auto &all = qt_app::announced();
        return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
    }
    // The notification among a window's children, and what it says.
    static std::string notification_in(Panel p)
    {
        QAccessibleInterface *w = QAccessible::queryAccessibleInterface(qt_app::panel_widget(p));
        for (int i = 0; i < w->childCount(); ++i)
            if (w->child(i)->role() == QAccessible::Notification)
                return w->child(i)->text(QAccessible::Name).toStdString();
        return "(none)";
    }
};

TEST_F(Announced, ChangesOfTheLiveDisplaysAreSaidOnceWhileTheirWindowShows)
{
    for (Panel p : {Panel::main, Panel::stepper, Panel::dc})
        ui::display_panel(p);
    ui::set_text(ctl::run_state, "STOP");
    for (const Ctrl &c : ctl::status_texts)
        ui::set_text(c, "KR4 Not Connected");
    QCoreApplication::processEvents();
    using Said = std::vector<std::string>;
    // the three status lines are one change
    EXPECT_EQ(by([] {
                  for (const Ctrl &c : ctl::status_texts)
                      ui::set_text(c, "KR4 Connected");
              }),
              Said{"Status: KR4 Connected"});
    // the same text again is no change
    EXPECT_EQ(by([] { ui::set_text(ctl::main_status, "KR4 Connected"); }), Said{});
    EXPECT_EQ(by([] { ui::set_text(ctl::run_state, "RUN"); }), Said{"RUN"});
    EXPECT_EQ(by([] { ui::set_text(ctl::run_state, "STOP"); }), Said{"STOP"});
    // a display that is no live one says nothing
    EXPECT_EQ(by([] { ui::set_text(ctl::main_echo, "go"); }), Said{});
    EXPECT_EQ(by([] { ui::announce(Panel::dc, "Channel A running"); }), Said{"Channel A running"});

    // nothing is said from a window that does not show
    ui::hide_panel(Panel::stepper);
    EXPECT_EQ(by([] { ui::set_text(ctl::run_state, "RUN"); }), Said{});
    ui::hide_panel(Panel::dc);
    ui::hide_panel(Panel::main);
    EXPECT_EQ(by([] { ui::announce(Panel::dc, "Channel A stopped"); }), Said{});
    for (const Ctrl &c : ctl::status_texts)
        ui::set_text(c, "KR4 Not Connected");
}

// Test drivers find every control by its code name in its description.
TEST(AccessibleIds, EveryNamedWidgetIsDescribedByItsNameWhenAsked)
{
    if (!ids_asked())
        GTEST_SKIP() << "run with GYROVAN_ACCESSIBLE_IDS=1";
    ASSERT_TRUE(backend::load_all());
    for (QWidget *w : named_widgets())
        EXPECT_EQ(description_of(w), w->objectName()) << w->objectName().toStdString();
    for (const Ctrl &c : {ctl::acceleration_rate, ctl::run_index, ctl::stop_dc1})
        EXPECT_EQ(description_of(qt_app::widget(c)).toStdString(), c.name);
    // a hint and a changed range leave the code names alone
    ui::set_visible(ctl::connect_note, true);
    ui::set_maximum(ctl::running_speed, 4000);
    EXPECT_EQ(description_of(qt_app::widget(ctl::connect)), QStringLiteral("connect"));
    EXPECT_EQ(description_of(qt_app::widget(ctl::running_speed)), QStringLiteral("running_speed"));
}
} // namespace
