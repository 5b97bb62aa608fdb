// The settings record's conversions and its file text, on plain values only.
#include "settings/record.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <system_error>
#include <utility>

namespace {
// Field width of every value in the file; wider values simply take more room.
constexpr std::size_t field_width = 10;

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A number too large or too small for a double still has a sign and a size:
// it reads as infinity or zero, as a C reader would make of it. Which one
// follows from the decimal position of its first significant digit. `word`
// has already been recognised as a decimal number.
double beyond_range(std::string_view word)
{
    const bool negative = word.front() == '-';
    if (negative)
        word.remove_prefix(1);

    long long leading = 0; // decimal exponent of the first significant digit
    bool significant = false;
    bool after_point = false;
    long long fraction_zeros = 0;
    std::size_t at = 0;
    for (; at < word.size() && word[at] != 'e' && word[at] != 'E'; ++at) {
        const char c = word[at];
        if (c == '.') {
            after_point = true;
        } else if (!after_point) {
            if (significant || c != '0') {
                significant = true;
                ++leading;
            }
        } else if (!significant) {
            if (c == '0') {
                ++fraction_zeros;
            } else {
                significant = true;
                leading = -fraction_zeros;
            }
        }
    }
    leading -= 1;

    long long exponent = 0;
    if (at < word.size()) {
        ++at;
        bool exponent_negative = false;
        if (at < word.size() && (word[at] == '-' || word[at] == '+'))
            exponent_negative = word[at++] == '-';
        constexpr long long saturated = 1'000'000'000;
        for (; at < word.size(); ++at)
            exponent = std::min(saturated, exponent * 10 + (word[at] - '0'));
        if (exponent_negative)
            exponent = -exponent;
    }

    const double magnitude =
        leading + exponent >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

// One whitespace-free word of the file as a number, or nothing when any part
// of it is not.
std::optional<double> parse_number(std::string_view word)
{
    // The C readers that write such files accept a leading plus; from_chars does not.
    if (word.front() == '+') {
        word.remove_prefix(1);
        if (word.empty() || word.front() == '-' || word.front() == '+')
            return std::nullopt;
    }
    double value = 0.0;
    const char *end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, value);
    if (error == std::errc::invalid_argument || stop != end)
        return std::nullopt;
    if (error == std::errc::result_out_of_range)
        return beyond_range(word);
    return value;
}

// The shortest text that reads back as the same double, so every 32-bit
// integer and every carried double survives a save and a load exactly.
// Whole numbers are written without an exponent ("1000000000", not "1e+09").
void append_value(std::string &out, double value)
{
    char text[64];
    const bool whole =
        std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e16;
    const auto result =
        whole ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed)
              : std::to_chars(text, text + sizeof text, value);
    const auto length = static_cast<std::size_t>(result.ptr - text);
    if (length < field_width)
        out.append(field_width - length, ' ');
    out.append(text, length);
    out += '\n';
}

// A word as the user can recognise it in a one-line message: cut short, with
// anything unprintable shown as '?'.
std::string quoted(std::string_view word)
{
    constexpr std::size_t longest = 24;
    std::string shown = "\"";
    for (std::size_t i = 0; i < word.size() && i < longest; ++i) {
        const auto c = static_cast<unsigned char>(word[i]);
        shown += c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?';
    }
    if (word.size() > longest)
        shown += "...";
    return shown + "\"";
}

std::size_t line_at(std::string_view text, std::size_t at)
{
    return 1 + static_cast<std::size_t>(
                   std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

std::optional<record::Values> refuse(record::Refusal *why, std::size_t line, std::string what)
{
    if (why)
        *why = {line, std::move(what)};
    return std::nullopt;
}

// The reader proper; `marker_line` is the line that holds index 43.
std::optional<record::Values> read_counting(std::string_view text, record::Refusal *why,
                                            std::size_t &marker_line)
{
    // A NUL byte is never part of a text a user wrote, wherever it sits.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos)
        return refuse(why, line_at(text, nul), "a NUL byte: this is not a text file");
    // Editors may start a UTF-8 file with a byte-order mark.
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    std::size_t at = text.starts_with(bom) ? bom.size() : 0;
    std::size_t line = 1;

    record::Values values{};
    for (std::size_t index = 0; index < record::size; ++index) {
        while (at < text.size() && is_space(text[at])) {
            line += text[at] == '\n';
            ++at;
        }
        if (at == text.size())
            return refuse(why, line,
                          "the file ends after " + std::to_string(index) +
                              " numbers; a settings file holds 100, one a line");
        std::size_t end = at;
        while (end < text.size() && !is_space(text[end]))
            ++end;
        const std::string_view word = text.substr(at, end - at);
        const auto number = parse_number(word);
        if (!number)
            return refuse(why, line, quoted(word) + " is not a number");
        values[index] = *number;
        if (index == record::marker_index)
            marker_line = line;
        at = end;
    }
    return values;
}
} // namespace

namespace record {
namespace {
// True when the marker passes; otherwise `why` says what stands in its place.
bool marker_passes(std::span<const double, size> values, std::size_t marker_line, Refusal *why)
{
    if (marker_ok(values))
        return true;
    if (why) {
        char found[32];
        std::snprintf(found, sizeof found, "%.17g", values[marker_index]);
        *why = {marker_line, std::string(found) +
                                 " stands where the settings marker 73 belongs, so this is "
                                 "not a settings file"};
    }
    return false;
}
} // namespace

std::int32_t to_int(double value)
{
    if (std::isnan(value))
        return 0;
    // Past these bounds the cast would be undefined; inside them it truncates.
    if (value >= 2147483648.0)
        return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483649.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

void pack(std::span<double, size> values, const Layout &layout)
{
    values[marker_index] = marker;
    for (const IntSlot &slot : layout.ints)
        values[slot.index] = static_cast<double>(*slot.value);
    for (const DoubleSlot &slot : layout.doubles)
        values[slot.index] = *slot.value;
}

bool marker_ok(std::span<const double, size> values) { return to_int(values[marker_index]) == 73; }

void unpack(std::span<const double, size> values, const Layout &layout)
{
    for (const IntSlot &slot : layout.ints)
        *slot.value = to_int(values[slot.index]);
    for (const DoubleSlot &slot : layout.doubles)
        *slot.value = values[slot.index];
}

std::string write(std::span<const double, size> values)
{
    std::string out;
    out.reserve(size * (field_width + 1));
    for (double value : values)
        append_value(out, value);
    return out;
}

std::string Refusal::text() const
{
    return line == 0 ? what : "line " + std::to_string(line) + ": " + what;
}

std::optional<Values> read(std::string_view text, Refusal *why)
{
    std::size_t marker_line = 0;
    return read_counting(text, why, marker_line);
}

std::optional<Values> check(std::string_view text, Refusal *why)
{
    std::size_t marker_line = 0;
    auto values = read_counting(text, why, marker_line);
    if (!values || marker_passes(*values, marker_line, why))
        return values;
    return std::nullopt;
}

bool apply(std::string_view text, std::span<double, size> values, const Layout &layout,
           Refusal *why)
{
    std::size_t marker_line = 0;
    const auto read_values = read_counting(text, why, marker_line);
    if (!read_values)
        return false;
    std::copy(read_values->begin(), read_values->end(), values.begin());
    if (!marker_passes(values, marker_line, why))
        return false;
    unpack(values, layout);
    return true;
}
} // namespace record
