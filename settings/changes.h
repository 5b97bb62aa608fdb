// What a load would change: the settings the panels show, as the record a
// file holds against the one the program holds now. Plain values in, rows out.
#pragma once

#include "settings/record.h"

#include <span>
#include <string>
#include <vector>

namespace changes {
// The question lists this many rows at most, then how many more there are.
inline constexpr std::size_t listed_rows = 8;

// One setting that differs, by the label it has on its panel, with its value
// as the panel shows it now and as it would show it after the load.
struct Row {
    std::string label;
    std::string from;
    std::string to;
    // "Running speed: 500 → 1200"
    std::string text() const;
    bool operator==(const Row &) const = default;
};

// Every shown setting whose value differs between `current` (the globals
// packed into a record) and `loaded` (a file's record that passed the marker
// test), in the order the panels show them. Values are taken as a load takes
// them (truncated) and named as the panels name them after the load has
// brought them into range; what no panel shows (the carried values, the loop
// flag a connection clears) is left out.
std::vector<Row> rows(std::span<const double, record::size> current,
                      std::span<const double, record::size> loaded);

// The rows as the question lists them, one a line: at most `listed_rows`, then
// "and N more"; when nothing differs, a line that says so.
std::string listing(const std::vector<Row> &rows);
} // namespace changes
