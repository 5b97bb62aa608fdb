// The chart module: a chart in a graph placeholder, its curves refilled on
// redraw, its axes as the program's scales and the view option say.
#include "platform/qt/views/chart_module.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QPalette>
#include <QPen>
#include <QValueAxis>

#include <vector>

namespace {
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

class Chart final : public QChartView, public qtb::ProfileChart {
  public:
    explicit Chart(QWidget *placeholder) : QChartView(new QChart, placeholder)
    {
        QChart *c = chart();
        const bool dark = QApplication::palette().color(QPalette::Window).lightness() < 128;
        c->setTheme(dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
        // The plot area stays light in every theme, so the blue and red curves read well.
        c->setPlotAreaBackgroundBrush(QColor(0xf6, 0xf6, 0xf6));
        c->setPlotAreaBackgroundVisible(true);
        c->setMargins(QMargins(4, 4, 4, 4));
        c->legend()->setAlignment(Qt::AlignBottom);
        c->legend()->setVisible(true);

        // Until the program gives a time axis: one second, labelled every 0.2 s
        // (whole on a narrow chart); a time axis with ticks of its own shows on
        // a labelled axis instead.
        x_ = new QValueAxis;
        x_->setRange(0.0, 1.0);
        x_->setTickCount(6);
        x_->setLabelFormat(QStringLiteral("%.1f"));
        x_ticks_ = new_level_axis();
        x_ticks_->setVisible(false);
        left_ = new_level_axis();
        right_ = new_level_axis();
        right_->setGridLineVisible(false);
        c->addAxis(x_, Qt::AlignBottom);
        c->addAxis(x_ticks_, Qt::AlignBottom);
        c->addAxis(left_, Qt::AlignLeft);
        c->addAxis(right_, Qt::AlignRight);
        // Until the program gives its scales: an empty chart from 0 to 10.
        show_axis(left_, Axis{0.0, 10.0, {{0.0, "0"}, {10.0, "10"}}, {}});
        right_->setVisible(false);
        setRenderHint(QPainter::Antialiasing);
    }

    QWidget *view() override { return this; }

    void plot(std::size_t n, const QString &name, const double *times, const double *values,
              int count, std::uint32_t rgb) override
    {
        QList<QPointF> points;
        points.reserve(count);
        for (int i = 0; i < count; ++i)
            points.append(QPointF(times[i], values[i]));
        // Curves are kept between redraws and refilled: replacing the series
        // themselves makes the chart lay itself out again, which costs far
        // more than the points.
        if (n >= curves_.size()) {
            auto *series = new QLineSeries;
            series->setName(name);
            chart()->addSeries(series);
            series->attachAxis(ticked_time_ ? x_ticks_ : x_);
            series->attachAxis(n == 1 && own_axis_ ? right_ : left_);
            series->setPointsVisible(false);
            curves_.push_back(series);
        }
        QLineSeries *series = curves_[std::min(n, curves_.size() - 1)];
        if (series->name() != name)
            series->setName(name);
        series->replace(points);
        // Set after adding: the chart's theme gives every new series its own colour.
        QPen pen(QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff));
        pen.setWidthF(1.5);
        pen.setStyle(Qt::SolidLine);
        if (series->pen() != pen)
            series->setPen(pen);
    }

    void keep_curves(std::size_t count) override
    {
        while (curves_.size() > count) {
            chart()->removeSeries(curves_.back());
            delete curves_.back();
            curves_.pop_back();
        }
    }

    void show_scales(const ChartAxes *scales, bool own_axis) override
    {
        own_axis_ = own_axis;
        if (scales) {
            show_axis(left_, own_axis ? scales->left : scales->shared);
            show_axis(right_, scales->right);
            // The level names say what this axis is, and the legend names its
            // curve: a title beside them would squeeze "Medium" to "Medi…".
            right_->setTitleText(QString());
            show_time(scales->time);
        }
        right_->setVisible(own_axis);
        attach_current();
    }

    void name_time(const QString &title) override
    {
        x_->setTitleText(title);
        x_ticks_->setTitleText(title);
    }

    bool time_at(const QPoint &at, double &seconds) const override
    {
        if (curves_.empty() || !chart()->plotArea().contains(at))
            return false;
        seconds = chart()->mapToValue(at, curves_[0]).x();
        return true;
    }

  private:
    // A time axis with ticks is labelled at them; one without keeps the
    // chart's own round labels over its range.
    void show_time(const Axis &time)
    {
        const bool ticked = !time.ticks.empty();
        if (ticked) {
            const QString title = x_ticks_->titleText();
            show_axis(x_ticks_, time);
            x_ticks_->setTitleText(title);
        } else {
            x_->setRange(time.low, time.high > time.low ? time.high : time.low + 1.0);
        }
        if (ticked == ticked_time_)
            return;
        ticked_time_ = ticked;
        QAbstractAxis *wanted = ticked ? static_cast<QAbstractAxis *>(x_ticks_) : x_;
        QAbstractAxis *other = ticked ? static_cast<QAbstractAxis *>(x_) : x_ticks_;
        for (QLineSeries *series : curves_) {
            series->detachAxis(other);
            series->attachAxis(wanted);
        }
        wanted->setVisible(true);
        other->setVisible(false);
    }

    // The current curve hangs on the axis the view option names.
    void attach_current()
    {
        if (curves_.size() < 2)
            return;
        QLineSeries *current = curves_[1];
        QCategoryAxis *wanted = own_axis_ ? right_ : left_;
        QCategoryAxis *other = own_axis_ ? left_ : right_;
        if (current->attachedAxes().contains(other))
            current->detachAxis(other);
        if (!current->attachedAxes().contains(wanted))
            current->attachAxis(wanted);
    }

    QValueAxis *x_ = nullptr;
    QCategoryAxis *x_ticks_ = nullptr;
    bool ticked_time_ = false;
    // The first curve's axis, shared with the second unless the view option
    // puts that on its own axis at the right.
    QCategoryAxis *left_ = nullptr;
    QCategoryAxis *right_ = nullptr;
    std::vector<QLineSeries *> curves_;
    bool own_axis_ = false;
};

qtb::ProfileChart *make(QWidget *placeholder) { return new Chart(placeholder); }

constexpr qtb::ChartModule module{qtb::chart_module_version, make};
} // namespace

extern "C" __attribute__((visibility("default"))) const qtb::ChartModule *gyrovan_chart_module()
{
    return &module;
}
