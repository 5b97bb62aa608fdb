// Controls in memory: each holds its value as the form's widget would (a spin
// box within its range, a toggle 0 or 1), nothing is drawn.
#include "platform/charts.h"
#include "platform/cli/cli_backend.h"
#include "platform/dispatch.h"
#include "platform/ui.h"

#include <QFile>
#include <QResource>
#include <QXmlStreamReader>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <set>
#include <utility>

namespace {
struct State {
    int value = 0;
    double number = 0.0;
    std::string text;
    int low = INT_MIN;
    int high = INT_MAX;
    int base = 0; // a choice's value of its first item
    bool dimmed = false;
    bool visible = true;
    bool timer = false;
};

using Key = std::pair<Panel, std::string>;
std::map<Key, State> states;
std::set<Panel> shown;
std::set<Bar> dimmed_bars;
std::map<std::pair<Bar, std::string>, bool> marks;
std::function<void(int)> progress_watcher;
void (*exit_callback)() = nullptr;

State &state(const Ctrl &c) { return states[{c.panel, std::string(c.name)}]; }

int clamp(const State &s, int value) { return std::clamp(value, s.low, std::max(s.low, s.high)); }

// One widget of a form: the properties that decide what its value can be.
void read_widget(QXmlStreamReader &xml, Panel panel, const QString &cls)
{
    State &s = states[{panel, xml.attributes().value("name").toString().toStdString()}];
    int depth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (depth-- == 0)
                return;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        if (xml.name() == QLatin1String("widget")) {
            // a widget inside this one is read on its own
            --depth;
            const QString inner = xml.attributes().value("class").toString();
            read_widget(xml, panel, inner);
            continue;
        }
        if (xml.name() != QLatin1String("property") || depth != 1)
            continue;
        const QString name = xml.attributes().value("name").toString();
        xml.readNextStartElement();
        ++depth;
        const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
        --depth;
        const int number = text.toInt();
        const bool yes = text == QLatin1String("true");
        if (cls == QLatin1String("QSpinBox")) {
            if (name == QLatin1String("minimum"))
                s.low = number;
            else if (name == QLatin1String("maximum"))
                s.high = number;
            else if (name == QLatin1String("value"))
                s.value = number;
        } else if (cls == QLatin1String("QComboBox")) {
            if (name == QLatin1String("valueBase"))
                s.base = number;
            else if (name == QLatin1String("currentIndex"))
                s.value = number;
        } else if (name == QLatin1String("checked")) {
            s.value = yes ? 1 : 0;
        }
    }
}
} // namespace

namespace cli_backend {
bool load_forms(const std::string &uir_path, const ui::Forms &forms)
{
    if (!QResource::registerResource(QString::fromStdString(uir_path)))
        return false;
    for (std::size_t i = 0; i < forms.panels.size(); ++i) {
        const auto panel = static_cast<Panel>(i);
        QFile file(QStringLiteral(":/") +
                   QString::fromUtf8(forms.panels[i].form.data(),
                                     static_cast<qsizetype>(forms.panels[i].form.size())) +
                   QStringLiteral(".ui"));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement &&
                xml.name() == QLatin1String("widget") &&
                xml.attributes().value("name") != QString())
                read_widget(xml, panel, xml.attributes().value("class").toString());
        }
        if (xml.hasError())
            return false;
    }
    // A choice's value is its item's index plus its base.
    for (auto &[key, s] : states)
        if (s.base != 0)
            s.value += s.base;
    return true;
}

void on_progress(std::function<void(int)> watcher) { progress_watcher = std::move(watcher); }
} // namespace cli_backend

namespace ui {
bool init(const Forms &) { return true; }
bool load_panel(Panel) { return true; }
bool load_bar(Bar) { return true; }
void install_main_callback(ControlCallback) {}
void install_exit_callback(void (*fn)()) { exit_callback = fn; }
bool exit_requested() { return cli_backend::signal_caught() != 0; }

void bind(const Ctrl &, ControlCallback) {}
void bind(const Item &, MenuCallback) {}
void bind_keys(Panel, KeyCallback) {}
void bind_close(Panel, const Ctrl &) {}
void bind_escape(ControlCallback) {}
void close_on_escape(Panel) {}

int get_int(const Ctrl &c)
{
    const State &s = state(c);
    switch (c.kind) {
    case Kind::line:
    case Kind::text:
        return std::atoi(s.text.c_str());
    default:
        return s.value;
    }
}

void set_int(const Ctrl &c, int value)
{
    State &s = state(c);
    switch (c.kind) {
    case Kind::toggle:
    case Kind::check:
    case Kind::led:
        s.value = value != 0 ? 1 : 0;
        break;
    case Kind::spin:
        s.value = clamp(s, value);
        break;
    case Kind::number:
        s.value = value;
        s.number = value;
        break;
    case Kind::line:
    case Kind::text:
        s.text = std::to_string(value);
        break;
    default:
        s.value = value;
        break;
    }
    if (c.kind == Kind::progress && progress_watcher)
        progress_watcher(value);
}

double get_double(const Ctrl &c)
{
    const State &s = state(c);
    if (c.kind == Kind::number)
        return s.number;
    if (c.kind == Kind::line || c.kind == Kind::text)
        return std::atof(s.text.c_str());
    return s.value;
}

void set_double(const Ctrl &c, double value)
{
    State &s = state(c);
    s.number = value;
    s.value = value >= INT_MAX ? INT_MAX : value <= INT_MIN ? INT_MIN : static_cast<int>(value);
}

std::string get_text(const Ctrl &c) { return state(c).text; }
void set_text(const Ctrl &c, std::string_view text) { state(c).text = std::string(text); }

void set_dimmed(const Ctrl &c, bool dimmed) { state(c).dimmed = dimmed; }
bool dimmed(const Ctrl &c) { return state(c).dimmed; }
void set_visible(const Ctrl &c, bool visible) { state(c).visible = visible; }
bool visible(const Ctrl &c) { return state(c).visible; }
void set_text_color(const Ctrl &, std::uint32_t) {}
void set_highlight(const Ctrl &, bool) {}
void set_maximum(const Ctrl &c, int maximum)
{
    State &s = state(c);
    s.high = maximum;
    s.value = clamp(s, s.value);
}
int maximum(const Ctrl &c) { return state(c).high; }
void set_focus(const Ctrl &) {}
void set_tooltip(const Ctrl &, std::string_view) {}
void set_tooltip(const Item &, std::string_view) {}

void display_panel(Panel p) { shown.insert(p); }
void display_panel_inactive(Panel p) { shown.insert(p); }
void paint_now(Panel) {}
void hide_panel(Panel p) { shown.erase(p); }
bool panel_visible(Panel p) { return shown.count(p) > 0; }
Panel active_panel() { return no_panel; }

void set_bar_dimmed(Bar b, bool dimmed)
{
    if (dimmed)
        dimmed_bars.insert(b);
    else
        dimmed_bars.erase(b);
}
bool bar_dimmed(Bar b) { return dimmed_bars.count(b) > 0; }
void set_checked(const Item &i, bool checked) { marks[{i.bar, std::string(i.name)}] = checked; }
bool checked(const Item &i) { return marks[{i.bar, std::string(i.name)}]; }
void set_dimmed(const Item &, bool) {}
bool dimmed(const Item &) { return false; }
void keep_usable_in_dimmed_bar(const Item &) {}

void pointer_in(const Ctrl &, int &x, int &y, int &width, int &height)
{
    x = y = width = height = 0;
}
void set_pointer(Pointer) {}
void set_wait_cursor(bool) {}

void clear_graph(const Ctrl &) {}
void plot_y(const Ctrl &, const double *, int, std::uint32_t) {}
void set_chart_axes(const Ctrl &, const ChartAxes &) {}
void set_graph_note(const Ctrl &, std::string_view) {}
void set_timeline(const Ctrl &, const Timeline &) {}
void set_timeline_marker(const Ctrl &, int) {}

void set_table_source(const Ctrl &, const TableSource *) {}
void set_table_following(const Ctrl &, bool) {}
bool table_following(const Ctrl &) { return false; }
void copy_table_rows(const Ctrl &) {}

void set_timer_enabled(const Ctrl &timer, bool enabled) { state(timer).timer = enabled; }
bool timer_enabled(const Ctrl &timer) { return state(timer).timer; }

// A long transfer looks for its abort here: a signal is its abort.
void poll_input()
{
    cli_backend::wait_until(0.0, [] { return true; });
}

void run_event_loop() {}
void quit_event_loop() {}
} // namespace ui
