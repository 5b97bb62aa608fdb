// The settings record as plain data: packing, the marker test, unpacking and
// the file text in both directions. No globals and no I/O here, so the reader
// can be tested and fuzzed on bytes alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace record {
inline constexpr std::size_t size = 100;
inline constexpr std::size_t marker_index = 43;
inline constexpr double marker = 73.0;

using Values = std::array<double, size>;

// One global of the record and the index that holds it.
struct IntSlot {
    std::size_t index;
    std::int32_t *value;
};
struct DoubleSlot {
    std::size_t index;
    double *value;
};
struct Layout {
    std::span<const IntSlot> ints;
    std::span<const DoubleSlot> doubles;
};

// A record value as a 32-bit integer: truncated toward zero, clamped to the
// integer's range, NaN as 0.
std::int32_t to_int(double value);

// Marker and slots into the record; every other index keeps what it holds.
void pack(std::span<double, size> values, const Layout &layout);
// Index 43 truncated toward zero is 73.
bool marker_ok(std::span<const double, size> values);
// Every slot from its index (integers through to_int, doubles as they are).
void unpack(std::span<const double, size> values, const Layout &layout);

// Why a text is not a settings record, in one line for the user.
struct Refusal {
    std::size_t line = 0; // where it shows, from 1; 0 when it is the whole file
    std::string what;
    // "line 12: ..." (or just `what` for the whole file)
    std::string text() const;
};

// The file text: one value per line, index 0 first.
std::string write(std::span<const double, size> values);
// The first 100 numbers of a file's text, or nothing when it holds fewer, a
// word that is not a number before the hundredth, or a NUL byte anywhere; then
// `why` (when given) says which line and what is wrong there. A UTF-8
// byte-order mark at the start, any mix of CR and LF line ends and blanks
// anywhere are accepted. Text after the hundredth number is not read.
std::optional<Values> read(std::string_view text, Refusal *why = nullptr);

// A file's record when it reads and passes the marker test; otherwise nothing,
// and `why` (when given) says what was wrong.
std::optional<Values> check(std::string_view text, Refusal *why = nullptr);

// What a load does with a file's text before anything is shown: read it into
// `values` (left as it was when the read fails), test the marker and, when it
// passes, unpack. True when the globals were set; otherwise `why` (when
// given) says what was wrong.
bool apply(std::string_view text, std::span<double, size> values, const Layout &layout,
           Refusal *why = nullptr);
} // namespace record
