// What a load would change, on plain records: which settings differ, by the
// panels' labels and value names, and the question's list of them.
#include "settings/changes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {
using Lines = std::vector<std::string>;

// A record as the program packs it at start: the marker, port COM1, step
// mode full, every current and limit at its start level, the rest zero.
record::Values start_record(const std::map<std::size_t, double> &set = {})
{
    record::Values v{};
    v[record::marker_index] = record::marker;
    v[12] = 1;
    v[48] = v[49] = 1;
    for (const auto &[index, value] : set)
        v[index] = value;
    return v;
}

Lines texts(const std::vector<changes::Row> &rows)
{
    Lines out;
    for (const auto &r : rows)
        out.push_back(r.text());
    return out;
}

// Each case changes a few indexes of the file against the current record; the
// expected rows are the panels' own labels and the names of their buttons and
// items (the record's indexes and values are those of the settings file).
TEST(LoadChanges, EachShownSettingByItsLabelOldToNew)
{
    const struct {
        const char *name;
        std::map<std::size_t, double> current, loaded;
        Lines expected;
    } cases[] = {
        {"the same record", {}, {}, {}},
        {"speed", {{1, 500}}, {{1, 1200}}, {"Running speed: 500 → 1200"}},
        {"rates, truncated as a load takes them",
         {{0, 100}, {2, 300}},
         {{0, 250.9}, {2, -0.5}},
         {"Acceleration rate: 100 → 250", "Deceleration rate: 300 → 0"}},
        {"a value that truncates to the same is no change", {{1, 500}}, {{1, 500.7}}, {}},
        {"phase currents by level",
         {{3, 1}, {4, 2}, {5, 3}, {53, 0}},
         {{3, 3}, {4, 0}, {5, 3}, {53, 1}},
         {"Acceleration current: Low → High", "Running current: Medium → Zero",
          "Holding current: Zero → Low"}},
        {"an out-of-range level is shown as zero",
         {{4, 0}, {5, 2}},
         {{4, 7}, {5, -1}},
         {"Deceleration current: Medium → Zero"}},
        {"step mode, direction and port",
         {{6, 0}, {9, 1}, {12, 1}},
         {{6, 2}, {9, 0}, {12, 3}},
         {"Port: COM1 → COM3", "Step mode: Full step → Half step", "Direction: Forward → Reverse"}},
        {"a step mode that is no mode shows as half step", {{6, 2}}, {{6, 3}}, {}},
        {"a port that is none of COM1 to COM4 shows as COM1", {{12, 1}}, {{12, 0}}, {}},
        {"motor type and mode come first",
         {{1, 10}, {11, 0}, {37, 0}},
         {{1, 20}, {11, 2}, {37, 1}},
         {"Motor type: Stepper motor → DC motors",
          "Operating mode: Speed control mode → Indexing mode", "Running speed: 10 → 20"}},
        {"move table rows, steps and wait of each",
         {{13, 100}, {24, 5}, {36, 0}},
         {{13, 400}, {24, 5}, {36, 20}},
         {"Move 1 steps: 100 → 400", "Move 12 wait [ms]: 0 → 20"}},
        {"DC channels",
         {{44, 0}, {45, 1}, {48, 1}, {49, 3}, {50, 40}, {51, 75}},
         {{44, 1}, {45, 1}, {48, 2}, {49, 0}, {50, 60}, {51, 75}},
         {"Channel A direction: Reverse → Forward", "Channel A voltage: 40 → 60",
          "Channel A current limit: Low → Medium", "Channel B current limit: High → Low"}},
        {"nothing that no panel shows: carried values, loop flag, brakes, parallel, unused",
         {},
         {{7, 1},
          {8, 2},
          {10, 1},
          {38, 99.5},
          {42, 5},
          {46, 1},
          {47, 1},
          {52, 1},
          {55, 1},
          {60, 5}},
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(texts(changes::rows(start_record(c.current), start_record(c.loaded))),
                  c.expected);
    }
}

TEST(LoadChanges, TheListShowsEightRowsThenHowManyMore)
{
    // Steps 1 to n of the move table change from 0 to 10 * row.
    auto rows_for = [](std::size_t n) {
        std::map<std::size_t, double> loaded;
        for (std::size_t row = 1; row <= n; ++row)
            loaded[12 + row] = 10.0 * static_cast<double>(row);
        return changes::rows(start_record(), start_record(loaded));
    };
    const struct {
        std::size_t changed;
        std::string last_line;
        std::size_t lines;
    } cases[] = {
        {1, "Move 1 steps: 0 → 10", 1},
        {8, "Move 8 steps: 0 → 80", 8},
        {9, "and 1 more", 9},
        {12, "and 4 more", 9},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.changed);
        const std::string text = changes::listing(rows_for(c.changed));
        const auto last = text.rfind('\n');
        EXPECT_EQ(text.substr(last == std::string::npos ? 0 : last + 1), c.last_line);
        EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1,
                  c.lines);
        EXPECT_EQ(text.substr(0, text.find('\n')), "Move 1 steps: 0 → 10");
    }
    EXPECT_EQ(changes::listing({}), "Nothing would change: the file holds the settings shown now.");
}
} // namespace
