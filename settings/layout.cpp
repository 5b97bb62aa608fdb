// The settings record's own globals and the index table of every global it holds.
#include "settings/layout.h"

#include "dc/dc.h"
#include "link/link.h"
#include "settings/settings.h"
#include "shared/shared.h"
#include "stepper/stepper.h"

#include <array>

double double_array[100];
// Carried values: set only by a load and written back by every save, so a
// settings file hands them on from one run to the next.
std::int32_t decay, device, no_more_parallel_help, no_more_parallel_2_help;
double Tmax = 150.0, Tmin = 0.0, tmax = 24.0, tmin = 0.0;

namespace {
constexpr std::size_t table_rows = 12;
constexpr std::size_t first_step_index = 13;
constexpr std::size_t first_wait_index = 25;

constexpr auto int_slots = [] {
    std::array<record::IntSlot, 50> slots{{
        {0, &accel_rate},
        {1, &speed},
        {2, &decel_rate},
        {3, &accel_torque},
        {4, &running_torque},
        {5, &decel_torque},
        {6, &stepping_mode},
        {7, &decay},
        {8, &device},
        {9, &direction},
        {10, &index_looped},
        {11, &motor},
        {12, &com_port},
    }};
    std::size_t at = 13;
    // Rows 1 to 12 of the move table; row 0 is not stored.
    for (std::size_t row = 1; row <= table_rows; ++row)
        slots[at++] = {first_step_index + row - 1, &steps[row]};
    for (std::size_t row = 1; row <= table_rows; ++row)
        slots[at++] = {first_wait_index + row - 1, &wait[row]};
    for (const record::IntSlot &slot : std::array<record::IntSlot, 13>{{
             {37, &mode},
             {44, &dir1},
             {45, &dir2},
             {46, &brake1},
             {47, &brake2},
             {48, &current_dc1},
             {49, &current_dc2},
             {50, &voltage_dc1},
             {51, &voltage_dc2},
             {52, &no_more_parallel_help},
             {53, &holding_torque},
             {54, &no_more_parallel_2_help},
             {55, &parallel},
         }})
        slots[at++] = slot;
    return slots;
}();

constexpr std::array<record::DoubleSlot, 4> double_slots{{
    {38, &Tmax},
    {39, &Tmin},
    {40, &tmax},
    {41, &tmin},
}};

// Each index holds at most one global, and none holds the marker or one of
// the places a save must pass through untouched (42, 56 to 99).
constexpr bool indexes_sound()
{
    std::array<bool, record::size> used{};
    used[42] = used[record::marker_index] = true;
    for (std::size_t i = 56; i < record::size; ++i)
        used[i] = true;
    for (const auto &slot : int_slots) {
        if (slot.index >= record::size || used[slot.index])
            return false;
        used[slot.index] = true;
    }
    for (const auto &slot : double_slots) {
        if (slot.index >= record::size || used[slot.index])
            return false;
        used[slot.index] = true;
    }
    for (bool u : used)
        if (!u)
            return false;
    return true;
}
static_assert(indexes_sound());
static_assert(record::marker == SETTINGS_MARKER);
} // namespace

record::Layout settings_layout() { return {int_slots, double_slots}; }
