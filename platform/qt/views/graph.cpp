// The graphs: a chart in each graph placeholder, made by the chart module the
// first time it shows; the curves, scales, words and note as the program gives
// them, kept here so a chart made late (or never) loses none.
#include "platform/qt/qt_internal.h"
#include "platform/qt/views/chart_module.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// A graph's record, there before its placeholder is: the program's writes
// go to it, a chart made later starts from it.
qtb::Graph *record_of(const Ctrl &c)
{
    qtb::Control *bound = qtb::entry(c);
    if (!bound || bound->ctrl.kind != Kind::graph)
        return nullptr;
    if (!bound->graph) {
        bound->graph = std::make_unique<qtb::Graph>();
        bound->graph->ctrl = bound->ctrl;
    }
    return bound->graph.get();
}
} // namespace

namespace qtb {
namespace {
// Only a chart that offers the option follows it.
bool own_axis_of(const Graph &g)
{
    return !g.words.own_axis_option.empty() && current_on_own_axis();
}

void plot_all(Graph &g)
{
    for (std::size_t n = 0; n < g.curves.size(); ++n)
        g.chart->plot(n, curve_name(g, n), g.curves[n].times.data(), g.curves[n].values.data(),
                      static_cast<int>(g.curves[n].values.size()), g.curves[n].rgb);
}

// Builds the chart itself, with every curve, scale and the view option the
// program gave it meanwhile. Without the chart module only the note shows.
void build_chart(Graph &g)
{
    g.chart = make_profile_chart(g.placeholder);
    if (!g.chart)
        return;
    QWidget *view = g.chart->view();
    // above the note
    if (auto *box = qobject_cast<QBoxLayout *>(g.placeholder->layout()))
        box->insertWidget(0, view, 1);
    else
        g.placeholder->layout()->addWidget(view);
    g.chart->name_time(QString::fromStdString(g.words.time));
    g.own_axis = own_axis_of(g);
    g.chart->show_scales(g.has_scales ? &g.scales : nullptr, g.own_axis);
    plot_all(g);
    add_chart_tools(g);
}

// Builds the chart the first time its placeholder shows: a chart costs
// memory and start-up time, and most starts never show the stepper panel.
// Without the chart module each show asks again (the answer is kept).
class FirstShow : public QObject {
  public:
    FirstShow(Graph &g, QWidget *placeholder) : QObject(placeholder), g_(g), at_(placeholder) {}

  protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == at_ && e->type() == QEvent::Show && !g_.chart) {
            build_chart(g_);
            if (g_.chart)
                at_->removeEventFilter(this);
        }
        return false;
    }

  private:
    Graph &g_;
    QWidget *at_;
};
} // namespace

QString curve_name(const Graph &g, std::size_t n)
{
    return n < g.words.curves.size() ? QString::fromStdString(g.words.curves[n])
                                     : QStringLiteral("Curve %1").arg(n + 1);
}

void make_graph(Control &c)
{
    if (!c.graph) {
        c.graph = std::make_unique<Graph>();
        c.graph->ctrl = c.ctrl;
    }
    Graph *g = c.graph.get();
    g->placeholder = c.widget;
    g->note = new QLabel(c.widget);
    g->note->setObjectName(QString::fromLatin1(c.ctrl.name.data(), qsizetype(c.ctrl.name.size())) +
                           QStringLiteral("_note"));
    g->note->setAlignment(Qt::AlignCenter);
    if (g->note_text)
        g->note->setText(QString::fromStdString(*g->note_text));
    QLayout *layout = c.widget->layout();
    if (!layout) {
        layout = new QVBoxLayout(c.widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
    }
    layout->addWidget(g->note);
    c.widget->installEventFilter(new FirstShow(*g, c.widget));
    if (c.widget->isVisible())
        build_chart(*g);
}

void apply_axes(Graph &g)
{
    g.own_axis = own_axis_of(g);
    if (g.chart)
        g.chart->show_scales(g.has_scales ? &g.scales : nullptr, g.own_axis);
}
} // namespace qtb

void ui::clear_graph(const Ctrl &graph)
{
    qtb::Graph *g = record_of(graph);
    if (!g)
        return;
    g->shown = 0;
    // With no chart to draw them yet the curves go now; the redraw that
    // follows refills them.
    if (!g->note) {
        g->curves.clear();
        return;
    }
    // The redraw that follows refills the curves; any it does not plot again
    // go once it is over.
    QTimer::singleShot(0, g->note, [g] {
        if (g->curves.size() <= g->shown)
            return;
        g->curves.resize(g->shown);
        if (g->chart)
            g->chart->keep_curves(g->shown);
    });
}

namespace {
void plot(const Ctrl &graph, const double *times, const double *values, int count,
          std::uint32_t rgb)
{
    qtb::Graph *g = record_of(graph);
    if (!g || !values || count <= 0)
        return;
    const std::size_t n = g->shown++;
    if (n == g->curves.size())
        g->curves.emplace_back();
    qtb::Graph::Curve &curve = g->curves[n];
    curve.values.assign(values, values + count);
    if (times) {
        curve.times.assign(times, times + count);
    } else {
        curve.times.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            curve.times[static_cast<std::size_t>(i)] = i / 100.0;
    }
    curve.rgb = rgb;
    if (g->chart)
        g->chart->plot(n, qtb::curve_name(*g, n), curve.times.data(), curve.values.data(), count,
                       rgb);
}
} // namespace

void ui::plot_y(const Ctrl &graph, const double *values, int count, std::uint32_t rgb)
{
    plot(graph, nullptr, values, count, rgb);
}

void ui::plot_xy(const Ctrl &graph, const double *times, const double *values, int count,
                 std::uint32_t rgb)
{
    if (times)
        plot(graph, times, values, count, rgb);
}

void ui::set_chart_words(const Ctrl &graph, const ChartWords &words)
{
    qtb::Graph *g = record_of(graph);
    if (!g || g->words == words)
        return;
    g->words = words;
    if (!g->chart)
        return;
    g->chart->name_time(QString::fromStdString(words.time));
    qtb::apply_axes(*g);
    qtb::plot_all(*g);
}

void ui::set_chart_axes(const Ctrl &graph, const ChartAxes &scales)
{
    qtb::Graph *g = record_of(graph);
    if (!g)
        return;
    // Touching an axis lays the chart out again; most redraws keep the scales.
    if (g->has_scales && g->scales == scales)
        return;
    g->scales = scales;
    g->has_scales = true;
    if (g->placeholder)
        qtb::apply_axes(*g);
}

void ui::set_graph_note(const Ctrl &graph, std::string_view text)
{
    qtb::Graph *g = record_of(graph);
    if (!g)
        return;
    g->note_text = std::string(text);
    if (!g->note)
        return;
    const QString shown = QString::fromUtf8(text.data(), qsizetype(text.size()));
    if (g->note->text() != shown)
        g->note->setText(shown);
}
