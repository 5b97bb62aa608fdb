// The Connected LED is a display: neither a click nor an assistive tool's
// action changes it; only the program sets it.
#include "backend.h"

#include "platform/qt/qt_app.h"
#include "platform/ui.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {
TEST(ConnectedLed, NoUserActionChangesIt)
{
    ASSERT_TRUE(backend::load_all());
    ui::display_panel(Panel::main);
    auto *led = static_cast<QAbstractButton *>(qt_app::widget(ctl::connected_led));
    ASSERT_NE(led, nullptr);

    auto actions_on_it = [led](int which) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(led);
        QAccessibleActionInterface *actions = a ? a->actionInterface() : nullptr;
        if (actions && which < actions->actionNames().size())
            actions->doAction(actions->actionNames()[which]);
    };
    // whatever a screen reader offers on it (Toggle, Press), or a click
    const std::function<void()> ways[] = {
        [&] { actions_on_it(0); },
        [&] { actions_on_it(1); },
        [&] { actions_on_it(2); },
        [led] { led->toggle(); },
        [led] { QTest::mouseClick(led, Qt::LeftButton); },
    };
    for (const auto &way : ways) {
        for (int value : {0, 1}) {
            ui::set_int(ctl::connected_led, value);
            way();
            QCoreApplication::processEvents();
            EXPECT_EQ(ui::get_int(ctl::connected_led), value);
        }
    }
    // still readable as checked by assistive tools
    ui::set_int(ctl::connected_led, 1);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(led)->state().checked);
    ui::set_int(ctl::connected_led, 0);
}
} // namespace
