// What the program wrote to one control or menu item, kept whether or not
// its widget exists.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace rec {
// A write that never happened is empty: a widget made later keeps what its
// form gives. A setter writes here and, when the widget is there, the widget
// reflects the record; a widget made later reflects it once, as if every
// write had reached it in turn.
struct Record {
    std::optional<int> value;        // checked state, spin or progress value, choice value
    std::optional<std::string> text; // what a label, input, button, display or page shows
    std::optional<bool> dimmed;
    std::optional<bool> visible;
    std::optional<std::string> tooltip;
    std::optional<std::uint32_t> color;
    bool highlight = false;
    std::optional<int> maximum;
    // A range clamps the value it holds when its maximum drops: the maximum in
    // force when the value was written (empty: the form's), and the lowest one
    // written since, reproduce that.
    std::optional<int> maximum_at_value;
    std::optional<int> lowest_maximum_since;
    bool timer_stopped = false;
};

// What the program did to one menu item, kept the same way.
struct ItemRecord {
    std::optional<bool> checked;
    std::optional<bool> dimmed; // as the program asked, whatever its bar's dimming
    std::optional<std::string> tooltip;
    bool usable_in_dimmed_bar = false;
};

inline void write_value(Record &r, int value)
{
    r.value = value;
    r.maximum_at_value = r.maximum;
    r.lowest_maximum_since.reset();
}

inline void write_maximum(Record &r, int maximum)
{
    r.maximum = maximum;
    r.lowest_maximum_since = std::min(r.lowest_maximum_since.value_or(maximum), maximum);
}
} // namespace rec
