// The sample trend as the real chart shows it, offscreen: its points, its
// axes, the read-out under the pointer and the saved values.
#include "tests/support/no_posix_wait.h"

#include "platform/qt/qt_app.h"
#include "platform/ui.h"
#include "sampling/trend.h"
#include "ui/roles.h"

#include <QAction>
#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineSeries>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

#include <string>

namespace {
struct TrendView : ::testing::Test {
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(ui::init(program_forms));
        ASSERT_TRUE(ui::load_panel(Panel::trend));
    }
    void TearDown() override { ui::hide_panel(Panel::trend); }

    static QChartView *view()
    {
        QWidget *holder = qt_app::widget(ctl::trend_graph);
        return holder ? holder->findChild<QChartView *>() : nullptr;
    }
    static QLineSeries *series()
    {
        QChartView *v = view();
        if (!v || v->chart()->series().size() != 1)
            return nullptr;
        return qobject_cast<QLineSeries *>(v->chart()->series()[0]);
    }
    // Samples every 5 s from the series' start, opened as from the menu.
    static void open_with(const std::vector<int> &values)
    {
        trend::start(0.0);
        for (std::size_t i = 0; i < values.size(); ++i)
            trend::add(static_cast<std::uint8_t>(values[i]), 5.0 * static_cast<double>(i));
        sample_trend(Panel::main);
        QCoreApplication::processEvents();
    }
};

// Each sample is a point at its time, on the byte's range; the time axis is
// the program's, labelled at its ticks, and reaches the newest sample; the
// chart offers no second axis.
TEST_F(TrendView, ThePointsAreTheSamplesAtTheirTimes)
{
    open_with({90, 0, 255, 128});

    QLineSeries *line = series();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->name(), QStringLiteral("Sample value"));
    ASSERT_EQ(line->count(), 4);
    const double expected[][2] = {{0, 90}, {5, 0}, {10, 255}, {15, 128}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(line->at(i).x(), expected[i][0]) << i;
        EXPECT_DOUBLE_EQ(line->at(i).y(), expected[i][1]) << i;
    }
    QCategoryAxis *time = nullptr;
    for (QAbstractAxis *a : line->attachedAxes())
        if (a->orientation() == Qt::Horizontal)
            time = qobject_cast<QCategoryAxis *>(a);
    ASSERT_NE(time, nullptr);
    EXPECT_TRUE(time->isVisible());
    EXPECT_EQ(time->titleText(), QStringLiteral("Time since start [s]"));
    EXPECT_GE(time->max(), 15.0);
    EXPECT_FALSE(time->categoriesLabels().isEmpty());
    auto *own = qt_app::widget(ctl::trend_graph)->findChild<QAction *>("current_own_axis");
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(own->isVisible());

    // a sample more while shown: the next tick of the window's timer follows it
    trend::add(42, 20.0);
    EXPECT_TRUE(ui::timer_enabled(ctl::trend_timer));
    trend_timer(Event::timer_tick);
    ASSERT_EQ(line->count(), 5);
    EXPECT_DOUBLE_EQ(line->at(4).y(), 42.0);
    EXPECT_GE(time->max(), 20.0);
}

// Pointing at the chart names the nearest sample's time and value; Save
// curves as CSV writes every sample with its time.
TEST_F(TrendView, HoverAndSavedValuesGiveTheSamples)
{
    open_with({10, 20, 30, 40, 50});
    QChartView *v = view();
    ASSERT_NE(v, nullptr);
    QChart *chart = v->chart();
    // just past the third sample, at 10 s
    const QPoint at(qRound(chart->mapToPosition(QPointF(10.4, 0.0), chart->series().at(0)).x()),
                    qRound(chart->plotArea().center().y()));
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(v->viewport()->mapToGlobal(at)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(v->viewport(), &move);
    EXPECT_EQ(QToolTip::text().toStdString(), "10.00 s\nSample value: 30");
    QToolTip::hideText();

    auto *save = qt_app::widget(ctl::trend_graph)->findChild<QAction *>("save_csv");
    ASSERT_NE(save, nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("trend.csv"));
    QTimer::singleShot(0, [&] {
        auto *chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        chooser->selectFile(path);
        static_cast<QDialog *>(chooser)->accept();
    });
    save->trigger();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()).toStdString(),
              "Time since start [s],Sample value\n0,10\n5,20\n10,30\n15,40\n20,50\n");
}
} // namespace
