// An idle program sleeps: no timer of the panels runs unless what it serves
// is shown (the line monitor's list) or was started by the program.
#include "backend.h"

#include "platform/qt/qt_app.h"
#include "platform/ui.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
QWidget *owning_widget(QObject *o)
{
    for (o = o->parent(); o != nullptr; o = o->parent())
        if (o->isWidgetType())
            return static_cast<QWidget *>(o);
    return nullptr;
}

// The running timers the panels' widgets own (directly or through an object
// of theirs, such as a list's model), named by that widget.
std::vector<std::string> running_timers()
{
    std::vector<std::string> running;
    for (QWidget *w : QApplication::allWidgets())
        for (QTimer *t : w->findChildren<QTimer *>())
            if (t->isActive() && owning_widget(t) == w)
                running.push_back(w->objectName().toStdString());
    return running;
}

class Idle : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend::load_all());
        backend::hide_all_panels();
    }
    void TearDown() override { backend::hide_all_panels(); }
};

TEST_F(Idle, OnlyAShownLineMonitorPollsItsList)
{
    ui::display_panel(Panel::main);
    ui::display_panel(Panel::stepper);
    QCoreApplication::processEvents();
    EXPECT_EQ(running_timers(), std::vector<std::string>{});

    ui::display_panel(Panel::line_monitor);
    QCoreApplication::processEvents();
    EXPECT_EQ(running_timers(), std::vector<std::string>{"monitor_rows"});

    ui::hide_panel(Panel::line_monitor);
    QCoreApplication::processEvents();
    EXPECT_EQ(running_timers(), std::vector<std::string>{});
}
} // namespace
