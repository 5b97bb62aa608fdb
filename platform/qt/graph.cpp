// The profile graphs: a chart in each graph placeholder, curves replaced on redraw.
#include "platform/qt/qt_internal.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPalette>
#include <QPen>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace {
// Curves come in a fixed order: the speed, then the current level.
constexpr const char *curve_names[] = {"Speed", "Current"};

// The vertical scale fits the curves, so a slow profile is as readable as a
// fast one; it never shrinks below this.
constexpr double least_top = 10.0;

qtb::Graph *graph_of(const Ctrl &c)
{
    qtb::Control *bound = qtb::control(c);
    return bound && bound->graph ? bound->graph.get() : nullptr;
}

// Fits the vertical scale to the highest point shown, in round numbers; it is
// touched only when that point changes.
void fit_scale(qtb::Graph &g)
{
    double top = 0.0;
    for (std::size_t i = 0; i < g.shown && i < g.curves.size(); ++i)
        for (const QPointF &p : g.curves[i]->points())
            top = std::max(top, p.y());
    const double wanted = std::max(top, least_top);
    if (g.scaled_for == wanted)
        return;
    g.scaled_for = wanted;
    g.y->setRange(0.0, wanted * 1.05);
    g.y->applyNiceNumbers();
}
} // namespace

namespace qtb {
void make_graph(Control &c)
{
    auto g = std::make_unique<Graph>();
    g->chart = new QChart;
    const bool dark = QApplication::palette().color(QPalette::Window).lightness() < 128;
    g->chart->setTheme(dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    // The plot area stays light in every theme, so the blue and red curves read well.
    g->chart->setPlotAreaBackgroundBrush(QColor(0xf6, 0xf6, 0xf6));
    g->chart->setPlotAreaBackgroundVisible(true);
    g->chart->setMargins(QMargins(4, 4, 4, 4));
    g->chart->legend()->setAlignment(Qt::AlignBottom);

    // One point is a hundredth of a second: 100 points span one second.
    g->x = new QValueAxis;
    g->x->setRange(0.0, 1.0);
    g->x->setTickCount(6); // labels every 0.2 s stay whole on a narrow chart
    g->x->setLabelFormat(QStringLiteral("%.1f"));
    g->x->setTitleText(QStringLiteral("Time [s]"));
    g->y = new QValueAxis;
    g->y->setRange(0.0, least_top);
    g->y->setTickCount(6);
    g->y->setLabelFormat(QStringLiteral("%d"));
    g->y->setTitleText(QStringLiteral("Steps per second / current level"));
    g->chart->addAxis(g->x, Qt::AlignBottom);
    g->chart->addAxis(g->y, Qt::AlignLeft);

    auto *view = new QChartView(g->chart, c.widget);
    view->setRenderHint(QPainter::Antialiasing);
    QLayout *layout = c.widget->layout();
    if (!layout) {
        layout = new QVBoxLayout(c.widget);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(view);
    c.graph = std::move(g);
}
} // namespace qtb

void ui::clear_graph(const Ctrl &graph)
{
    qtb::Graph *g = graph_of(graph);
    if (!g)
        return;
    g->shown = 0;
    // The redraw that follows refills the curves; any it does not plot again
    // go once it is over.
    QTimer::singleShot(0, g->chart, [g] {
        if (g->curves.size() <= g->shown)
            return;
        while (g->curves.size() > g->shown) {
            g->chart->removeSeries(g->curves.back());
            delete g->curves.back();
            g->curves.pop_back();
        }
        fit_scale(*g);
    });
}

void ui::plot_y(const Ctrl &graph, const double *values, int count, std::uint32_t rgb)
{
    qtb::Graph *g = graph_of(graph);
    if (!g || !values || count <= 0)
        return;
    QList<QPointF> points;
    points.reserve(count);
    for (int i = 0; i < count; ++i)
        points.append(QPointF(i / 100.0, values[i]));

    const std::size_t n = g->shown++;
    if (n == g->curves.size()) {
        auto *series = new QLineSeries;
        series->setName(n < 2 ? QString::fromLatin1(curve_names[n])
                              : QStringLiteral("Curve %1").arg(n + 1));
        g->chart->addSeries(series);
        series->attachAxis(g->x);
        series->attachAxis(g->y);
        series->setPointsVisible(false);
        g->curves.push_back(series);
    }
    QLineSeries *series = g->curves[n];
    series->replace(points);
    // Set after adding: the chart's theme gives every new series its own colour.
    QPen pen(QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff));
    pen.setWidthF(1.5);
    pen.setStyle(Qt::SolidLine);
    if (series->pen() != pen)
        series->setPen(pen);

    fit_scale(*g);
}
