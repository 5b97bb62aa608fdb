// The profile graphs: a chart in each graph placeholder, curves replaced on
// redraw, axes and a note as the program gives them.
#include "platform/qt/qt_internal.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QPalette>
#include <QPen>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {
// Curves come in a fixed order: the speed, then the current level.
constexpr const char *curve_names[] = {"Speed [steps/s]", "Current level"};

qtb::Graph *graph_of(const Ctrl &c)
{
    qtb::Control *bound = qtb::control(c);
    return bound && bound->graph ? bound->graph.get() : nullptr;
}

QString from(const std::string &s) { return QString::fromStdString(s); }

// A category axis labels exactly the program's ticks, in round numbers or
// names (Zero to High), where a value axis would choose its own.
void show_axis(QCategoryAxis *axis, const Axis &a)
{
    for (const QString &label : axis->categoriesLabels())
        axis->remove(label);
    axis->setStartValue(a.low);
    double last = a.low;
    bool first = true;
    for (const AxisTick &t : a.ticks) {
        // Categories must rise; a tick that does not is dropped, not drawn wrong.
        if (!first && !(t.value > last))
            continue;
        axis->append(from(t.label), t.value);
        last = t.value;
        first = false;
    }
    axis->setRange(a.low, a.high > a.low ? a.high : a.low + 1.0);
    axis->setTitleText(from(a.title));
}

QCategoryAxis *new_level_axis()
{
    auto *axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    return axis;
}

// The current curve hangs on the axis the view option names.
void attach_current(qtb::Graph &g)
{
    if (g.curves.size() < 2)
        return;
    QLineSeries *current = g.curves[1];
    QCategoryAxis *wanted = g.own_axis ? g.right : g.left;
    QCategoryAxis *other = g.own_axis ? g.left : g.right;
    if (current->attachedAxes().contains(other))
        current->detachAxis(other);
    if (!current->attachedAxes().contains(wanted))
        current->attachAxis(wanted);
}
} // namespace

namespace qtb {
namespace {
// Builds the chart itself, with every curve, scale and the view option the
// program gave it meanwhile.
void build_chart(Graph &g, QWidget *placeholder)
{
    g.chart = new QChart;
    const bool dark = QApplication::palette().color(QPalette::Window).lightness() < 128;
    g.chart->setTheme(dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    // The plot area stays light in every theme, so the blue and red curves read well.
    g.chart->setPlotAreaBackgroundBrush(QColor(0xf6, 0xf6, 0xf6));
    g.chart->setPlotAreaBackgroundVisible(true);
    g.chart->setMargins(QMargins(4, 4, 4, 4));
    g.chart->legend()->setAlignment(Qt::AlignBottom);
    g.chart->legend()->setVisible(true);

    // One point is a hundredth of a second: 100 points span one second.
    g.x = new QValueAxis;
    g.x->setRange(0.0, 1.0);
    g.x->setTickCount(6); // labels every 0.2 s stay whole on a narrow chart
    g.x->setLabelFormat(QStringLiteral("%.1f"));
    g.x->setTitleText(QStringLiteral("Time [s]"));
    g.left = new_level_axis();
    g.right = new_level_axis();
    g.right->setGridLineVisible(false);
    g.chart->addAxis(g.x, Qt::AlignBottom);
    g.chart->addAxis(g.left, Qt::AlignLeft);
    g.chart->addAxis(g.right, Qt::AlignRight);
    // Until the program gives its scales: an empty chart from 0 to 10.
    show_axis(g.left, Axis{0.0, 10.0, {{0.0, "0"}, {10.0, "10"}}, {}});
    g.right->setVisible(false);

    g.view = new QChartView(g.chart, placeholder);
    g.view->setRenderHint(QPainter::Antialiasing);
    // above the note
    if (auto *box = qobject_cast<QBoxLayout *>(placeholder->layout()))
        box->insertWidget(0, g.view, 1);
    else
        placeholder->layout()->addWidget(g.view);
    g.own_axis = current_on_own_axis();
    add_chart_tools(g, placeholder);

    const std::vector<Graph::Kept> kept = std::move(g.kept);
    g.kept.clear();
    g.shown = 0;
    for (const Graph::Kept &curve : kept)
        ui::plot_y(g.ctrl, curve.values.data(), static_cast<int>(curve.values.size()), curve.rgb);
    if (g.has_scales)
        apply_axes(g);
}

// Builds the chart the first time its placeholder shows: a chart costs
// memory and start-up time, and most starts never show the stepper panel.
class FirstShow : public QObject {
  public:
    FirstShow(Graph &g, QWidget *placeholder) : QObject(placeholder), g_(g), at_(placeholder) {}

  protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == at_ && e->type() == QEvent::Show && !g_.chart) {
            build_chart(g_, at_);
            at_->removeEventFilter(this);
        }
        return false;
    }

  private:
    Graph &g_;
    QWidget *at_;
};
} // namespace

void make_graph(Control &c)
{
    auto g = std::make_unique<Graph>();
    g->ctrl = c.ctrl;
    g->note = new QLabel(c.widget);
    g->note->setObjectName(QString::fromLatin1(c.ctrl.name.data(), qsizetype(c.ctrl.name.size())) +
                           QStringLiteral("_note"));
    g->note->setAlignment(Qt::AlignCenter);
    QLayout *layout = c.widget->layout();
    if (!layout) {
        layout = new QVBoxLayout(c.widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
    }
    layout->addWidget(g->note);
    c.widget->installEventFilter(new FirstShow(*g, c.widget));
    if (c.widget->isVisible())
        build_chart(*g, c.widget);
    c.graph = std::move(g);
}

void apply_axes(Graph &g)
{
    if (!g.chart)
        return;
    g.own_axis = current_on_own_axis();
    if (g.has_scales) {
        show_axis(g.left, g.own_axis ? g.scales.speed : g.scales.shared);
        show_axis(g.right, g.scales.current);
    }
    g.right->setVisible(g.own_axis);
    attach_current(g);
}
} // namespace qtb

void ui::clear_graph(const Ctrl &graph)
{
    if (qtb::defer(graph, [graph] { ui::clear_graph(graph); }))
        return;
    qtb::Graph *g = graph_of(graph);
    if (!g)
        return;
    g->shown = 0;
    if (!g->chart) {
        g->kept.clear();
        return;
    }
    // The redraw that follows refills the curves; any it does not plot again
    // go once it is over.
    QTimer::singleShot(0, g->chart, [g] {
        while (g->curves.size() > g->shown) {
            g->chart->removeSeries(g->curves.back());
            delete g->curves.back();
            g->curves.pop_back();
        }
    });
}

void ui::plot_y(const Ctrl &graph, const double *values, int count, std::uint32_t rgb)
{
    if (values && count > 0 &&
        qtb::defer(graph, [graph, kept = std::vector<double>(values, values + count), rgb] {
            ui::plot_y(graph, kept.data(), static_cast<int>(kept.size()), rgb);
        }))
        return;
    qtb::Graph *g = graph_of(graph);
    if (!g || !values || count <= 0)
        return;
    if (!g->chart) {
        g->kept.push_back({std::vector<double>(values, values + count), rgb});
        return;
    }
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
        series->attachAxis(n == 1 && g->own_axis ? g->right : g->left);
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
}

void ui::set_profile_scales(const Ctrl &graph, const ProfileScales &scales)
{
    if (qtb::defer(graph, [graph, scales] { ui::set_profile_scales(graph, scales); }))
        return;
    qtb::Graph *g = graph_of(graph);
    if (!g)
        return;
    // Touching an axis lays the chart out again; most redraws keep the scales.
    if (g->has_scales && g->scales == scales)
        return;
    g->scales = scales;
    g->has_scales = true;
    qtb::apply_axes(*g);
}

void ui::set_graph_note(const Ctrl &graph, std::string_view text)
{
    if (qtb::defer(graph, [graph, t = std::string(text)] { ui::set_graph_note(graph, t); }))
        return;
    qtb::Graph *g = graph_of(graph);
    if (!g)
        return;
    const QString shown = QString::fromUtf8(text.data(), qsizetype(text.size()));
    if (g->note->text() != shown)
        g->note->setText(shown);
}
