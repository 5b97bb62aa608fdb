// What a chart offers beyond its curves: a context menu (the second curve on
// its own axis where the chart offers it, saving the picture or the curves) by pointer or keyboard,
// the values under the pointer, its name and focus mark, and the view option
// kept in the user's configuration directory.
#include "platform/files.h"
#include "platform/popup.h"
#include "platform/qt/qt_app.h"
#include "platform/qt/qt_internal.h"
#include "platform/qt/views/chart_module.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QBuffer>
#include <QByteArray>
#include <QContextMenuEvent>
#include <QDir>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
constexpr const char *axis_key = "current_axis";

std::string view_file() { return files::config_dir() + "/view.conf"; }

// The file's text, read as every configuration file is; empty when it is
// missing or refused.
std::string view_text()
{
    const auto text = files::read_config_file(view_file());
    return text ? *text : std::string();
}

std::string trimmed(const std::string &s)
{
    const auto begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return {};
    return s.substr(begin, s.find_last_not_of(" \t\r") - begin + 1);
}

// The value of `key` in a file of "key = value" lines, empty when absent.
std::string read_option(const std::string &key)
{
    std::istringstream in(view_text());
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos && trimmed(line.substr(0, eq)) == key)
            return trimmed(line.substr(eq + 1));
    }
    return {};
}

// Rewrites the one line of `key`; every other line (comments, options of a
// later version) stays as the user left it.
bool write_option(const std::string &key, const std::string &value)
{
    const std::string path = view_file();
    std::ostringstream out;
    bool written = false;
    {
        std::istringstream in(view_text());
        std::string line;
        while (std::getline(in, line)) {
            const auto eq = line.find('=');
            if (eq != std::string::npos && trimmed(line.substr(0, eq)) == key) {
                if (!written)
                    out << key << " = " << value << '\n';
                written = true;
                continue;
            }
            out << line << '\n';
        }
    }
    if (!written)
        out << key << " = " << value << '\n';
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return files::replace_contents(path, out.str());
}

bool own_axis = true;
bool own_axis_read = false;

void set_own_axis(bool on)
{
    own_axis = on;
    own_axis_read = true;
    for (const Ctrl &c : qt_app::all_controls()) {
        if (c.kind != Kind::graph)
            continue;
        // a chart made later takes the option as it is made
        qtb::Control *bound = qtb::entry(c);
        if (bound && bound->graph)
            qtb::apply_axes(*bound->graph);
    }
    if (!write_option(axis_key, on ? "own" : "shared"))
        popup::message("Error", "The view option cannot be saved to " + view_file() +
                                    "\nIt holds until the program ends.");
}

std::string base_name(const QWidget *placeholder)
{
    QString name = placeholder->accessibleName().toLower().replace(QLatin1Char(' '), '-');
    if (name.isEmpty())
        name = placeholder->objectName();
    return name.toStdString();
}

std::optional<std::string> choose(const QWidget *placeholder, const char *title, const char *ext)
{
    popup::FileChoice choice;
    choice.title = title;
    choice.accept_label = "Save";
    choice.folder = QDir::homePath().toStdString() + "/" + base_name(placeholder) + "." + ext;
    choice.default_pattern = std::string("*.") + ext;
    choice.type_list = choice.default_pattern;
    choice.saving = true;
    return popup::choose_file(choice);
}

void save_png(qtb::Graph &g, const QWidget *placeholder)
{
    const auto path = choose(placeholder, "Save chart as PNG", "png");
    if (!path)
        return;
    // The picture is made first and then put in place whole, as the curves
    // are: a failure half-way never leaves a file the user had cut short.
    QByteArray png;
    QBuffer buffer(&png);
    std::string why;
    if (!buffer.open(QIODevice::WriteOnly) || !g.chart->view()->grab().save(&buffer, "PNG"))
        why = "the picture cannot be made";
    else if (files::replace_contents(
                 *path, std::string_view(png.constData(), std::size_t(png.size())), &why))
        return;
    popup::message("Error", "The chart cannot be saved to " + *path + ".", why);
}

std::string number(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

// The curve with the most points gives the times of the rows.
const qtb::Graph::Curve *longest(const qtb::Graph &g)
{
    const qtb::Graph::Curve *most = nullptr;
    for (const qtb::Graph::Curve &c : g.curves)
        if (!most || c.values.size() > most->values.size())
            most = &c;
    return most;
}

void save_csv(qtb::Graph &g, const QWidget *placeholder)
{
    const auto path = choose(placeholder, "Save curves as CSV", "csv");
    if (!path)
        return;
    std::string text = g.words.time.empty() ? std::string("Time") : g.words.time;
    for (std::size_t n = 0; n < g.curves.size(); ++n)
        text += ',' + qtb::curve_name(g, n).toStdString();
    text += '\n';
    const qtb::Graph::Curve *rows = longest(g);
    for (std::size_t i = 0; rows && i < rows->times.size(); ++i) {
        text += number(rows->times[i]);
        for (const qtb::Graph::Curve &c : g.curves)
            text += ',' + (i < c.values.size() ? number(c.values[i]) : std::string());
        text += '\n';
    }
    std::string why;
    if (!files::replace_contents(*path, text, &why))
        popup::message("Error", "The curves cannot be saved to " + *path + ".", why);
}

// A second curve's height reads as its axis' name for it when it has one (a
// level's name).
QString value_text(const qtb::Graph &g, std::size_t curve, double y)
{
    if (curve == 1 && g.has_scales)
        for (const AxisTick &t : g.scales.right.ticks)
            if (t.value == y)
                return QString::fromStdString(t.label);
    return QString::number(y, 'g', 10);
}

// The point of `times` (ascending) nearest to `t`.
std::size_t nearest(const std::vector<double> &times, double t)
{
    const auto after = std::lower_bound(times.begin(), times.end(), t);
    if (after == times.begin())
        return 0;
    if (after == times.end())
        return times.size() - 1;
    const auto before = after - 1;
    return static_cast<std::size_t>((t - *before <= *after - t ? before : after) - times.begin());
}

// The curves' values at the point under the pointer, as a tooltip.
void show_values(qtb::Graph &g, const QPoint &at, const QPoint &global)
{
    double t = 0.0;
    const qtb::Graph::Curve *rows = longest(g);
    if (!rows || rows->times.empty() || !g.chart->time_at(at, t)) {
        QToolTip::hideText();
        return;
    }
    const std::size_t i = nearest(rows->times, t);
    QString text = QString::number(rows->times[i], 'f', 2);
    if (!g.words.time_unit.empty())
        text += QLatin1Char(' ') + QString::fromStdString(g.words.time_unit);
    for (std::size_t n = 0; n < g.curves.size(); ++n) {
        const std::vector<double> &values = g.curves[n].values;
        if (i < values.size())
            text +=
                QStringLiteral("\n%1: %2").arg(qtb::curve_name(g, n), value_text(g, n, values[i]));
    }
    // It stays while the pointer rests; moving on or leaving shows the next or none.
    QToolTip::showText(global, text, g.chart->view(), {}, 24 * 60 * 60 * 1000);
}

bool show_values_at(qtb::Graph &g, const QPoint &at, const QPoint &global)
{
    double t = 0.0;
    if (g.curves.empty() || !g.chart->time_at(at, t))
        return false;
    show_values(g, at, global);
    return true;
}

// The chart's menu under the keyboard: the Menu key or Shift+F10 on a focused
// chart opens it in the middle of the chart, as the right button does under
// the pointer.
class ChartKeys : public QObject {
  public:
    ChartKeys(QWidget *view, QMenu *menu) : QObject(view), view_(view), menu_(menu) {}

  protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const auto *k = static_cast<QKeyEvent *>(e);
            const auto mods = k->modifiers() & ~Qt::KeypadModifier;
            if ((k->key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
                (k->key() == Qt::Key_F10 && mods == Qt::ShiftModifier)) {
                menu_->popup(view_->mapToGlobal(view_->rect().center()));
                return true;
            }
        }
        return false;
    }

  private:
    QWidget *view_;
    QMenu *menu_;
};

class Hover : public QObject {
  public:
    explicit Hover(qtb::Graph &g, QObject *parent) : QObject(parent), g_(g) {}

  protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseMove) {
            const auto *m = static_cast<QMouseEvent *>(e);
            show_values(g_, m->position().toPoint(), m->globalPosition().toPoint());
        } else if (e->type() == QEvent::ToolTip) {
            // Resting on the plot keeps the values; the chart's own tooltip
            // (what it shows) is for the rest of it.
            const auto *h = static_cast<QHelpEvent *>(e);
            return show_values_at(g_, h->pos(), h->globalPos());
        } else if (e->type() == QEvent::Leave) {
            QToolTip::hideText();
        }
        return false;
    }

  private:
    qtb::Graph &g_;
};
} // namespace

namespace qtb {
bool current_on_own_axis()
{
    if (!own_axis_read) {
        // The current on its own axis unless the user chose the shared one:
        // on one axis a slow ramp lies flat under a High current.
        own_axis = read_option(axis_key) != "shared";
        own_axis_read = true;
    }
    return own_axis;
}

void add_chart_tools(Graph &g)
{
    QWidget *view = g.chart->view();
    QWidget *placeholder = g.placeholder;
    // The chart is a scroll area's viewport: the pointer moves over that.
    auto *area = qobject_cast<QAbstractScrollArea *>(view);
    QWidget *surface = area ? area->viewport() : view;
    surface->setMouseTracking(true);
    surface->installEventFilter(new Hover(g, view));

    // One menu per chart, opened without a nested event loop: bells and
    // timer ticks go on while it is up.
    auto *menu = new QMenu(view);
    menu->setObjectName(QStringLiteral("chart_menu"));
    QAction *own = menu->addAction(QString::fromStdString(g.words.own_axis_option));
    own->setObjectName(QStringLiteral("current_own_axis"));
    own->setCheckable(true);
    own->setVisible(!g.words.own_axis_option.empty());
    QAction *png = menu->addAction(QStringLiteral("Save as PNG…"));
    png->setObjectName(QStringLiteral("save_png"));
    QAction *csv = menu->addAction(QStringLiteral("Save curves as CSV…"));
    csv->setObjectName(QStringLiteral("save_csv"));
    QObject::connect(own, &QAction::triggered, view, [](bool on) { set_own_axis(on); });
    QObject::connect(png, &QAction::triggered, view,
                     [&g, placeholder] { save_png(g, placeholder); });
    QObject::connect(csv, &QAction::triggered, view,
                     [&g, placeholder] { save_csv(g, placeholder); });
    // The option may have changed from the other chart's menu, and its words
    // may have come after the chart was made.
    QObject::connect(menu, &QMenu::aboutToShow, own, [own, &g] {
        own->setText(QString::fromStdString(g.words.own_axis_option));
        own->setVisible(!g.words.own_axis_option.empty());
        own->setChecked(current_on_own_axis());
    });

    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, menu,
                     [view, menu](const QPoint &at) { menu->popup(view->mapToGlobal(at)); });
    view->installEventFilter(new ChartKeys(view, menu));

    // A Tab stop of its own: named as its placeholder, and marked while it
    // has the keyboard (the border is there all the time, so nothing moves).
    view->setFocusPolicy(Qt::StrongFocus);
    view->setAccessibleName(placeholder->accessibleName());
    if (accessible_ids())
        view->setAccessibleDescription(placeholder->objectName());
    view->setStyleSheet(
        QStringLiteral("QGraphicsView { border: 2px solid transparent; }"
                       "QGraphicsView:focus { border: 2px solid palette(highlight); }"));
}
} // namespace qtb
