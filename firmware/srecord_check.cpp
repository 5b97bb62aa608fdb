// The S-record image check: every record well formed, counted and summed right.
#include "firmware/srecord_check.h"

#include <cstddef>

namespace {
constexpr char ctrl_z = 0x1A;

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Bytes of address each record type carries; -1 for a type that does not exist.
int address_bytes(char type)
{
    switch (type) {
    case '0':
    case '1':
    case '5':
    case '9':
        return 2;
    case '2':
    case '6':
    case '8':
        return 3;
    case '3':
    case '7':
        return 4;
    default:
        return -1;
    }
}

// One record without its line end.
SrecordVerdict check_record(std::string_view record)
{
    if (record[0] != 'S')
        return SrecordVerdict::no_start;
    if (record.size() < 2 || address_bytes(record[1]) < 0)
        return SrecordVerdict::unknown_type;
    std::string_view digits = record.substr(2);
    for (char c : digits)
        if (hex_value(c) < 0)
            return SrecordVerdict::not_hex;
    if (digits.size() % 2 != 0)
        return SrecordVerdict::odd_digits;

    // count byte, address, data, checksum
    std::size_t bytes = digits.size() / 2;
    if (bytes < 1 + static_cast<std::size_t>(address_bytes(record[1])) + 1)
        return SrecordVerdict::too_short;
    unsigned sum = 0;
    unsigned count = 0;
    for (std::size_t b = 0; b < bytes; ++b) {
        unsigned value =
            static_cast<unsigned>(hex_value(digits[2 * b]) * 16 + hex_value(digits[2 * b + 1]));
        if (b == 0)
            count = value;
        sum += value;
    }
    if (count != bytes - 1)
        return SrecordVerdict::count_mismatch;
    // The checksum is the ones' complement of the sum of the other bytes, so
    // all of them together sum to 0xFF.
    if ((sum & 0xFF) != 0xFF)
        return SrecordVerdict::bad_checksum;
    return SrecordVerdict::valid;
}
} // namespace

SrecordCheck srecord_check(std::string_view image)
{
    if (image.empty())
        return {SrecordVerdict::empty, 0};
    // The end-of-file mark of old editors is not part of the image.
    if (image.back() == ctrl_z)
        image.remove_suffix(1);
    int line = 0;
    bool any_record = false;
    // The transfer ends at the first blank line after the first line: nothing
    // after it would reach the board.
    int end_line = 0;
    std::size_t at = 0;
    while (at < image.size()) {
        ++line;
        std::size_t end = image.find_first_of("\r\n", at);
        if (end == std::string_view::npos)
            end = image.size();
        std::string_view text = image.substr(at, end - at);
        // A line ends with LF, CR LF or a lone CR, as the transfer reads it.
        at = end + 1;
        if (end + 1 < image.size() && image[end] == '\r' && image[end + 1] == '\n')
            ++at;
        if (text.empty()) {
            if (line > 1 && end_line == 0)
                end_line = line;
            continue;
        }
        if (end_line != 0)
            return {SrecordVerdict::after_blank_line, line};
        SrecordVerdict v = check_record(text);
        if (v != SrecordVerdict::valid)
            return {v, line};
        any_record = true;
    }
    if (!any_record)
        return {SrecordVerdict::no_records, 0};
    return {SrecordVerdict::valid, 0};
}

const char *srecord_verdict_name(SrecordVerdict v)
{
    switch (v) {
    case SrecordVerdict::valid:
        return "valid";
    case SrecordVerdict::empty:
        return "empty";
    case SrecordVerdict::no_records:
        return "no_records";
    case SrecordVerdict::no_start:
        return "no_start";
    case SrecordVerdict::unknown_type:
        return "unknown_type";
    case SrecordVerdict::not_hex:
        return "not_hex";
    case SrecordVerdict::odd_digits:
        return "odd_digits";
    case SrecordVerdict::too_short:
        return "too_short";
    case SrecordVerdict::count_mismatch:
        return "count_mismatch";
    case SrecordVerdict::bad_checksum:
        return "bad_checksum";
    case SrecordVerdict::after_blank_line:
        return "after_blank_line";
    }
    return "?";
}
