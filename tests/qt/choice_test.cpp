// Level buttons (step mode, phase currents, motor type, DC limits) show the
// chosen one as checked: to assistive tools, and on screen by a fill that
// stands out from the others' at 3:1, with text that reads well on it in
// light and dark palettes, dimmed when dimmed.
#include "backend.h"
#include "desktop/dark_palette.h"

#include "platform/qt/qt_app.h"
#include "platform/ui.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QMap>
#include <QPalette>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {
std::vector<Ctrl> level_buttons()
{
    std::vector<Ctrl> found;
    for (const Ctrl &c : ctl::all_controls)
        if (c.kind == Kind::toggle)
            found.push_back(c);
    return found;
}

std::string where(const Ctrl &c) { return std::string(c.name); }

double luminance(QRgb rgb)
{
    auto channel = [](int v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) +
           0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Drawn {
    QRgb face = 0;         // the commonest colour inside the frame
    double contrast = 1.0; // of the pixel that stands out from the face most
};

// A button as drawn, inside its frame.
Drawn drawn(QWidget *button)
{
    const QImage image = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect inside =
        QRect(QPoint(0, 0), image.size() / image.devicePixelRatio()).adjusted(4, 4, -4, -4);
    QMap<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    Drawn d;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            d.face = it.key();
        }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        d.contrast = std::max(d.contrast, contrast(d.face, it.key()));
    return d;
}

class Choices : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(backend::load_all()); }
    void TearDown() override
    {
        for (const Ctrl &c : level_buttons()) {
            ui::set_dimmed(c, false);
            ui::set_int(c, 0);
        }
        // The forms start with the first level of each group on.
        for (const Ctrl &c :
             {ctl::full_step_sel, ctl::torque_buttons[0][0], ctl::torque_buttons[1][0],
              ctl::torque_buttons[2][0], ctl::torque_buttons[3][0], ctl::dc_current_buttons[0][0],
              ctl::dc_current_buttons[1][0]})
            ui::set_int(c, 1);
    }
};
} // namespace

TEST_F(Choices, ChosenLevelReadsAsCheckedToAssistiveTools)
{
    const std::vector<Ctrl> buttons = level_buttons();
    ASSERT_GE(buttons.size(), 2u + 16u + 2u + 6u);
    for (const Ctrl &c : buttons) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(qt_app::widget(c));
        ASSERT_NE(a, nullptr) << where(c);
        // a checkable button: announced as a check box, checked or not
        EXPECT_EQ(a->role(), QAccessible::CheckBox) << where(c);
        for (int on : {1, 0, 1}) {
            ui::set_int(c, on);
            const QAccessible::State state = a->state();
            EXPECT_TRUE(state.checkable) << where(c);
            EXPECT_EQ(bool(state.checked), on == 1) << where(c) << " set to " << on;
        }
        ui::set_dimmed(c, true);
        EXPECT_TRUE(a->state().disabled) << where(c);
        EXPECT_TRUE(a->state().checked) << where(c);
        ui::set_dimmed(c, false);
    }
}

TEST_F(Choices, ChosenLevelIsDrawnCheckedWithReadableTextInLightAndDarkPalettes)
{
    const QPalette light = QApplication::palette();
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? dark_palette() : light);
        QCoreApplication::processEvents();
        const char *palette = dark ? "dark" : "light";
        for (const Ctrl &c : level_buttons()) {
            QWidget *w = qt_app::widget(c);
            ui::set_int(c, 0);
            const Drawn off = drawn(w);
            ui::set_int(c, 1);
            const Drawn on = drawn(w);
            // Checked differs by its fill, not only in other letters, at 3:1
            // against the others.
            EXPECT_NE(on.face, off.face) << where(c) << ", " << palette << " palette";
            EXPECT_GE(contrast(on.face, off.face), 3.0)
                << where(c) << ", " << palette << " palette";
            EXPECT_GE(on.contrast, 4.5) << where(c) << ", " << palette << " palette";

            ui::set_dimmed(c, true);
            EXPECT_LT(drawn(w).contrast, on.contrast)
                << where(c) << ", " << palette << " palette: a dimmed choice looks dimmed";
            ui::set_dimmed(c, false);
        }
    }
    QApplication::setPalette(light);
    QCoreApplication::processEvents();
}
