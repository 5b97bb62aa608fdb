// Pauses of the real backend keep the window alive (paint, timers) but hold
// user input back until they end; polling delivers it.
#include "backend.h"

#include "shell/platform/clock.h"
#include "shell/platform/qt/qt_app.h"
#include "shell/platform/ui.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

// The toolkit's window-system entry point: exported, but its header is not
// installed. It queues input the way a real display connection does, which is
// what a pause must hold back (the test helpers deliver input at once).
class QWindowSystemInterface {
  public:
    struct AsynchronousDelivery;
    template <typename Delivery>
    static bool handleKeyEvent(QWindow *window, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                               const QString &text = QString(), bool autorep = false,
                               ushort count = 1);
};

namespace {
class KeyCounter : public QObject {
  public:
    int keys = 0;

  protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress && watched->isWindowType())
            ++keys;
        return false;
    }
};

TEST(Waits, PauseRunsTimersButHoldsInputUntilItEnds)
{
    ASSERT_TRUE(backend::load_all());
    ui::display_panel(Panel::direct_command);
    QWidget *panel = qt_app::panel_widget(Panel::direct_command);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    KeyCounter counter;
    qApp->installEventFilter(&counter);

    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        panel->windowHandle(), QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    bool fired = false;
    int keys_when_fired = -1;
    QTimer::singleShot(20, [&] {
        fired = true;
        keys_when_fired = counter.keys;
    });
    const double start = clk::now();
    clk::pause(0.15);
    EXPECT_GE(clk::now() - start, 0.14);
    EXPECT_TRUE(fired);
    EXPECT_EQ(keys_when_fired, 0);
    EXPECT_EQ(counter.keys, 0);

    // a transfer's poll takes the input in
    ui::poll_input();
    EXPECT_EQ(counter.keys, 1);
    qApp->removeEventFilter(&counter);
    ui::hide_panel(Panel::direct_command);
}

TEST(Waits, ClockMovesForward)
{
    const double a = clk::now();
    clk::pause(0.01);
    EXPECT_GT(clk::now(), a);
    clk::pause(0.0);
    clk::pause(-1.0); // nothing to wait for
}
} // namespace
