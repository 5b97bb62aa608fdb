// Everything the program can read of a control, in one value tests compare:
// the same control before and after its panel is made, or against a table.
#pragma once

#include "platform/ui.h"

#include <ostream>
#include <string>

struct Reading {
    int value;
    double number;
    std::string text;
    bool dimmed, visible;
    int maximum;
    bool operator==(const Reading &) const = default;
};

inline void PrintTo(const Reading &r, std::ostream *out)
{
    *out << "{" << r.value << ", " << r.number << ", \"" << r.text << "\", dimmed " << r.dimmed
         << ", visible " << r.visible << ", max " << r.maximum << "}";
}

inline Reading read_control(const Ctrl &c)
{
    return {ui::get_int(c), ui::get_double(c), ui::get_text(c),
            ui::dimmed(c),  ui::visible(c),    ui::maximum(c)};
}
