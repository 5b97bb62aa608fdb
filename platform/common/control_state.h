// What the program wrote to one control or menu item, kept whether or not
// its widget exists, and the one path every backend writes and reads it by.
#pragma once

#include "platform/controls.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace control_state {
// A write that never happened is empty: a widget made later keeps what its
// form gives. A setter writes here and, when the widget is there, the widget
// reflects the record; a widget made later reflects it once, as if every
// write had reached it in turn.
struct Record {
    std::optional<int> value;        // checked state, spin or progress value, choice value
    std::optional<double> number;    // a number display's value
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

// What a control's widget holds when its form makes it. Left alone it is a
// widget with no range and nothing in it.
struct Start {
    int value = 0;
    int minimum = INT_MIN;
    int maximum = INT_MAX;
    int base = 0; // a choice's value of its first item
    std::vector<std::string> items;
    std::string text;
    std::string prefix, suffix; // around a spin box's number
    bool dimmed = false;
    bool visible = true;
    bool timer_on = false;
    bool checkable = false; // a menu item that takes a check mark
};

// A widget that shows a record: the window's widgets, and Memory below.
class View {
  public:
    virtual void show_value(int value) = 0;
    virtual void show_maximum(int maximum) = 0;
    virtual void show_text(const std::string &text) = 0;
    // a number display's value and the text it shows it as
    virtual void show_number(double value, const std::string &text) = 0;
    virtual void show_dimmed(bool dimmed) = 0;
    virtual void show_visible(bool visible) = 0;
    virtual void show_tooltip(const std::string &text) = 0;
    // the text colour and highlight, both from the record
    virtual void show_style(const Record &r) = 0;
    virtual void stop_timer() = 0;

  protected:
    ~View() = default;
};

// The writes. Each changes the record as a control of kind `kind` takes it
// (a toggle's value is 0 or 1, a number display shows its value as text) and,
// given the control's view, shows the change on it.
void write_int(Record &r, Kind kind, int value, View *view);
void write_double(Record &r, Kind kind, double value, View *view);
void write_text(Record &r, std::string_view text, View *view);
void write_dimmed(Record &r, bool dimmed, View *view);
void write_visible(Record &r, bool visible, View *view);
void write_tooltip(Record &r, std::string_view text, View *view);
void write_color(Record &r, std::uint32_t rgb, View *view);
void write_highlight(Record &r, bool on, View *view);
void write_maximum(Record &r, int maximum, View *view);
// Stopping is kept for a widget made later; starting needs a made timer.
void write_timer_stopped(Record &r, bool stopped);

// A widget made now shows the whole record, in the order that ends where the
// writes would have.
void reflect(const Record &r, View &view);

// A control as a widget of its kind holds it, kept in memory: the command
// line's controls, the test backend's, and what the window answers for a
// control of a panel it has not made.
struct Memory {
    int value = 0; // a number display's too, as a whole number
    double number = 0.0;
    std::string text;
    bool dimmed = false;
    bool visible = true;
    std::uint32_t color = 0;
    bool highlight = false;
    int minimum = INT_MIN;
    int maximum = INT_MAX;
    std::string tooltip;
    bool timer_enabled = false;
    int base = 0;
    std::vector<std::string> items;
    std::string prefix, suffix;
};

// Shows a record on a Memory the way the window's widget of `kind` would
// (a spin box clamps to its range, a progress bar ignores a value outside it).
class MemoryView final : public View {
  public:
    MemoryView(Memory &memory, Kind kind) : m(memory), kind(kind) {}
    void show_value(int value) override;
    void show_maximum(int maximum) override;
    void show_text(const std::string &text) override { m.text = text; }
    void show_number(double value, const std::string &text) override;
    void show_dimmed(bool dimmed) override { m.dimmed = dimmed; }
    void show_visible(bool visible) override { m.visible = visible; }
    void show_tooltip(const std::string &text) override { m.tooltip = text; }
    void show_style(const Record &r) override;
    void stop_timer() override { m.timer_enabled = false; }

  private:
    Memory &m;
    Kind kind;
};

// A control of kind `kind` as its form starts it, and as it would be if it
// were made now from its form and then shown `r`.
Memory from_form(const Start &start, Kind kind);
Memory made_from(const Start &start, const Record &r, Kind kind);

// Reads, as the window reads the widget of that kind.
int int_of(const Memory &m, Kind kind);
double double_of(const Memory &m, Kind kind);
std::string text_of(const Memory &m, Kind kind);
int maximum_of(const Memory &m, Kind kind);

// How a number display shows a value: whole numbers exactly, everything else
// to six significant digits, so a derived time such as 0.8333333333333334
// reads "0.833333".
std::string number_text(double value);
// A whole number or a number in text as the toolkit reads it: surrounding
// blanks allowed, anything else makes it 0.
int int_in(std::string_view text);
double double_in(std::string_view text);
int to_int(double value);
} // namespace control_state
