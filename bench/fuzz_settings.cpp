// Fuzz target for the settings reader: any bytes get a verdict without a fault,
// a text that cannot be read leaves the record alone, a record without the
// marker sets no global, and a record read back from its own text is the same.
#include "settings/record.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {
constexpr std::int32_t untouched_int = 0x5a5a5a5a;
constexpr double untouched_double = -123.25;
constexpr double untouched_value = -7.0;

bool same(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

void check(bool ok)
{
    if (!ok)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);

    // The program's places: integers at 0..37 and 44..55, doubles at 38..41.
    std::array<std::int32_t, 50> ints;
    ints.fill(untouched_int);
    std::array<double, 4> doubles;
    doubles.fill(untouched_double);
    std::array<record::IntSlot, 50> int_slots;
    for (std::size_t i = 0; i < int_slots.size(); ++i)
        int_slots[i] = {i < 38 ? i : i + 6, &ints[i]};
    std::array<record::DoubleSlot, 4> double_slots;
    for (std::size_t i = 0; i < double_slots.size(); ++i)
        double_slots[i] = {38 + i, &doubles[i]};
    const record::Layout layout{int_slots, double_slots};

    record::Values values;
    values.fill(untouched_value);
    const bool applied = record::apply(text, values, layout);
    const auto read = record::read(text);

    if (!read) {
        check(!applied);
        for (double v : values)
            check(same(v, untouched_value));
    } else {
        for (std::size_t i = 0; i < values.size(); ++i)
            check(same(values[i], (*read)[i]));
        check(applied == record::marker_ok(values));
    }

    if (!applied) {
        for (std::int32_t v : ints)
            check(v == untouched_int);
        for (double v : doubles)
            check(same(v, untouched_double));
    } else {
        for (const record::IntSlot &slot : int_slots)
            check(*slot.value == record::to_int(values[slot.index]));
        for (const record::DoubleSlot &slot : double_slots)
            check(same(*slot.value, values[slot.index]));
    }

    if (read) {
        const auto again = record::read(record::write(*read));
        check(again.has_value());
        for (std::size_t i = 0; i < values.size(); ++i)
            check(same((*again)[i], (*read)[i]));
    }
    return 0;
}
