// Reaching things by keyboard alone: Tab and Shift+Tab go through every control of
// the Ports dialog, its buttons included, and round to the first again; the
// line monitor's table is browsed from its newest row.
#include "backend.h"

#include "platform/ports.h"
#include "platform/qt/qt_app.h"
#include "platform/ui.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {
// What has the keyboard, as a listener would hear it named.
std::string focus_name()
{
    QWidget *w = QApplication::focusWidget();
    if (!w)
        return "(none)";
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return button->text().remove(QLatin1Char('&')).toStdString();
    // the editor inside a choice box stands for it
    if (w->objectName().isEmpty() && w->parentWidget())
        w = w->parentWidget();
    return w->objectName().toStdString();
}

TEST(KeyboardReach, TabReachesEveryButtonOfThePortsDialog)
{
    ASSERT_TRUE(backend::load_all());
    ui::display_panel(Panel::main);
    std::vector<std::string> reached, back;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(backend::settle([] { return QApplication::activeModalWidget() != nullptr; }));
        auto *dialog = static_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        dialog->findChild<QWidget *>(QStringLiteral("ports_devices"))->setFocus();
        for (int i = 0; i < 9; ++i) {
            reached.push_back(focus_name());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        for (int i = 0; i < 9; ++i) {
            back.push_back(focus_name());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        }
        dialog->reject();
    });
    ui::show_ports_dialog();
    // in reading order, the buttons as they stand left to right, then round
    const std::vector<std::string> expected{"ports_devices", "ports_com1", "ports_com2",
                                            "ports_com3",    "ports_com4", "Refresh",
                                            "Save",          "Cancel",     "ports_devices"};
    EXPECT_EQ(reached, expected);
    // Shift+Tab from where Tab left it, the same stops the other way round
    const std::vector<std::string> expected_back{"ports_com1", "ports_devices", "Cancel",
                                                 "Save",       "Refresh",       "ports_com4",
                                                 "ports_com3", "ports_com2",    "ports_com1"};
    EXPECT_EQ(back, expected_back);
    backend::hide_all_panels();
}
} // namespace

namespace {
// Rows 0 to 29 of a table the test keeps.
std::uint64_t thirty() { return 30; }
std::uint64_t none() { return 0; }
std::string cell(std::uint64_t row, int) { return "line " + std::to_string(row); }
const char *const header[] = {"Line"};
const TableSource rows{1, header, thirty, none, none, none, cell, nullptr};

// The line monitor's table, reached by Tab, starts browsing at the newest
// row, and a screen reader is told that row.
TEST(KeyboardReach, TheMonitorsTableIsBrowsedFromTheNewestRow)
{
    ASSERT_TRUE(backend::load_all());
    ui::set_table_source(ctl::monitor_rows, &rows);
    ui::set_table_following(ctl::monitor_rows, true);
    ui::display_panel(Panel::line_monitor);
    auto *table = static_cast<QTableView *>(qt_app::widget(ctl::monitor_rows));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(table->window()));
    QCoreApplication::processEvents();

    table->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(backend::settle([table] { return table->hasFocus(); }));
    EXPECT_EQ(table->currentIndex().row(), 29);
    EXPECT_TRUE(ui::table_following(ctl::monitor_rows));
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(table);
    ASSERT_NE(a->focusChild(), nullptr);
    EXPECT_EQ(a->focusChild()->text(QAccessible::Name), QStringLiteral("line 29"));

    // looking back from there stops the following, as scrolling up does
    QTest::keyClick(table, Qt::Key_Up);
    EXPECT_EQ(table->currentIndex().row(), 28);
    EXPECT_FALSE(ui::table_following(ctl::monitor_rows));

    ui::set_table_following(ctl::monitor_rows, true);
    ui::set_table_source(ctl::monitor_rows, nullptr);
    backend::hide_all_panels();
}
} // namespace
