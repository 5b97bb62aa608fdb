// Half-typed numbers in the real backend: windows the program brings up and
// focus moves it makes itself leave the edit as typed and uncommitted; the
// user's Return, or the user acting elsewhere in their own windows, commits it.
#include "backend.h"

#include "platform/popup.h"
#include "platform/qt/qt_app.h"
#include "platform/ui.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <vector>

namespace {
std::vector<int> speeds;
int record_speed(Event e)
{
    if (e == Event::commit)
        speeds.push_back(ui::get_int(ctl::running_speed));
    return 0;
}

class HalfTyped : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend::load_all());
        speeds.clear();
        ui::bind(ctl::running_speed, record_speed);
        ui::set_visible(ctl::running_speed, true);
        ui::set_dimmed(ctl::running_speed, false);
        ui::set_int(ctl::running_speed, 800);
        box = qobject_cast<QSpinBox *>(qt_app::widget(ctl::running_speed));
        ASSERT_NE(box, nullptr);
        activate(Panel::stepper);
    }
    void TearDown() override
    {
        ui::bind(ctl::running_speed, nullptr);
        backend::hide_all_panels();
    }
    // The window comes to the front with the keyboard, as the user's click
    // on it would bring it. The offscreen platform activates a window when it
    // shows it, but skips one it still counts as active from before it was
    // hidden; the widgets are then told directly.
    static void activate(Panel p)
    {
        QWidget *w = qt_app::panel_widget(p);
        ui::display_panel(p);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        QCoreApplication::processEvents();
        if (QApplication::activeWindow() != w)
            QApplication::setActiveWindow(w);
        ASSERT_EQ(QApplication::activeWindow(), w);
    }
    void type_without_return(const char *digits)
    {
        QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_TRUE(backend::settle([this] { return QApplication::focusWidget() == box; }));
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, digits);
    }
    void expect_kept(const char *digits)
    {
        EXPECT_EQ(box->text().toStdString(), digits);
        EXPECT_TRUE(speeds.empty());
    }
    QSpinBox *box = nullptr;
};

TEST_F(HalfTyped, APanelTheProgramRaisesLeavesItUncommitted)
{
    type_without_return("555");
    // the link failure panel of a line the user started takes the keyboard
    activate(Panel::link_failed);
    expect_kept("555");
    // closing it gives the keyboard back to the edit, as it was
    ui::hide_panel(Panel::link_failed);
    activate(Panel::stepper);
    ASSERT_TRUE(backend::settle([this] { return QApplication::focusWidget() == box; }));
    expect_kept("555");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(speeds, std::vector<int>{555});
}

// A result popup the program brings up while the user types elsewhere, as a
// board's answer or a finished download may.
TEST_F(HalfTyped, AResultPopupLeavesItUncommitted)
{
    type_without_return("555");
    bool answered = false;
    QTimer::singleShot(0, qApp, [&answered] {
        ASSERT_TRUE(backend::settle([] { return QApplication::activeModalWidget() != nullptr; }));
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // the user's click on the popup's own button does not count as moving on
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        answered = true;
    });
    popup::message("Warning", "a result");
    EXPECT_TRUE(answered);
    activate(Panel::stepper);
    ASSERT_TRUE(backend::settle([this] { return QApplication::focusWidget() == box; }));
    expect_kept("555");
}

TEST_F(HalfTyped, APanelShownWithoutTheFocusLeavesTheKeyboardWhereItWas)
{
    type_without_return("555");
    ui::display_panel_inactive(Panel::link_failed);
    ASSERT_TRUE(backend::settle([] { return ui::panel_visible(Panel::link_failed); }));
    // a platform that activates it anyway gives the keyboard back at once
    ASSERT_TRUE(backend::settle([this] {
        return QApplication::activeWindow() == qt_app::panel_widget(Panel::stepper) &&
               QApplication::focusWidget() == box;
    }));
    expect_kept("555");
}

TEST_F(HalfTyped, TheProgramsOwnFocusMoveLeavesItForTheUsersNextAction)
{
    ui::set_visible(ctl::home, true);
    ui::set_dimmed(ctl::home, false);
    type_without_return("555");
    ui::set_focus(ctl::run);
    expect_kept("555");
    // the user clicks elsewhere on their panel: the edit commits first
    QTest::mousePress(qt_app::widget(ctl::home), Qt::LeftButton);
    EXPECT_EQ(speeds, std::vector<int>{555});
    QTest::mouseRelease(qt_app::widget(ctl::home), Qt::LeftButton);
    EXPECT_EQ(speeds, std::vector<int>{555});
}

TEST_F(HalfTyped, TheUserMovingToAnotherOfTheirWindowsCommitsIt)
{
    type_without_return("777");
    activate(Panel::main);
    expect_kept("777");
    QTest::mouseClick(qt_app::panel_widget(Panel::main), Qt::LeftButton);
    EXPECT_EQ(speeds, std::vector<int>{777});
}
} // namespace
