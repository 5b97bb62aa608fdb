// The S-record image check: every record well formed, counted and summed right.
#include "firmware/srecord_check.h"

#include <cstddef>
#include <string>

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

// The file without the Ctrl-Z bytes that close it: from the first Ctrl-Z
// after which only Ctrl-Z bytes and line ends follow.
std::string_view without_closing_ctrl_z(std::string_view image)
{
    std::size_t cut = image.size();
    for (std::size_t k = image.size(); k > 0; --k) {
        const char c = image[k - 1];
        if (c == ctrl_z)
            cut = k - 1;
        else if (c != '\r' && c != '\n')
            break;
    }
    return image.substr(0, cut);
}

// Walks the lines as the transfer reads them: LF, CR LF or a lone CR ends a
// line; blanks and tabs at a line's end are not part of it.
struct Lines {
    std::string_view rest;
    bool next(std::string_view &text)
    {
        if (rest.empty())
            return false;
        std::size_t end = rest.find_first_of("\r\n");
        if (end == std::string_view::npos)
            end = rest.size();
        text = rest.substr(0, end);
        std::size_t after = end + 1;
        if (end + 1 < rest.size() && rest[end] == '\r' && rest[end + 1] == '\n')
            ++after;
        rest = after >= rest.size() ? std::string_view{} : rest.substr(after);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.remove_suffix(1);
        return true;
    }
};

// The number an S5 or S6 record carries in its address field.
unsigned long count_of(std::string_view record)
{
    const std::size_t digits = static_cast<std::size_t>(address_bytes(record[1])) * 2;
    unsigned long value = 0;
    for (std::size_t k = 0; k < digits; ++k)
        value = value * 16 + static_cast<unsigned long>(hex_value(record[4 + k]));
    return value;
}
} // namespace

SrecordCheck srecord_check(std::string_view image)
{
    if (image.empty())
        return {SrecordVerdict::empty, 0};
    Lines lines{without_closing_ctrl_z(image)};
    int line = 0;
    // The transfer ends at the first blank line after the first line: nothing
    // after it would reach the board.
    int end_line = 0;
    int last_record_line = 0;
    char last_type = 0;
    bool ended = false;
    unsigned long data_records = 0;
    int count_line = 0;
    unsigned long counted = 0;
    unsigned long last_count = 0;
    std::string_view text;
    while (lines.next(text)) {
        ++line;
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
        // Whatever follows the end record a loader takes for a new image.
        if (ended)
            return {SrecordVerdict::after_end_record, line};
        const char type = text[1];
        if (type >= '1' && type <= '3')
            ++data_records;
        if (type == '5' || type == '6') {
            last_count = count_of(text);
            if (count_line == 0) {
                count_line = line;
                counted = last_count;
            }
        }
        ended = type >= '7' && type <= '9';
        last_record_line = line;
        last_type = type;
    }
    if (last_record_line == 0)
        return {SrecordVerdict::no_records, 0};
    // A converter given no start address ends the image with its record
    // count: when that count holds, the image is whole.
    const bool counted_to_the_end = last_type == '5' || last_type == '6';
    if (!(last_type >= '7' && last_type <= '9') && !counted_to_the_end)
        return {SrecordVerdict::no_end_record, 0};
    if (count_line != 0 && counted != data_records)
        return {SrecordVerdict::wrong_record_count, count_line};
    if (counted_to_the_end && last_count != data_records)
        return {SrecordVerdict::wrong_record_count, last_record_line};
    return {SrecordVerdict::valid, 0};
}

std::string srecord_sendable(std::string_view image)
{
    Lines lines{without_closing_ctrl_z(image)};
    std::string out;
    out.reserve(image.size());
    std::string_view text;
    while (lines.next(text)) {
        out.append(text);
        out.push_back('\n');
    }
    return out;
}

std::string srecord_fault_text(const SrecordCheck &check)
{
    const char *what = "";
    switch (check.verdict) {
    case SrecordVerdict::valid:
        return "valid";
    case SrecordVerdict::empty:
        return "the file is empty";
    case SrecordVerdict::no_records:
        return "the file holds no records, only blank lines";
    case SrecordVerdict::no_end_record:
        return "no end record (S7, S8 or S9) after the data records: the image is cut short";
    case SrecordVerdict::no_start:
        what = "it does not start with S";
        break;
    case SrecordVerdict::unknown_type:
        what = "no such record type";
        break;
    case SrecordVerdict::not_hex:
        what = "a character that is no hex digit";
        break;
    case SrecordVerdict::odd_digits:
        what = "an odd number of hex digits";
        break;
    case SrecordVerdict::too_short:
        what = "too short for its record type";
        break;
    case SrecordVerdict::count_mismatch:
        what = "its byte count does not match its length";
        break;
    case SrecordVerdict::bad_checksum:
        what = "its checksum is wrong";
        break;
    case SrecordVerdict::after_blank_line:
        what = "a record after a blank line, where the transfer would stop";
        break;
    case SrecordVerdict::after_end_record:
        what = "a record after the end record";
        break;
    case SrecordVerdict::wrong_record_count:
        what = "its record count is not the number of data records";
        break;
    }
    return "line " + std::to_string(check.line) + ": " + what;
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
    case SrecordVerdict::after_end_record:
        return "after_end_record";
    case SrecordVerdict::no_end_record:
        return "no_end_record";
    case SrecordVerdict::wrong_record_count:
        return "wrong_record_count";
    }
    return "?";
}
