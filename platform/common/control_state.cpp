// The one write path of a control's state, and a widget of each kind in memory.
#include "platform/common/control_state.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace control_state {
namespace {
std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool is_number_display(Kind kind)
{
    return kind == Kind::number || kind == Kind::text || kind == Kind::line;
}
} // namespace

void write_int(Record &r, Kind kind, int value, View *view)
{
    switch (kind) {
    case Kind::toggle:
    case Kind::check:
    case Kind::led:
    case Kind::spin:
    case Kind::progress:
    case Kind::choice:
        // A choice's value with no item (a port number from a settings file,
        // say) shows nothing but is kept, so reading the choice gives it back.
        r.value = value;
        r.maximum_at_value = r.maximum;
        r.lowest_maximum_since.reset();
        if (view)
            view->show_value(value);
        return;
    case Kind::number:
        r.number = value;
        r.text = std::to_string(value);
        if (view)
            view->show_number(value, *r.text);
        return;
    case Kind::line:
    case Kind::text:
        write_text(r, std::to_string(value), view);
        return;
    default:
        return;
    }
}

void write_double(Record &r, Kind kind, double value, View *view)
{
    if (!is_number_display(kind)) {
        write_int(r, kind, to_int(value), view);
        return;
    }
    r.number = value;
    r.text = number_text(value);
    if (view)
        view->show_number(value, *r.text);
}

void write_text(Record &r, std::string_view text, View *view)
{
    r.text = std::string(text);
    if (view)
        view->show_text(*r.text);
}

void write_dimmed(Record &r, bool dimmed, View *view)
{
    r.dimmed = dimmed;
    if (view)
        view->show_dimmed(dimmed);
}

void write_visible(Record &r, bool visible, View *view)
{
    r.visible = visible;
    if (view)
        view->show_visible(visible);
}

void write_tooltip(Record &r, std::string_view text, View *view)
{
    r.tooltip = std::string(text);
    if (view)
        view->show_tooltip(*r.tooltip);
}

void write_color(Record &r, std::uint32_t rgb, View *view)
{
    r.color = rgb;
    if (view)
        view->show_style(r);
}

void write_highlight(Record &r, bool on, View *view)
{
    r.highlight = on;
    if (view)
        view->show_style(r);
}

void write_maximum(Record &r, int maximum, View *view)
{
    r.maximum = maximum;
    r.lowest_maximum_since = std::min(r.lowest_maximum_since.value_or(maximum), maximum);
    if (view)
        view->show_maximum(maximum);
}

void write_timer_stopped(Record &r, bool stopped) { r.timer_stopped = stopped; }

void reflect(const Record &r, View &view)
{
    if (r.value) {
        if (r.maximum_at_value)
            view.show_maximum(*r.maximum_at_value);
        view.show_value(*r.value);
    }
    if (r.lowest_maximum_since)
        view.show_maximum(*r.lowest_maximum_since);
    if (r.maximum)
        view.show_maximum(*r.maximum);
    if (r.number)
        view.show_number(*r.number, r.text.value_or(std::string()));
    else if (r.text)
        view.show_text(*r.text);
    if (r.dimmed)
        view.show_dimmed(*r.dimmed);
    if (r.visible)
        view.show_visible(*r.visible);
    if (r.tooltip)
        view.show_tooltip(*r.tooltip);
    if (r.color || r.highlight)
        view.show_style(r);
    if (r.timer_stopped)
        view.stop_timer();
}

void MemoryView::show_value(int value)
{
    switch (kind) {
    case Kind::toggle:
    case Kind::check:
    case Kind::led:
        m.value = value != 0 ? 1 : 0;
        return;
    case Kind::spin:
        m.value = std::clamp(value, m.minimum, std::max(m.minimum, m.maximum));
        return;
    case Kind::progress:
        // a progress bar takes no value outside its range
        if ((value < m.minimum || value > m.maximum) && (m.minimum != 0 || m.maximum != 0))
            return;
        m.value = value;
        return;
    default:
        m.value = value;
        return;
    }
}

void MemoryView::show_maximum(int maximum)
{
    if (kind != Kind::spin && kind != Kind::progress) {
        m.maximum = maximum;
        return;
    }
    m.minimum = std::min(m.minimum, maximum);
    m.maximum = maximum;
    if (kind == Kind::spin)
        m.value = std::clamp(m.value, m.minimum, m.maximum);
    else if (m.value > m.maximum)
        // a progress bar whose value fell out of its range shows none
        m.value = m.minimum == INT_MIN ? INT_MIN : m.minimum - 1;
}

void MemoryView::show_number(double value, const std::string &text)
{
    m.number = value;
    m.value = to_int(value);
    m.text = text;
}

void MemoryView::show_style(const Record &r)
{
    m.color = r.color.value_or(0);
    m.highlight = r.highlight;
}

Memory from_form(const Start &start, Kind kind)
{
    Memory m;
    m.minimum = start.minimum;
    m.maximum = std::max(start.minimum, start.maximum);
    m.base = start.base;
    m.items = start.items;
    m.prefix = start.prefix;
    m.suffix = start.suffix;
    m.text = start.text;
    m.dimmed = start.dimmed;
    m.visible = start.visible;
    m.timer_enabled = kind == Kind::timer && start.timer_on;
    switch (kind) {
    case Kind::toggle:
    case Kind::check:
    case Kind::led:
        m.value = start.value != 0 ? 1 : 0;
        break;
    case Kind::spin:
        m.value = std::clamp(start.value, m.minimum, m.maximum);
        break;
    case Kind::choice:
        // a choice with no items reads 0, not its base
        m.value = start.items.empty() ? start.value : start.value + start.base;
        break;
    default:
        m.value = start.value;
        break;
    }
    if (kind == Kind::number) {
        m.number = double_in(m.text);
        m.value = to_int(m.number);
    }
    return m;
}

Memory made_from(const Start &start, const Record &r, Kind kind)
{
    Memory m = from_form(start, kind);
    MemoryView view(m, kind);
    reflect(r, view);
    return m;
}

int int_of(const Memory &m, Kind kind)
{
    switch (kind) {
    case Kind::toggle:
    case Kind::check:
    case Kind::led:
    case Kind::spin:
    case Kind::progress:
    case Kind::choice:
        return m.value;
    case Kind::number:
        return m.text == number_text(m.number) ? to_int(m.number) : int_in(m.text);
    case Kind::line:
    case Kind::text:
        return int_in(m.text);
    default:
        return 0;
    }
}

double double_of(const Memory &m, Kind kind)
{
    if (kind == Kind::number)
        return m.text == number_text(m.number) ? m.number : double_in(m.text);
    if (kind == Kind::line || kind == Kind::text)
        return double_in(m.text);
    return int_of(m, kind);
}

std::string text_of(const Memory &m, Kind kind)
{
    if (kind == Kind::spin)
        return m.prefix + std::to_string(m.value) + m.suffix;
    if (kind == Kind::choice) {
        const long index = static_cast<long>(m.value) - m.base;
        return index >= 0 && index < static_cast<long>(m.items.size())
                   ? m.items[static_cast<std::size_t>(index)]
                   : std::string();
    }
    return m.text;
}

int maximum_of(const Memory &m, Kind kind)
{
    return kind == Kind::spin || kind == Kind::progress ? m.maximum : INT_MAX;
}

std::string number_text(double value)
{
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    if (std::isnan(value))
        return "nan";
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return std::to_string(static_cast<long long>(value));
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

int int_in(std::string_view text)
{
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : 0;
}

double double_in(std::string_view text)
{
    const std::string whole(trimmed(text));
    if (whole.empty())
        return 0.0;
    char *end = nullptr;
    const double value = std::strtod(whole.c_str(), &end);
    return end == whole.c_str() + whole.size() ? value : 0.0;
}

int to_int(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}
} // namespace control_state
