// The move table's timeline: one lane per row on one time axis, the row in
// progress marked.
#include "platform/qt/qt_internal.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Draws timed spans as coloured bars in numbered lanes over a shared time axis, and lists a lane's
// spans in a tooltip. The setters first store the timeline and the marked lane in the control,
// then pass them to the view if its widget exists. A view made later takes the stored values when
// it is built, so the setters may be called before or after that. The view keeps its own copy and
// repaints only when a value differs from the one it has.
QString from(const std::string &s) { return QString::fromStdString(s); }

// fromRgb ignores the alpha byte, so the colours come out opaque: 0x00c00000 is a solid red.
QColor colour_of(std::uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb)); }

// Painting and tooltips both go through geometry_now and lane_rect, so the lane under the pointer
// is the one drawn there. A change to the layout belongs in those two.
class TimelineView : public QWidget {
  public:
    explicit TimelineView(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("timeline_view"));
        setAccessibleName(QStringLiteral("Move timeline"));
        // The header, key and axis take three text lines plus 14 pixels. With a 16-pixel line the
        // minimum is 96, which leaves 34 for the lanes.
        setMinimumHeight(fontMetrics().height() * 6);
    }

    // An equal timeline returns early, so a caller may send the same one repeatedly without
    // causing repaints.
    void show_timeline(const Timeline &t)
    {
        if (t == t_)
            return;
        t_ = t;
        setAccessibleDescription(from(t_.caption));
        update();
    }

    // Lanes count from 1, so 0 or a number past the last lane marks nothing.
    void mark(int lane)
    {
        if (lane == row_)
            return;
        row_ = lane;
        update();
    }

  protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QFontMetrics fm = fontMetrics();
        const Geometry g = geometry_now();
        p.setPen(palette().color(QPalette::WindowText));

        // caption and key
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        p.drawText(QRect(0, 0, width(), g.header), Qt::AlignLeft | Qt::AlignVCenter,
                   from(t_.caption));
        p.setFont(font());
        int key_x = width();
        // from the right, so the key reads in its order
        for (auto kind = t_.kinds.rbegin(); kind != t_.kinds.rend(); ++kind) {
            const QString name = from(kind->name);
            // Each entry takes a square, its name and an 8-pixel gap. With width 400, line height
            // 16 and a name 40 wide, key_x is 336 and the name runs from 352 to 392.
            key_x -= fm.horizontalAdvance(name) + fm.height() + 8;
            const int y = g.header + 2;
            p.fillRect(QRect(key_x, y, fm.height() - 4, fm.height() - 4), colour_of(kind->rgb));
            p.drawText(QPoint(key_x + fm.height(), y + fm.ascent() - 2), name);
        }

        // lanes: the marked one stands out, every lane carries its number
        for (int r = 1; r <= t_.lanes; ++r) {
            const QRect lane = lane_rect(g, r);
            if (r == row_) {
                // Translucent and painted before the number and the spans, so both stay readable
                // on top of it.
                QColor mark = palette().color(QPalette::Highlight);
                mark.setAlpha(70);
                p.fillRect(QRect(0, lane.top(), width(), lane.height()), mark);
            }
            QFont number = font();
            number.setBold(r == row_);
            p.setFont(number);
            p.drawText(QRect(0, lane.top(), g.left - 6, lane.height()),
                       Qt::AlignRight | Qt::AlignVCenter, QString::number(r));
        }
        p.setFont(font());

        // spans, at least a pixel wide so a short ramp still shows
        for (const Span &s : t_.spans) {
            const QRect lane = lane_rect(g, s.lane);
            const int x0 = x_of(g, s.start);
            // A span whose start and end both round to x = 120 is drawn from 120 to 121.
            const int x1 = std::max(x0 + 1, x_of(g, s.start + s.length));
            p.fillRect(QRect(x0, lane.top() + 2, x1 - x0, std::max(1, lane.height() - 4)),
                       colour_of(kind_of(s).rgb));
        }

        // time axis
        const int axis_y = g.bottom;
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(g.left, axis_y, g.right, axis_y);
        p.setPen(palette().color(QPalette::WindowText));
        for (const AxisTick &tick : t_.time.ticks) {
            const int x = x_of(g, tick.value);
            p.drawLine(x, axis_y, x, axis_y + 3);
            const QString label = from(tick.label);
            const int w = fm.horizontalAdvance(label);
            // Centres the label on its tick but keeps it inside the widget: a label 40 wide at x =
            // 395 in a width of 400 starts at 360, not 375. The inner max keeps the upper bound
            // from falling below 0, which std::clamp does not allow.
            const int at = std::clamp(x - w / 2, 0, std::max(0, width() - w));
            p.drawText(QPoint(at, axis_y + 4 + fm.ascent()), label);
        }
    }

    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::ToolTip) {
            const auto *help = static_cast<QHelpEvent *>(e);
            // Outside the lanes row_at gives 0. A row without spans gives an empty text, which
            // hides a tooltip left from another lane.
            const QString text = row_text(row_at(help->pos().y()));
            if (text.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), text, this);
            return true;
        }
        return QWidget::event(e);
    }

  private:
    struct Geometry {
        int header, top, bottom, left, right;
    };

    // Worked out afresh on each call, so it follows resizing and font changes. With a line height
    // of 16 and a widget height of 200, header is 20, top 40 and bottom 178; the rest below is for
    // the axis labels.
    Geometry geometry_now() const
    {
        const QFontMetrics fm = fontMetrics();
        Geometry g{};
        g.header = fm.height() + 4;
        g.top = g.header + fm.height() + 4;
        g.bottom = height() - fm.height() - 6;
        g.left = fm.horizontalAdvance(QStringLiteral("12")) + 10;
        g.right = width() - fm.horizontalAdvance(QStringLiteral("00.0 s")) / 2 - 2;
        return g;
    }

    QRect lane_rect(const Geometry &g, int row) const
    {
        // Neighbouring lanes round the same edge, so they meet without gaps: 90 pixels over 4
        // lanes gives edges 0, 22, 45, 67 and 90. The max avoids dividing by zero when there are
        // no lanes.
        const double lane = static_cast<double>(g.bottom - g.top) / std::max(1, t_.lanes);
        const int y0 = g.top + static_cast<int>(std::floor((row - 1) * lane));
        const int y1 = g.top + static_cast<int>(std::floor(row * lane));
        return {g.left, y0, g.right - g.left, std::max(1, y1 - y0)};
    }

    int x_of(const Geometry &g, double t) const
    {
        // With a range of 0 to 10, left 30 and right 430, t = 2.5 lands at 130. Times outside the
        // range stick to the nearer end, and an empty range puts everything at the left.
        const double span = t_.time.high - t_.time.low;
        const double f = span > 0.0 ? (t - t_.time.low) / span : 0.0;
        return g.left + static_cast<int>(std::lround(std::clamp(f, 0.0, 1.0) * (g.right - g.left)));
    }

    int row_at(int y) const
    {
        const Geometry g = geometry_now();
        for (int r = 1; r <= t_.lanes; ++r) {
            const QRect lane = lane_rect(g, r);
            // QRect::bottom() is the last row of pixels inside the rectangle, so both ends are
            // included.
            if (y >= lane.top() && y <= lane.bottom())
                return r;
        }
        return 0;
    }

    // The first span brings the heading and later ones a comma, as in "Move 3: ramp 0.25 s, hold
    // 1.5 s". Lengths keep three significant digits.
    QString row_text(int row) const
    {
        QString text;
        for (const Span &s : t_.spans) {
            if (s.lane != row)
                continue;
            text += text.isEmpty() ? QStringLiteral("%1 %2: ").arg(from(t_.lane_name)).arg(row)
                                   : QStringLiteral(", ");
            text += QStringLiteral("%1 %2 s").arg(from(kind_of(s).name)).arg(s.length, 0, 'g', 3);
        }
        return text;
    }

    // A span whose kind the key lacks draws as nothing in particular.
    const SpanKind &kind_of(const Span &s) const
    {
        // Static because a reference to it is returned and must outlive the call.
        static const SpanKind none;
        return s.kind >= 0 && static_cast<std::size_t>(s.kind) < t_.kinds.size()
                   ? t_.kinds[static_cast<std::size_t>(s.kind)]
                   : none;
    }

    Timeline t_;
    int row_ = 0;
};

// Null until the control's widget is made, so callers test the result.
TimelineView *view_of(const Ctrl &c)
{
    qtb::Control *bound = qtb::entry(c);
    if (!bound || !bound->widget)
        return nullptr;
    // Not a Q_OBJECT class: found by its name, which only this view carries.
    return static_cast<TimelineView *>(
        bound->widget->findChild<QWidget *>(QStringLiteral("timeline_view")));
}

} // namespace

namespace qtb {
void make_timeline(Control &c)
{
    QLayout *layout = c.widget->layout();
    // Margins are cleared only on a layout made here; one already on the widget keeps its own.
    if (!layout) {
        layout = new QVBoxLayout(c.widget);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    auto *view = new TimelineView(c.widget);
    layout->addWidget(view);
    if (c.timeline)
        view->show_timeline(*c.timeline);
    if (c.timeline_marker)
        view->mark(*c.timeline_marker);
}
} // namespace qtb

void ui::set_timeline(const Ctrl &timeline, const Timeline &t)
{
    qtb::Control *kept = qtb::entry(timeline);
    if (!kept)
        return;
    // Stored before the widget test, so a timeline set early is there for make_timeline.
    if (kept->timeline)
        *kept->timeline = t;
    else
        kept->timeline = std::make_unique<Timeline>(t);
    if (!kept->widget)
        return;
    if (TimelineView *v = view_of(timeline))
        v->show_timeline(t);
}

void ui::set_timeline_marker(const Ctrl &timeline, int lane)
{
    qtb::Control *kept = qtb::entry(timeline);
    if (!kept)
        return;
    kept->timeline_marker = lane;
    if (!kept->widget)
        return;
    if (TimelineView *v = view_of(timeline))
        v->mark(lane);
}
