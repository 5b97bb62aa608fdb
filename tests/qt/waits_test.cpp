// Pauses of the real backend keep the window alive (paint, timers) but hold
// user input back until they end; polling delivers it.
#include "backend.h"

#include "platform/clock.h"
#include "platform/dispatch.h"
#include "platform/qt/qt_app.h"
#include "platform/ui.h"

#include <QApplication>
#include <QEventLoop>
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

// A board whose bells come faster than each step's exchange keeps the
// program busy without end; input queued meanwhile must still get its turn.
namespace stream {
KeyCounter *counter = nullptr;
int steps = 0;
int steps_when_key_arrived = -1;

void step()
{
    ++steps;
    if (counter->keys > 0) {
        if (steps_when_key_arrived < 0)
            steps_when_key_arrived = steps;
        return;
    }
    // the next bell arrives during this step's exchange
    dispatch::notify(step);
    clk::pause(0.02);
}
} // namespace stream

TEST(Waits, InputGetsThroughAStreamOfBells)
{
    ASSERT_TRUE(backend::load_all());
    ui::display_panel(Panel::direct_command);
    QWidget *panel = qt_app::panel_widget(Panel::direct_command);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    KeyCounter counter;
    qApp->installEventFilter(&counter);
    stream::counter = &counter;

    dispatch::notify(stream::step);
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
        panel->windowHandle(), QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QEventLoop loop;
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (stream::steps_when_key_arrived >= 0)
            loop.quit();
    });
    check.start(5);
    loop.exec();

    EXPECT_GE(stream::steps_when_key_arrived, 1);
    EXPECT_LT(stream::steps_when_key_arrived, 10);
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
