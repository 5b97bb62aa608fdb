// Panel keys, menu items, window close, pointer movement, timers and graphs of
// the real backend.
#include "backend.h"

#include "platform/charts.h"
#include "platform/dispatch.h"
#include "platform/qt/qt_app.h"
#include "platform/ui.h"
#include "shell/shell.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QValueAxis>
#include <QWindow>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <string>
#include <vector>

namespace {
std::vector<int> keys_seen;
std::vector<Panel> menu_panels;
std::vector<bool> marks_seen;
int ticks = 0;
int moves = 0;
int pointer_x = 0, pointer_y = 0, area_w = 0, area_h = 0;

int record_key(Event e, int key)
{
    if (e == Event::key_press)
        keys_seen.push_back(key);
    return 0;
}

void record_expert(Panel p)
{
    menu_panels.push_back(p);
    marks_seen.push_back(ui::checked(item::expert_mode(Bar::main)));
    // what the shell does: the mark becomes its opposite, on the main bar
    ui::set_checked(item::expert_mode(Bar::main), !marks_seen.back());
}

int count_tick(Event e)
{
    if (e == Event::timer_tick)
        ++ticks;
    return 0;
}

int record_pointer(Event)
{
    ++moves;
    ui::pointer_in(ctl::link_hotspot, pointer_x, pointer_y, area_w, area_h);
    return 0;
}

class Events : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend::load_all());
        keys_seen.clear();
        menu_panels.clear();
        marks_seen.clear();
        ticks = 0;
        moves = 0;
    }
    void TearDown() override { backend::hide_all_panels(); }

    static QWindow *shown(Panel p)
    {
        ui::display_panel(p);
        QWidget *w = qt_app::panel_widget(p);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w->windowHandle();
    }
};

// Where the values come from: the numbering documented at qt_app::key_value.
TEST(KeyValues, DebugRevealKeyIsCtrlShiftDAndNothingElse)
{
    const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
    EXPECT_EQ(qt_app::key_value(Qt::Key_D, ctrl | shift), 0x20800);
    EXPECT_EQ(qt_app::key_value(Qt::Key_D, ctrl | shift | Qt::KeypadModifier), 0x20800);
    EXPECT_EQ(qt_app::key_value(Qt::Key_D, 0), 0x44);
    EXPECT_EQ(qt_app::key_value(Qt::Key_D, ctrl), 0x20044);
    EXPECT_EQ(qt_app::key_value(Qt::Key_D, shift), 0x10044);
    EXPECT_EQ(qt_app::key_value(Qt::Key_Escape, 0), 0x1000);
    EXPECT_EQ(qt_app::key_value(Qt::Key_F1, alt), 0x41030);
    EXPECT_EQ(qt_app::key_value(Qt::Key_Shift, shift), 0);
    EXPECT_EQ(qt_app::key_value(Qt::Key_Control, ctrl), 0);

    // every combination has a value of its own; only one gives the reveal key
    std::map<int, std::pair<int, int>> owner;
    const int mods[] = {0,
                        shift,
                        ctrl,
                        alt,
                        int(Qt::MetaModifier),
                        ctrl | shift,
                        ctrl | alt,
                        shift | alt,
                        ctrl | shift | alt};
    std::vector<int> keys;
    for (int k = 0x20; k <= 0xff; ++k)
        keys.push_back(k);
    for (int k = Qt::Key_Escape; k <= Qt::Key_F35; ++k)
        keys.push_back(k);
    for (int k : keys)
        for (int m : mods) {
            const int v = qt_app::key_value(k, m);
            if (v == 0)
                continue;
            auto [it, fresh] = owner.emplace(v, std::make_pair(k, m));
            EXPECT_TRUE(fresh) << std::hex << "key " << k << " mods " << m << " shares 0x" << v
                               << " with key " << it->second.first;
            if (v == 0x20800) {
                EXPECT_TRUE(k == Qt::Key_D && m == (ctrl | shift));
            }
        }
}

// Inside a level group the arrows walk its buttons, round at the ends, without
// pressing any; outside a group they are the widget's own.
TEST_F(Events, ArrowsMoveBetweenTheButtonsOfALevelGroup)
{
    QWindow *stepper = shown(Panel::stepper);
    ASSERT_TRUE(QTest::qWaitForWindowActive(stepper));
    const auto &group = ctl::torque_buttons[0];
    auto focus_is = [](const Ctrl &c) { return QApplication::focusWidget() == qt_app::widget(c); };
    auto checked = [&group] {
        std::vector<bool> marks;
        for (const Ctrl &b : group)
            marks.push_back(static_cast<QAbstractButton *>(qt_app::widget(b))->isChecked());
        return marks;
    };
    const std::vector<bool> before = checked();
    ui::set_focus(group[1]);
    ASSERT_TRUE(focus_is(group[1]));
    QTest::keyClick(stepper, Qt::Key_Right);
    EXPECT_TRUE(focus_is(group[2]));
    QTest::keyClick(stepper, Qt::Key_Down);
    EXPECT_TRUE(focus_is(group[3]));
    QTest::keyClick(stepper, Qt::Key_Right);
    EXPECT_TRUE(focus_is(group[0])) << "round from the last to the first";
    QTest::keyClick(stepper, Qt::Key_Left);
    EXPECT_TRUE(focus_is(group[3]));
    QTest::keyClick(stepper, Qt::Key_Up);
    EXPECT_TRUE(focus_is(group[2]));
    EXPECT_EQ(checked(), before) << "moving presses nothing";

    // a dimmed button is passed over
    ui::set_dimmed(group[3], true);
    QTest::keyClick(stepper, Qt::Key_Right);
    EXPECT_TRUE(focus_is(group[0]));
    ui::set_dimmed(group[3], false);

    // the same on the DC panel's limit groups
    QWindow *dc = shown(Panel::dc);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dc));
    ui::set_focus(ctl::dc_current_buttons[0][0]);
    QTest::keyClick(dc, Qt::Key_Right);
    EXPECT_TRUE(focus_is(ctl::dc_current_buttons[0][1]));
}

TEST_F(Events, KeysReachTheirPanelsCallbackOnce)
{
    ui::bind_keys(Panel::stepper, record_key);
    QWindow *stepper = shown(Panel::stepper);
    ui::set_focus(ctl::running_speed); // a key goes to a widget inside the panel

    QTest::keyClick(stepper, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(stepper, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(keys_seen, (std::vector<int>{0x20800, 0x20044}));

    // another panel's keys are not the stepper panel's
    QWindow *main = shown(Panel::main);
    QTest::keyClick(main, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(keys_seen.size(), 2u);
    ui::bind_keys(Panel::stepper, nullptr);
}

// The shell toggles a mark by reading it and writing its opposite; the
// toolkit's own toggle on selection must not get there first.
TEST_F(Events, MenuItemsLeaveCheckMarksToTheProgram)
{
    ui::bind(item::expert_mode(Bar::stepper), record_expert);
    ui::set_checked(item::expert_mode(Bar::main), false);
    QAction *a = qt_app::action(item::expert_mode(Bar::stepper));
    ASSERT_NE(a, nullptr);
    a->trigger();
    a->trigger();
    EXPECT_EQ(marks_seen, (std::vector<bool>{false, true}));
    EXPECT_EQ(menu_panels, (std::vector<Panel>{Panel::stepper, Panel::stepper}));
    EXPECT_FALSE(ui::checked(item::expert_mode(Bar::main)));
    EXPECT_FALSE(ui::checked(item::expert_mode(Bar::stepper)));

    ui::set_bar_dimmed(Bar::stepper, true);
    EXPECT_TRUE(ui::bar_dimmed(Bar::stepper));
    ui::set_bar_dimmed(Bar::stepper, false);
    EXPECT_FALSE(ui::bar_dimmed(Bar::stepper));

    // chosen while another callback runs (a shortcut, an accessibility
    // action): held, and run once that callback has ended
    std::size_t during = 0;
    dispatch::run([a, &during] {
        a->trigger();
        during = menu_panels.size();
    });
    EXPECT_EQ(during, 2u);
    EXPECT_EQ(menu_panels.size(), 3u);
    // a bar dimmed meanwhile takes the held choice no more, as a click on it
    dispatch::run([a] {
        a->trigger();
        ui::set_bar_dimmed(Bar::stepper, true);
    });
    EXPECT_EQ(menu_panels.size(), 3u);
    ui::set_bar_dimmed(Bar::stepper, false);
    ui::bind(item::expert_mode(Bar::stepper), nullptr);
}

// A run dims its panel's menus but the items that stop the motors first
// (Close panel, Disconnect) stay usable, their menu with them; undimming gives
// back only what the dimming took.
TEST_F(Events, ADimmedBarKeepsItsStopItemsUsable)
{
    const Item close_panel = item::exit_panel(Bar::stepper);
    const Item disconnect = item::disconnect(Bar::stepper);
    const Item load = item::load(Bar::stepper);
    const Item about = item::about(Bar::stepper);
    const Item monitor = item::line_monitor(Bar::stepper);
    ui::keep_usable_in_dimmed_bar(close_panel);
    ui::keep_usable_in_dimmed_bar(disconnect);
    ui::set_dimmed(disconnect, false);
    ui::set_dimmed(monitor, true);
    auto menu_of = [](const Item &i) {
        for (QAction *top : qt_app::bar_widget(Bar::stepper)->actions())
            if (top->menu() && top->menu()->actions().contains(qt_app::action(i)))
                return top;
        return static_cast<QAction *>(nullptr);
    };
    ASSERT_NE(menu_of(close_panel), nullptr);
    ASSERT_NE(menu_of(about), nullptr);

    ui::set_bar_dimmed(Bar::stepper, true);
    EXPECT_TRUE(ui::bar_dimmed(Bar::stepper));
    EXPECT_TRUE(qt_app::action(close_panel)->isEnabled());
    EXPECT_TRUE(qt_app::action(disconnect)->isEnabled());
    EXPECT_TRUE(menu_of(close_panel)->isEnabled());
    EXPECT_TRUE(menu_of(disconnect)->isEnabled());
    // the others, shortcuts included, are off
    EXPECT_FALSE(qt_app::action(load)->isEnabled());
    EXPECT_FALSE(qt_app::action(about)->isEnabled());
    EXPECT_FALSE(menu_of(about)->isEnabled());
    EXPECT_TRUE(ui::dimmed(load));

    // the program's own choices meanwhile take effect once the bar is back
    ui::set_dimmed(about, true);
    ui::set_dimmed(monitor, false);
    EXPECT_FALSE(qt_app::action(monitor)->isEnabled());
    ui::set_dimmed(disconnect, true);
    EXPECT_FALSE(qt_app::action(disconnect)->isEnabled());

    ui::set_bar_dimmed(Bar::stepper, false);
    EXPECT_FALSE(ui::bar_dimmed(Bar::stepper));
    EXPECT_TRUE(qt_app::action(load)->isEnabled());
    EXPECT_TRUE(menu_of(about)->isEnabled());
    EXPECT_FALSE(qt_app::action(about)->isEnabled());
    EXPECT_TRUE(qt_app::action(monitor)->isEnabled());
    EXPECT_FALSE(qt_app::action(disconnect)->isEnabled());
    ui::set_dimmed(about, false);
}

int closes_seen = 0;
int count_close(Event e)
{
    if (e == Event::commit)
        ++closes_seen;
    return 0;
}

TEST_F(Events, ClosingAPanelHidesItClosingTheMainPanelExits)
{
    // a panel without a close control just hides
    shown(Panel::about);
    qt_app::panel_widget(Panel::about)->close();
    EXPECT_FALSE(ui::panel_visible(Panel::about));

    ui::bind(ctl::exit_all, exit_all);
    ui::bind_close(Panel::main, ctl::exit_all);
    shown(Panel::main);
    qt_app::panel_widget(Panel::main)->close();
    // the orderly exit ran: the window stays until the program ends, the wait
    // cursor is up, and the event loop ends as soon as it is entered
    EXPECT_TRUE(ui::panel_visible(Panel::main));
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ui::run_event_loop();
    ui::set_wait_cursor(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ui::bind(ctl::exit_all, nullptr);
}

std::vector<std::string> commits_seen;
int record_stop(Event e)
{
    if (e == Event::commit)
        commits_seen.push_back("stop");
    return 0;
}
int record_home(Event e)
{
    if (e == Event::commit)
        commits_seen.push_back("home");
    return 0;
}
int record_loop(Event e)
{
    if (e == Event::commit)
        commits_seen.push_back(ui::get_int(ctl::index_loop) ? "loop on" : "loop off");
    return 0;
}

// Clicks that reach a control while a callback runs (a shortcut's or an
// accessibility action's delayed click) are held and run afterwards in order,
// as a mouse click that waited would: one on a control dimmed meanwhile is
// not taken, and its toggle goes back.
TEST_F(Events, ClicksDuringACallbackAreHeldAndRunAfterwardsInOrder)
{
    ui::bind(ctl::stop, record_stop);
    ui::bind(ctl::home, record_home);
    ui::bind(ctl::index_loop, record_loop);
    shown(Panel::stepper);
    for (const Ctrl &c : {ctl::stop, ctl::home, ctl::index_loop}) {
        ui::set_visible(c, true);
        ui::set_dimmed(c, false);
    }
    ui::set_int(ctl::index_loop, 0);
    auto *stop = static_cast<QAbstractButton *>(qt_app::widget(ctl::stop));
    auto *home = static_cast<QAbstractButton *>(qt_app::widget(ctl::home));
    auto *loop = static_cast<QAbstractButton *>(qt_app::widget(ctl::index_loop));

    commits_seen.clear();
    std::size_t during = 99;
    dispatch::run([&] {
        home->click();
        loop->click();
        stop->click();
        during = commits_seen.size();
    });
    EXPECT_EQ(during, 0u);
    EXPECT_EQ(commits_seen, (std::vector<std::string>{"home", "loop on", "stop"}));

    commits_seen.clear();
    dispatch::run([&] {
        loop->click();
        home->click();
        ui::set_dimmed(ctl::index_loop, true);
    });
    EXPECT_EQ(commits_seen, (std::vector<std::string>{"home"}));
    EXPECT_EQ(ui::get_int(ctl::index_loop), 1) << "the dropped toggle is back as it was";

    ui::set_dimmed(ctl::index_loop, false);
    for (const Ctrl &c : {ctl::stop, ctl::home, ctl::index_loop})
        ui::bind(c, nullptr);
    ui::hide_panel(Panel::stepper);
}

// A close request presses the panel's close control, which decides whether
// the panel goes; one that comes while a callback runs is held, and a second
// one held behind it finds the panel closed.
TEST_F(Events, AClosingRequestPressesThePanelsCloseControl)
{
    ui::bind(ctl::exit_running, count_close);
    ui::bind_close(Panel::stepper, ctl::exit_running);
    shown(Panel::stepper);
    closes_seen = 0;
    qt_app::panel_widget(Panel::stepper)->close();
    EXPECT_EQ(closes_seen, 1);
    EXPECT_TRUE(ui::panel_visible(Panel::stepper)) << "the close control hides it, or not";

    int during = -1;
    dispatch::run([&during] {
        qt_app::panel_widget(Panel::stepper)->close();
        qt_app::panel_widget(Panel::stepper)->close();
        during = closes_seen;
        ui::hide_panel(Panel::stepper);
    });
    EXPECT_EQ(during, 1);
    EXPECT_EQ(closes_seen, 1) << "held requests on a panel closed meanwhile do nothing";

    shown(Panel::stepper);
    dispatch::run([] { qt_app::panel_widget(Panel::stepper)->close(); });
    EXPECT_EQ(closes_seen, 2);
    ui::bind(ctl::exit_running, nullptr);
    ui::hide_panel(Panel::stepper);
}

// SIGTERM, SIGINT and SIGHUP run the same orderly exit, on the UI thread; one
// that comes during start-up runs it as soon as the event loop does, which
// then ends at once.
TEST_F(Events, TerminationSignalRunsTheOrderlyExit)
{
    ui::set_wait_cursor(false);
    std::raise(SIGHUP);
    EXPECT_TRUE(backend::settle([] { return ui::exit_requested(); }));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "no exit before the loop runs";
    ui::run_event_loop();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ui::set_wait_cursor(false);
}

TEST_F(Events, PointerMovesReachTheMainCallbackWithPositionsInTheArea)
{
    ui::install_main_callback(record_pointer);
    QWindow *main = shown(Panel::main);
    QWidget *area = qt_app::widget(ctl::link_hotspot);
    ASSERT_NE(area, nullptr);
    const QPoint origin = area->mapTo(area->window(), QPoint(0, 0));
    // entering the window first (the offscreen platform's enter event carries
    // a position of its own)
    QTest::mouseMove(main, QPoint(1, 1));
    QTest::mouseMove(main, origin + QPoint(3, 2));
    EXPECT_GE(moves, 1);
    EXPECT_EQ(pointer_x, 3);
    EXPECT_EQ(pointer_y, 2);
    EXPECT_EQ(area_w, area->width());
    EXPECT_EQ(area_h, area->height());
    QTest::mouseMove(main, origin + QPoint(-1, 5));
    EXPECT_EQ(pointer_x, -1);

    // nothing happens while the program is idle
    const int before = moves;
    QTest::qWait(50);
    EXPECT_EQ(moves, before);
    ui::install_main_callback(nullptr);
}

TEST_F(Events, PointerShapeChangesOnlyOnRequest)
{
    ui::set_pointer(Pointer::pointing_hand);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    ui::set_pointer(Pointer::pointing_hand);
    ui::set_wait_cursor(true);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ui::set_wait_cursor(false);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    ui::set_pointer(Pointer::ordinary);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Events, TimerTicksReachItsCallbackWhileEnabled)
{
    QWidget *placeholder = qt_app::widget(ctl::timer);
    ASSERT_NE(placeholder, nullptr);
    auto *timer = placeholder->findChild<QTimer *>();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), placeholder->property("timerInterval").toInt());
    EXPECT_EQ(ui::timer_enabled(ctl::timer), placeholder->property("timerEnabled").toBool());

    ui::bind(ctl::timer, count_tick);
    timer->setInterval(5);
    ui::set_timer_enabled(ctl::timer, true);
    EXPECT_TRUE(ui::timer_enabled(ctl::timer));
    EXPECT_TRUE(backend::settle([] { return ticks >= 2; }));
    ui::set_timer_enabled(ctl::timer, false);
    EXPECT_FALSE(ui::timer_enabled(ctl::timer));
    const int stopped_at = ticks;
    QTest::qWait(30);
    EXPECT_EQ(ticks, stopped_at);
    ui::bind(ctl::timer, nullptr);
    timer->setInterval(placeholder->property("timerInterval").toInt());
}

TEST_F(Events, GraphRedrawReplacesItsCurves)
{
    // the chart is made the first time it shows
    shown(Panel::stepper);
    auto *view = qt_app::widget(ctl::accel_graph)->findChild<QChartView *>();
    ASSERT_NE(view, nullptr);
    QChart *chart = view->chart();
    double speed[100], current[100];
    for (int i = 0; i < 100; ++i) {
        speed[i] = 300.0 + i;
        current[i] = 3300.0;
    }
    // the curves' names are the program's
    ui::set_chart_words(
        ctl::accel_graph,
        {{"Speed [steps/s]", "Current level"}, "Time [s]", "s", "Current on its own axis"});
    for (int redraw = 0; redraw < 2; ++redraw) {
        ui::clear_graph(ctl::accel_graph);
        ui::plot_y(ctl::accel_graph, speed, 100, 0x0000FF);
        ui::plot_y(ctl::accel_graph, current, 100, 0xFF0000);
    }
    const auto series = chart->series();
    ASSERT_EQ(series.size(), 2);
    auto *s = static_cast<QLineSeries *>(series[0]);
    auto *c = static_cast<QLineSeries *>(series[1]);
    EXPECT_EQ(s->name(), "Speed [steps/s]");
    EXPECT_EQ(c->name(), "Current level");
    EXPECT_EQ(s->pen().color(), QColor(0, 0, 255));
    EXPECT_EQ(c->pen().color(), QColor(255, 0, 0));
    EXPECT_FALSE(s->pointsVisible());
    ASSERT_EQ(s->count(), 100);
    // one point per hundredth of a second
    EXPECT_DOUBLE_EQ(s->at(99).x(), 0.99);
    EXPECT_DOUBLE_EQ(s->at(99).y(), 399.0);

    // the vertical scale is the program's: the backend draws the ticks it is given
    ChartAxes scales;
    scales.shared = {0.0, 4000.0, {{0.0, "0"}, {2000.0, "2000"}, {4000.0, "4000"}}, "shared"};
    scales.left = {0.0, 400.0, {{0.0, "0"}, {400.0, "400"}}, "speed"};
    scales.right = {0.0, 10000.0, {{0.0, "Zero"}, {10000.0, "High"}}, "current"};
    ui::set_chart_axes(ctl::accel_graph, scales);
    const auto axes = chart->axes(Qt::Vertical);
    ASSERT_EQ(axes.size(), 2);
    auto *left = qobject_cast<QCategoryAxis *>(chart->axes(Qt::Vertical, s)[0]);
    ASSERT_NE(left, nullptr);
    QAbstractAxis *right = nullptr;
    for (QAbstractAxis *a : axes)
        if (a->alignment() == Qt::AlignRight)
            right = a;
    ASSERT_NE(right, nullptr);
    // the user's view option picks the speed's own scale or the shared one
    EXPECT_DOUBLE_EQ(left->max(), right->isVisible() ? 400.0 : 4000.0);
    // curves not plotted again after a clear go once the redraw is over
    ui::clear_graph(ctl::accel_graph);
    QCoreApplication::processEvents();
    EXPECT_TRUE(chart->series().isEmpty());
}
} // namespace
