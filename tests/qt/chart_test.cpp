// The profile curves as the real charts hold them after a redraw, offscreen.
#include "tests/support/no_posix_wait.h"

#include "platform/qt/qt_app.h"
#include "platform/ui.h"
#include "stepper/stepper.h"
#include "ui/roles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QColor>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPen>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The placeholder widget of a graph role (the stepper panel is made when first needed).
QWidget *placeholder(const Ctrl &graph) { return qt_app::widget(graph); }

struct Plotted {
    QColor color;
    std::vector<double> x, y;
};

// The curves of the chart inside a graph placeholder, in the chart's order.
std::vector<Plotted> curves(const Ctrl &graph)
{
    std::vector<Plotted> result;
    QWidget *holder = placeholder(graph);
    if (!holder)
        return result;
    const auto *view = holder->findChild<QChartView *>();
    if (!view || !view->chart())
        return result;
    for (QAbstractSeries *series : view->chart()->series()) {
        const auto *line = qobject_cast<QLineSeries *>(series);
        if (!line)
            continue;
        Plotted p{line->pen().color(), {}, {}};
        for (const QPointF &point : line->points()) {
            p.x.push_back(point.x());
            p.y.push_back(point.y());
        }
        result.push_back(p);
    }
    return result;
}

std::vector<double> array(const double (&a)[100]) { return {a, a + 100}; }

struct ChartTest : ::testing::Test {
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(ui::init(program_forms));
        ASSERT_TRUE(ui::load_panel(Panel::stepper));
    }
    void TearDown() override { ui::hide_panel(Panel::stepper); }

    // The charts are made the first time the panel shows.
    static void show_panel()
    {
        ui::display_panel(Panel::stepper);
        QCoreApplication::processEvents();
    }

    static void type(int running_speed, int accel, int decel)
    {
        ui::set_int(ctl::running_speed, running_speed);
        ui::set_int(ctl::acceleration_rate, accel);
        ui::set_int(ctl::deceleration_rate, decel);
    }

    // Two curves over the 100 points: speed in blue first, current in red.
    static void expect_curves(const Ctrl &graph, const std::vector<double> &speeds,
                              const std::vector<double> &currents)
    {
        SCOPED_TRACE(std::string(graph.name));
        const std::vector<Plotted> plotted = curves(graph);
        ASSERT_EQ(plotted.size(), 2u);
        EXPECT_EQ(plotted[0].color, QColor(0x00, 0x00, 0xFF));
        EXPECT_EQ(plotted[1].color, QColor(0xFF, 0x00, 0x00));
        EXPECT_EQ(plotted[0].y, speeds);
        EXPECT_EQ(plotted[1].y, currents);
        for (const Plotted &p : plotted) {
            ASSERT_EQ(p.x.size(), 100u);
            // points in index order, evenly spaced
            const double step = p.x[1] - p.x[0];
            EXPECT_GT(step, 0.0);
            for (std::size_t i = 0; i < p.x.size(); ++i)
                EXPECT_NEAR(p.x[i], p.x[0] + static_cast<double>(i) * step, step * 1e-6)
                    << "point " << i;
        }
    }
};

// Charts cost start-up time and memory: each is made the first time it shows,
// with the curves, scales and note the program gave it before.
TEST_F(ChartTest, AChartIsMadeWhenItFirstShowsWithWhatWasPlottedBefore)
{
    if (placeholder(ctl::accel_graph)->findChild<QChartView *>())
        GTEST_SKIP() << "an earlier test in this process showed the stepper panel";
    type(300, 600, 1200);
    accel_torque = 3;
    running_torque = 1;
    decel_torque = 2;
    refresh_graph();
    refresh_graph();
    EXPECT_EQ(placeholder(ctl::accel_graph)->findChild<QChartView *>(), nullptr);
    EXPECT_EQ(placeholder(ctl::decel_graph)->findChild<QChartView *>(), nullptr);
    auto *note = placeholder(ctl::accel_graph)->findChild<QLabel *>();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), QStringLiteral("acceleration 0.5 s, 75 steps"));

    show_panel();

    expect_curves(ctl::accel_graph, array(accel_graph), array(torque_accel_graph));
    expect_curves(ctl::decel_graph, array(decel_graph), array(torque_decel_graph));
    const auto *view = placeholder(ctl::accel_graph)->findChild<QChartView *>();
    ASSERT_NE(view, nullptr);
    // the program's scales, given before the chart was made
    QCategoryAxis *left = nullptr;
    QCategoryAxis *right = nullptr;
    for (QAbstractAxis *a : view->chart()->axes(Qt::Vertical))
        (a->alignment() == Qt::AlignLeft ? left : right) = qobject_cast<QCategoryAxis *>(a);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // shared: the High current's 10000 is the top; the speed's own: 301, the ramp's peak
    EXPECT_DOUBLE_EQ(left->max(), right->isVisible() ? 301.0 : 10000.0);
    EXPECT_EQ(right->categoriesLabels(), (QStringList{"Zero", "Low", "Medium", "High"}));
}

TEST_F(ChartTest, ChartsHoldTheComputedCurves)
{
    show_panel();
    ASSERT_NE(placeholder(ctl::accel_graph), nullptr);
    ASSERT_NE(placeholder(ctl::decel_graph), nullptr);
    // the worked example: N = 50, M = 25; levels high, low, medium
    type(300, 600, 1200);
    accel_torque = 3;
    running_torque = 1;
    decel_torque = 2;

    refresh_graph();

    expect_curves(ctl::accel_graph, array(accel_graph), array(torque_accel_graph));
    expect_curves(ctl::decel_graph, array(decel_graph), array(torque_decel_graph));
    EXPECT_EQ(curves(ctl::accel_graph)[0].y[0], 7);
    EXPECT_EQ(curves(ctl::accel_graph)[1].y[0], 10000);
    EXPECT_EQ(curves(ctl::decel_graph)[0].y[99], 13);
    EXPECT_EQ(curves(ctl::decel_graph)[1].y[99], 6600);
}

TEST_F(ChartTest, RedrawReplacesBothCurves)
{
    show_panel();
    type(300, 600, 1200);
    refresh_graph();
    type(100, 80, 80);
    accel_torque = 0;
    running_torque = 2;
    decel_torque = 3;

    refresh_graph();
    refresh_graph();

    expect_curves(ctl::accel_graph, array(accel_graph), array(torque_accel_graph));
    expect_curves(ctl::decel_graph, array(decel_graph), array(torque_decel_graph));
    // 1.25 s ramps: the acceleration curve ends at 81, below the speed
    EXPECT_EQ(curves(ctl::accel_graph)[0].y[99], 81);
    EXPECT_EQ(curves(ctl::decel_graph)[1].y[0], 10000);
}

// The view option "Current on its own axis" moves the current curve to the
// right axis on both charts and is kept in the user's configuration folder,
// with whatever else the user keeps in that file left as it was.
TEST_F(ChartTest, CurrentOnItsOwnAxisIsKeptInTheUsersConfiguration)
{
    show_panel();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray old_home = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("gyrovan")));
    const QString file = home.filePath(QStringLiteral("gyrovan/view.conf"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("# the user's own note\nlater_option = 3\n");
    }
    auto content = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    auto right_axis_shown = [](const Ctrl &graph) {
        const auto *view = placeholder(graph)->findChild<QChartView *>();
        for (QAbstractAxis *a : view->chart()->axes(Qt::Vertical))
            if (a->alignment() == Qt::AlignRight)
                return a->isVisible();
        return false;
    };
    type(250, 300, 300);
    refresh_graph();
    auto *menu = placeholder(ctl::accel_graph)->findChild<QMenu *>(QStringLiteral("chart_menu"));
    ASSERT_NE(menu, nullptr);
    auto *own = menu->findChild<QAction *>(QStringLiteral("current_own_axis"));
    ASSERT_NE(own, nullptr);

    for (const bool on : {!own->isChecked(), own->isChecked()}) {
        SCOPED_TRACE(on ? "on" : "off");
        own->setChecked(on);
        emit own->triggered(on);
        EXPECT_EQ(right_axis_shown(ctl::accel_graph), on);
        EXPECT_EQ(right_axis_shown(ctl::decel_graph), on) << "the other chart follows";
        EXPECT_EQ(content(),
                  QByteArray("# the user's own note\nlater_option = 3\ncurrent_axis = ") +
                      (on ? "own" : "shared") + "\n");
    }
    if (old_home.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", old_home);
}

// The extremes the inputs take (a settings file is held to them too): the
// slowest ramps at the top speed under every current, and the largest table,
// looped. Both charts and the timeline paint with every curve and span inside
// their axes, and painting ends.
TEST_F(ChartTest, ExtremeValuesPaintInsideTheirAxes)
{
    show_panel();
    type(10000, 1, 1);
    accel_torque = running_torque = decel_torque = 3;
    for (std::size_t row = 0; row < ctl::step_inputs.size(); ++row) {
        ui::set_int(ctl::step_inputs[row], 65535);
        ui::set_int(ctl::wait_inputs[row], 65535);
    }
    ui::set_int(ctl::index_loop, 1);
    refresh_graph();
    ui::set_visible(ctl::index_timeline, true);
    for (const Ctrl &c : {ctl::accel_graph, ctl::decel_graph, ctl::index_timeline}) {
        SCOPED_TRACE(std::string(c.name));
        const QImage picture = qt_app::widget(c)->grab().toImage();
        EXPECT_FALSE(picture.isNull());
    }
    for (const Ctrl &graph : {ctl::accel_graph, ctl::decel_graph}) {
        const auto *view = placeholder(graph)->findChild<QChartView *>();
        ASSERT_NE(view, nullptr);
        for (QAbstractSeries *series : view->chart()->series()) {
            auto *line = qobject_cast<QLineSeries *>(series);
            ASSERT_NE(line, nullptr);
            // the x axis is attached first, the vertical one after it
            const auto *axis = qobject_cast<QCategoryAxis *>(line->attachedAxes().constLast());
            ASSERT_NE(axis, nullptr);
            for (const QPointF &p : line->points()) {
                EXPECT_GE(p.y(), axis->min());
                EXPECT_LE(p.y(), axis->max());
            }
        }
    }
}

// Saving a chart's picture over a file that is there asks first: No keeps the
// user's file as it was, Yes replaces it whole with the picture.
TEST_F(ChartTest, SavingThePictureOverAFileAsksFirst)
{
    show_panel();
    QWidget *holder = placeholder(ctl::accel_graph);
    ASSERT_NE(holder, nullptr);
    auto *menu = holder->findChild<QMenu *>(QStringLiteral("chart_menu"));
    ASSERT_NE(menu, nullptr);
    auto *save = menu->findChild<QAction *>(QStringLiteral("save_png"));
    ASSERT_NE(save, nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("kept.png"));
    const QByteArray users = "the user's own picture";
    auto content = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(users);
    }

    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(answer == QMessageBox::No ? "No" : "Yes");
        bool asked = false;
        bool chosen = false;
        QTimer::singleShot(0, [&] {
            auto *chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!chooser) {
                ADD_FAILURE() << "no file dialog";
                return;
            }
            chosen = true;
            chooser->selectFile(path);
            // The question comes up inside the chooser's accept.
            QTimer::singleShot(0, [&] {
                auto *question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!question)
                    return;
                asked = true;
                question->button(answer)->click();
            });
            static_cast<QDialog *>(chooser)->accept();
            // Answered No, the chooser stays up for another name.
            if (chooser->isVisible())
                chooser->reject();
        });
        save->trigger();
        EXPECT_TRUE(chosen);
        EXPECT_TRUE(asked);
        if (answer == QMessageBox::No)
            EXPECT_EQ(content(), users);
        else
            EXPECT_TRUE(content().startsWith("\x89PNG\r\n\x1a\n"));
    }
    // Nothing but the picture is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.png")});
}

// Pointing at a chart names the instant and each curve's value there, the
// current by its level; Save curves as CSV writes the 100 points of both.
TEST_F(ChartTest, HoverAndSavedCurvesGiveThePlottedValues)
{
    show_panel();
    type(300, 600, 1200);
    accel_torque = 3;
    running_torque = 1;
    decel_torque = 2;
    refresh_graph();
    QCoreApplication::processEvents();
    auto *view = placeholder(ctl::accel_graph)->findChild<QChartView *>();
    ASSERT_NE(view, nullptr);

    // a quarter of a second in: inside the half-second ramp, under the High current
    QChart *chart = view->chart();
    const QPoint at(qRound(chart->mapToPosition(QPointF(0.25, 0.0), chart->series().at(0)).x()),
                    qRound(chart->plotArea().center().y()));
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(view->viewport()->mapToGlobal(at)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    const QStringList shown = QToolTip::text().split(QLatin1Char('\n'));
    ASSERT_EQ(shown.size(), 3) << QToolTip::text().toStdString();
    ASSERT_TRUE(shown[0].endsWith(QStringLiteral(" s"))) << shown[0].toStdString();
    const int i = qRound(shown[0].chopped(2).toDouble() * 100.0);
    EXPECT_NEAR(i, 25, 1);
    EXPECT_EQ(shown[1].toStdString(),
              "Speed [steps/s]: " + QString::number(accel_graph[i], 'g', 10).toStdString());
    EXPECT_EQ(shown[2].toStdString(), "Current level: High");
    QToolTip::hideText();

    auto *save = placeholder(ctl::accel_graph)->findChild<QAction *>(QStringLiteral("save_csv"));
    ASSERT_NE(save, nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("curves.csv"));
    QTimer::singleShot(0, [&] {
        auto *chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        chooser->selectFile(path);
        static_cast<QDialog *>(chooser)->accept();
    });
    save->trigger();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 101);
    EXPECT_EQ(lines[0], QStringLiteral("Time [s],Speed [steps/s],Current level"));
    for (int row = 0; row < 100; ++row) {
        const QStringList cells = lines[row + 1].split(QLatin1Char(','));
        ASSERT_EQ(cells.size(), 3) << lines[row + 1].toStdString();
        EXPECT_DOUBLE_EQ(cells[0].toDouble(), row / 100.0);
        EXPECT_DOUBLE_EQ(cells[1].toDouble(), accel_graph[row]) << "row " << row;
        EXPECT_DOUBLE_EQ(cells[2].toDouble(), torque_accel_graph[row]) << "row " << row;
    }
}

// Where the user chose nothing, the current has its own axis: a slow ramp
// under a High current is not squashed to the floor of a 0-10000 scale.
TEST_F(ChartTest, TheDefaultViewPutsTheCurrentOnItsOwnAxis)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray old_home = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    show_panel();
    type(300, 600, 1200);
    accel_torque = 3;
    refresh_graph();
    QCoreApplication::processEvents();
    const auto *view = placeholder(ctl::accel_graph)->findChild<QChartView *>();
    ASSERT_NE(view, nullptr);
    bool right_shown = false;
    double left_top = 0;
    for (QAbstractAxis *a : view->chart()->axes(Qt::Vertical)) {
        if (a->alignment() == Qt::AlignRight)
            right_shown = a->isVisible();
        else
            left_top = static_cast<QCategoryAxis *>(a)->max();
    }
    EXPECT_TRUE(right_shown);
    // the left axis fits the speed of 300, not the current's 10000
    EXPECT_LT(left_top, 1000.0);
    auto *own =
        placeholder(ctl::accel_graph)->findChild<QAction *>(QStringLiteral("current_own_axis"));
    ASSERT_NE(own, nullptr);
    auto *menu = placeholder(ctl::accel_graph)->findChild<QMenu *>(QStringLiteral("chart_menu"));
    emit menu->aboutToShow();
    EXPECT_TRUE(own->isChecked());
    if (old_home.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", old_home);
}

// A chart is a Tab stop with a name, a mark while it has the keyboard, and
// its menu on the Menu key and Shift+F10; resting the pointer keeps the values.
TEST_F(ChartTest, AFocusedChartIsNamedMarkedAndOpensItsMenuFromTheKeyboard)
{
    show_panel();
    type(300, 600, 1200);
    refresh_graph();
    QCoreApplication::processEvents();
    const struct {
        Ctrl graph;
        const char *name;
    } charts[] = {{ctl::accel_graph, "Acceleration profile"},
                  {ctl::decel_graph, "Deceleration profile"}};
    for (const auto &c : charts) {
        SCOPED_TRACE(c.name);
        auto *view = placeholder(c.graph)->findChild<QChartView *>();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->accessibleName(), QString::fromLatin1(c.name));
        EXPECT_TRUE(view->focusPolicy() & Qt::TabFocus);
        auto *menu = placeholder(c.graph)->findChild<QMenu *>(QStringLiteral("chart_menu"));
        ASSERT_NE(menu, nullptr);

        QWidget *panel = qt_app::panel_widget(Panel::stepper);
        panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
        view->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_TRUE(view->hasFocus());
        // the mark: the border drawn in the highlight colour while focused
        const QImage marked = view->grab().toImage();
        view->clearFocus();
        QCoreApplication::processEvents();
        const QImage unmarked = view->grab().toImage();
        EXPECT_NE(marked.pixelColor(0, view->height() / 2),
                  unmarked.pixelColor(0, view->height() / 2));

        const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Menu, Qt::NoModifier},
                                                                  {Qt::Key_F10, Qt::ShiftModifier}};
        for (const auto &[key, mods] : keys) {
            view->setFocus(Qt::TabFocusReason);
            QKeyEvent press(QEvent::KeyPress, key, mods);
            QCoreApplication::sendEvent(view, &press);
            EXPECT_TRUE(menu->isVisible()) << key;
            menu->hide();
        }
        // another key is the chart's as before
        QKeyEvent other(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &other);
        EXPECT_FALSE(menu->isVisible());

        // resting on the plot: the values, not the chart's static tooltip
        QChart *chart = view->chart();
        const QPoint at = chart->plotArea().center().toPoint();
        QHelpEvent rest(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(view->viewport(), &rest);
        EXPECT_TRUE(QToolTip::text().endsWith(QStringLiteral(" s")) ||
                    QToolTip::text().contains(QStringLiteral(" s\n")))
            << QToolTip::text().toStdString();
        EXPECT_NE(QToolTip::text(), placeholder(c.graph)->toolTip());
        QToolTip::hideText();
    }
}

// No axis title is cut: each fits beside the plot it names, in both views.
TEST(PanelFit, ChartAxisTitlesAreWhole)
{
    ASSERT_TRUE(ui::init(program_forms));
    ASSERT_TRUE(ui::load_panel(Panel::stepper));
    ChartTest::show_panel();
    ChartTest::type(300, 600, 1200);
    refresh_graph();
    auto *own =
        placeholder(ctl::accel_graph)->findChild<QAction *>(QStringLiteral("current_own_axis"));
    ASSERT_NE(own, nullptr);
    QTemporaryDir home;
    const QByteArray old_home = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    for (const bool on : {false, true}) {
        own->setChecked(on);
        emit own->triggered(on);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        for (const Ctrl &graph : {ctl::accel_graph, ctl::decel_graph}) {
            const auto *view = placeholder(graph)->findChild<QChartView *>();
            ASSERT_NE(view, nullptr);
            const QRectF plot = view->chart()->plotArea();
            for (QAbstractAxis *a : view->chart()->axes()) {
                if (!a->isVisible() || a->titleText().isEmpty())
                    continue;
                const double room = a->orientation() == Qt::Vertical ? plot.height() : plot.width();
                EXPECT_LE(QFontMetricsF(a->titleFont()).horizontalAdvance(a->titleText()), room)
                    << a->titleText().toStdString() << (on ? " (own axis)" : " (shared)");
            }
        }
    }
    if (old_home.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", old_home);
    ui::hide_panel(Panel::stepper);
}

// A chart module that is there but does not load (a damaged file, a library
// of the toolkit missing) leaves the charts out: one line on stderr, one popup
// for both charts and every later show, and the panel works on, its notes and
// curves kept.
TEST(ChartModule, OneThatDoesNotLoadLeavesTheChartsOutAndIsSaidOnce)
{
    ASSERT_TRUE(ui::init(program_forms));
    if (placeholder(ctl::accel_graph) && placeholder(ctl::accel_graph)->findChild<QChartView *>())
        GTEST_SKIP() << "an earlier test in this process made the charts";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString damaged = dir.filePath(QStringLiteral("gyrovan-charts.so"));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a library");
    }
    qt_app::set_chart_module(damaged.toStdString());
    ASSERT_TRUE(ui::load_panel(Panel::stepper));

    QStringList popups;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            popups << box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    answer.start(5);
    testing::internal::CaptureStderr();
    for (int show = 0; show < 2; ++show) {
        ui::display_panel(Panel::stepper);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 300)
            QCoreApplication::processEvents();
        ui::hide_panel(Panel::stepper);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    answer.stop();

    EXPECT_EQ(popups.size(), 1) << popups.join(QStringLiteral(" | ")).toStdString();
    std::size_t lines = 0;
    for (std::size_t at = said.find("cannot load the charts from " + damaged.toStdString());
         at != std::string::npos; at = said.find("cannot load the charts", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << said;
    EXPECT_EQ(placeholder(ctl::accel_graph)->findChild<QChartView *>(), nullptr);
    EXPECT_EQ(placeholder(ctl::decel_graph)->findChild<QChartView *>(), nullptr);

    // the rest of the panel goes on: redraws, notes, inputs
    ui::display_panel(Panel::stepper);
    ui::set_int(ctl::running_speed, 300);
    ui::set_int(ctl::acceleration_rate, 600);
    ui::set_int(ctl::deceleration_rate, 1200);
    refresh_graph();
    QCoreApplication::processEvents();
    EXPECT_EQ(ui::get_int(ctl::running_speed), 300);
    auto *note = placeholder(ctl::accel_graph)->findChild<QLabel *>();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), QStringLiteral("acceleration 0.5 s, 75 steps"));
    ui::hide_panel(Panel::stepper);

    // the module beside the program: the next show makes the charts, with
    // what was plotted meanwhile
    qt_app::set_chart_module({});
    ChartTest::show_panel();
    ChartTest::expect_curves(ctl::accel_graph, array(accel_graph), array(torque_accel_graph));
    ChartTest::expect_curves(ctl::decel_graph, array(decel_graph), array(torque_decel_graph));
    ui::hide_panel(Panel::stepper);
}

} // namespace
