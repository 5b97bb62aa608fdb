// Controls of the real backend: commits come from the user only, once per
// finished edit; values and attributes read back as the program wrote them.
#include "backend.h"
#include "desktop/dark_palette.h"

#include "platform/dispatch.h"
#include "platform/qt/qt_app.h"
#include "platform/ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
int commits = 0;
int seen_value = 0;
Ctrl seen_ctrl = ctl::connect;

int count_speed(Event e)
{
    if (e == Event::commit) {
        ++commits;
        seen_value = ui::get_int(ctl::running_speed);
    }
    return 0;
}

int count_any(Event e)
{
    if (e == Event::commit)
        ++commits;
    return 0;
}

class Controls : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend::load_all());
        commits = 0;
        seen_value = 0;
    }
};

template <typename W> W *as(const Ctrl &c) { return qobject_cast<W *>(qt_app::widget(c)); }

TEST_F(Controls, TypedNumberCommitsOnceAtReturnAndNotAgainOnLeaving)
{
    ui::bind(ctl::running_speed, count_speed);
    ui::display_panel(Panel::stepper);
    ui::set_int(ctl::running_speed, 100);
    auto *box = as<QSpinBox>(ctl::running_speed);
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->selectAll();

    QTest::keyClicks(box, "500");
    EXPECT_EQ(commits, 0) << "keystrokes alone are no commit";
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(seen_value, 500);

    ui::set_focus(ctl::acceleration_rate);
    QCoreApplication::processEvents();
    EXPECT_EQ(commits, 1);

    // an arrow step is a finished edit of its own
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(commits, 2);
    EXPECT_EQ(seen_value, 501);
    ui::bind(ctl::running_speed, nullptr);
}

TEST_F(Controls, ValuesSetByTheProgramRunNoCallback)
{
    const Ctrl watched[] = {ctl::running_speed,       ctl::dir_dc1,
                            ctl::index_loop,          ctl::half_step_sel,
                            ctl::send_direct_command, ctl::com_settings};
    for (const Ctrl &c : watched)
        ui::bind(c, count_any);

    ui::set_int(ctl::running_speed, 1234);
    ui::set_double(ctl::running_speed, 999.9);
    ui::set_maximum(ctl::running_speed, 900); // clamps the value: still no commit
    ui::set_maximum(ctl::running_speed, 10000);
    ui::set_int(ctl::dir_dc1, 1);
    ui::set_int(ctl::dir_dc1, 0);
    ui::set_int(ctl::index_loop, 1);
    ui::set_int(ctl::half_step_sel, 1);
    ui::set_int(ctl::half_step_sel, 0);
    ui::set_text(ctl::send_direct_command, "rv");
    ui::set_int(ctl::com_settings, 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(commits, 0);

    // the same controls operated by the user do commit
    QTest::mouseClick(as<QCheckBox>(ctl::index_loop), Qt::LeftButton);
    QTest::mouseClick(as<QPushButton>(ctl::half_step_sel), Qt::LeftButton);
    QTest::keyClick(as<QComboBox>(ctl::dir_dc1), Qt::Key_Down);
    QTest::keyClick(as<QLineEdit>(ctl::send_direct_command), Qt::Key_Return);
    EXPECT_EQ(commits, 4);
    EXPECT_EQ(ui::get_int(ctl::index_loop), 0);
    EXPECT_EQ(ui::get_int(ctl::half_step_sel), 1);
    EXPECT_EQ(ui::get_int(ctl::dir_dc1), 1);
    for (const Ctrl &c : watched)
        ui::bind(c, nullptr);
}

// Port numbers from a settings file may match no item (0 when none was ever
// chosen, 9 from an edited file); the choice then shows nothing but keeps it.
TEST_F(Controls, ChoiceKeepsAValueWithoutAnItem)
{
    struct Case {
        int value;
        int index; // shown item, -1 for none
    };
    // port selector items COM1..COM4, value base 1
    const Case cases[] = {{3, 2}, {0, -1}, {9, -1}, {1, 0}, {4, 3}, {5, -1}};
    auto *combo = as<QComboBox>(ctl::com_settings);
    ASSERT_NE(combo, nullptr);
    for (const Case &c : cases) {
        ui::set_int(ctl::com_settings, c.value);
        EXPECT_EQ(ui::get_int(ctl::com_settings), c.value);
        EXPECT_EQ(combo->currentIndex(), c.index) << "value " << c.value;
    }
}

TEST_F(Controls, NumberDisplaysShowDoublesReadablyAndIntsExactly)
{
    struct Case {
        double value;
        const char *shown;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // derived times and step counts of the stepper panel
    const Case cases[] = {{0.8333333333333334, "0.833333"},
                          {0.5, "0.5"},
                          {1250.0, "1250"},
                          {0.004, "0.004"},
                          {-2.5, "-2.5"},
                          {inf, "inf"},
                          {123456.75, "123457"},
                          {0.0, "0"}};
    for (const Case &c : cases) {
        ui::set_double(ctl::accel_time_display, c.value);
        EXPECT_EQ(ui::get_text(ctl::accel_time_display), c.shown);
        // the value itself is kept whole, not the rounded text
        EXPECT_EQ(ui::get_double(ctl::accel_time_display), c.value);
    }
    ui::set_int(ctl::accel_steps_display, 123456789);
    EXPECT_EQ(ui::get_text(ctl::accel_steps_display), "123456789");
    EXPECT_EQ(ui::get_int(ctl::accel_steps_display), 123456789);
    EXPECT_TRUE(as<QLineEdit>(ctl::accel_steps_display)->isReadOnly());
}

TEST_F(Controls, LedShowsStateButTakesNoInput)
{
    ui::display_panel(Panel::main);
    auto *led = as<QCheckBox>(ctl::connected_led);
    ASSERT_NE(led, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(led->window()));
    ui::set_int(ctl::connected_led, 1);
    EXPECT_TRUE(led->isChecked());

    // a click where the LED is goes past it
    QWindow *window = led->window()->windowHandle();
    const QPoint at = led->mapTo(led->window(), led->rect().center());
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
    EXPECT_EQ(ui::get_int(ctl::connected_led), 1);
    EXPECT_EQ(led->focusPolicy(), Qt::NoFocus);
    ui::set_int(ctl::connected_led, 0);
    EXPECT_EQ(ui::get_int(ctl::connected_led), 0);
    backend::hide_all_panels();
}

TEST_F(Controls, AttributesReadBack)
{
    // visibility is the control's own, also while its panel is hidden
    ui::hide_panel(Panel::stepper);
    EXPECT_TRUE(ui::visible(ctl::run_state));
    ui::set_visible(ctl::run_state, false);
    EXPECT_FALSE(ui::visible(ctl::run_state));
    ui::set_visible(ctl::run_state, true);
    EXPECT_TRUE(ui::visible(ctl::run_state));

    ui::set_dimmed(ctl::run, true);
    EXPECT_TRUE(ui::dimmed(ctl::run));
    EXPECT_FALSE(qt_app::widget(ctl::run)->isEnabled());
    ui::set_dimmed(ctl::run, false);
    EXPECT_FALSE(ui::dimmed(ctl::run));

    ui::set_maximum(ctl::progress_bar, 10000);
    EXPECT_EQ(ui::maximum(ctl::progress_bar), 10000);
    ui::set_int(ctl::progress_bar, 2400);
    EXPECT_EQ(ui::get_int(ctl::progress_bar), 2400);

    ui::set_tooltip(ctl::connect, "COM1: /dev/ttyS0");
    EXPECT_EQ(qt_app::widget(ctl::connect)->toolTip(), "COM1: /dev/ttyS0");

    ui::set_text(ctl::main_status, "KR4 Connected");
    EXPECT_EQ(ui::get_text(ctl::main_status), "KR4 Connected");
}

TEST_F(Controls, TextColourAndHighlightShowOnTheLabel)
{
    auto *label = as<QLabel>(ctl::main_status);
    ASSERT_NE(label, nullptr);
    ui::set_text_color(ctl::main_status, 0xFF0000);
    ui::set_highlight(ctl::main_status, true);
    label->ensurePolished();
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_TRUE(label->font().bold());
    const QColor lit = label->palette().color(QPalette::Window);

    ui::set_text_color(ctl::main_status, 0);
    ui::set_highlight(ctl::main_status, false);
    label->ensurePolished();
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    // the form's own font stays; the highlight's background goes
    EXPECT_NE(label->palette().color(QPalette::Window), lit);
}

double luminance(const QColor &c)
{
    auto lin = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// "KR4 Connected" stays red, on a background from the palette that reads at
// 4.5:1 or better, in a light and in a dark palette.
TEST_F(Controls, TheConnectedStatusReadsInTheLightAndTheDarkPalette)
{
    const QPalette before = QApplication::palette();
    const QPalette dark = dark_palette();
    const struct {
        const char *name;
        QPalette palette;
    } palettes[] = {{"light", QApplication::style()->standardPalette()}, {"dark", dark}};
    auto *label = as<QLabel>(ctl::main_status);
    ASSERT_NE(label, nullptr);
    for (const auto &p : palettes) {
        SCOPED_TRACE(p.name);
        QApplication::setPalette(p.palette);
        ui::set_text(ctl::main_status, "KR4 Connected");
        ui::set_text_color(ctl::main_status, 0xFF0000);
        ui::set_highlight(ctl::main_status, true);
        label->ensurePolished();
        const QColor text = label->palette().color(QPalette::WindowText);
        const QColor ground = label->palette().color(QPalette::Window);
        EXPECT_EQ(text, QColor(255, 0, 0));
        EXPECT_GE(contrast(text, ground), 4.5) << ground.name().toStdString();
        // painted so: the label fills its background
        const QImage shot = label->grab().toImage();
        EXPECT_EQ(shot.pixelColor(1, 1), ground);
        ui::set_highlight(ctl::main_status, false);
        ui::set_text_color(ctl::main_status, 0);
    }
    QApplication::setPalette(before);
}

// Inside a callback (a transfer polling for its abort button) a click is only
// recorded; a toggle it flipped is put back, as the program never saw it.
TEST_F(Controls, ClicksDuringACallbackAreRecordedNotRun)
{
    ui::bind(ctl::half_step_sel, count_any);
    ui::set_int(ctl::half_step_sel, 0);
    dispatch::begin_poll();
    bool polled = false;
    dispatch::run([&] {
        QTest::mouseClick(as<QPushButton>(ctl::abort_download), Qt::LeftButton);
        QTest::mouseClick(as<QPushButton>(ctl::half_step_sel), Qt::LeftButton);
        ui::poll_input();
        polled = dispatch::polled(ctl::abort_download);
    });
    dispatch::end_poll();
    EXPECT_TRUE(polled);
    EXPECT_EQ(commits, 0);
    EXPECT_EQ(ui::get_int(ctl::half_step_sel), 0);
    ui::bind(ctl::half_step_sel, nullptr);
}
} // namespace
