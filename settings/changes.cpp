// What a load would change, setting by setting, in the panels' own words.
#include "settings/changes.h"

#include <array>
#include <cstdint>

namespace {
// How a panel shows a value: as a number, or by the name of its button or item.
enum class Shown { number, phase_level, step_mode, direction, port, motor, mode, dc_limit };

struct Setting {
    std::size_t index;
    std::string label;
    Shown shown;
};

// The shown settings in the order a user meets them: what decides which panel
// and mode come up, then the stepper panel from top to bottom, then the DC panel.
const std::vector<Setting> &settings()
{
    static const std::vector<Setting> all = [] {
        std::vector<Setting> s{
            {11, "Motor type", Shown::motor},
            {37, "Operating mode", Shown::mode},
            {12, "Port", Shown::port},
            {6, "Step mode", Shown::step_mode},
            {9, "Direction", Shown::direction},
            {0, "Acceleration rate", Shown::number},
            {1, "Running speed", Shown::number},
            {2, "Deceleration rate", Shown::number},
            {3, "Acceleration current", Shown::phase_level},
            {4, "Running current", Shown::phase_level},
            {5, "Deceleration current", Shown::phase_level},
            {53, "Holding current", Shown::phase_level},
        };
        constexpr std::size_t first_steps = 13;
        constexpr std::size_t first_wait = 25;
        for (std::size_t row = 1; row <= 12; ++row) {
            const std::string move = "Move " + std::to_string(row);
            s.push_back({first_steps + row - 1, move + " steps", Shown::number});
            s.push_back({first_wait + row - 1, move + " wait [ms]", Shown::number});
        }
        const std::array<Setting, 6> dc{{
            {44, "Channel A direction", Shown::direction},
            {50, "Channel A voltage", Shown::number},
            {48, "Channel A current limit", Shown::dc_limit},
            {45, "Channel B direction", Shown::direction},
            {51, "Channel B voltage", Shown::number},
            {49, "Channel B current limit", Shown::dc_limit},
        }};
        s.insert(s.end(), dc.begin(), dc.end());
        return s;
    }();
    return all;
}

// The name the panel gives a value; out-of-range levels, modes and ports are
// named as the load shows them once it has brought them into range.
std::string shown_as(Shown shown, std::int32_t v)
{
    static constexpr std::array<const char *, 4> phase_levels{"Zero", "Low", "Medium", "High"};
    static constexpr std::array<const char *, 3> dc_limits{"Low", "Medium", "High"};
    switch (shown) {
    case Shown::number:
        break;
    case Shown::phase_level:
        return phase_levels[v >= 0 && v <= 3 ? static_cast<std::size_t>(v) : 0];
    case Shown::step_mode:
        return v == 0 ? "Full step" : "Half step";
    case Shown::direction:
        if (v == 0 || v == 1)
            return v == 0 ? "Reverse" : "Forward";
        break;
    case Shown::port:
        return std::string("COM").append(std::to_string(v >= 1 && v <= 4 ? v : 1));
    case Shown::motor:
        if (v == 0 || v == 2)
            return v == 0 ? "Stepper motor" : "DC motors";
        break;
    case Shown::mode:
        return v == 1 ? "Indexing mode" : "Speed control mode";
    case Shown::dc_limit:
        return dc_limits[v >= 1 && v <= 3 ? static_cast<std::size_t>(v - 1) : 0];
    }
    return std::to_string(v);
}
} // namespace

namespace changes {
std::string Row::text() const
{
    std::string text = label;
    text.append(": ").append(from).append(" \u2192 ").append(to);
    return text;
}

std::vector<Row> rows(std::span<const double, record::size> current,
                      std::span<const double, record::size> loaded)
{
    std::vector<Row> differing;
    for (const Setting &s : settings()) {
        std::string from = shown_as(s.shown, record::to_int(current[s.index]));
        std::string to = shown_as(s.shown, record::to_int(loaded[s.index]));
        if (from != to)
            differing.push_back({s.label, std::move(from), std::move(to)});
    }
    return differing;
}

std::string listing(const std::vector<Row> &rows)
{
    if (rows.empty())
        return "Nothing would change: the file holds the settings shown now.";
    std::string text;
    for (std::size_t i = 0; i < rows.size() && i < listed_rows; ++i) {
        if (i)
            text += '\n';
        text += rows[i].text();
    }
    if (rows.size() > listed_rows)
        text += "\nand " + std::to_string(rows.size() - listed_rows) + " more";
    return text;
}
} // namespace changes
