// The line monitor's rows as text: the window's cells and the CSV file.
#include "link/monitor.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

namespace monitor {
// The numbers run from listed_first() up to but not including listed_end(). When the ring drops
// its oldest listed row, the first number goes up by one and the other rows keep theirs; a filter
// change or Clear restarts at 0 and raises the generation.
std::uint64_t listed_first();
std::uint64_t listed_end();
std::uint64_t listed_generation();
std::uint64_t listed_revision();

namespace {
// A control byte below 0x20 is its own index, so 0x0D finds "CR" at 13; DEL (0x7F) lies outside
// that run and takes the last slot, 32.
constexpr std::array<const char *, 33> control_names{
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
    "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US",  "DEL"};

// The order must match the column cases in cell(); the table takes its column count from this
// array.
constexpr std::array<const char *, 6> headers{"Time (ms)", "Wall clock", "Direction",
                                              "Text",      "Outcome",    "Latency (ms)"};

std::string number(double value, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Local time of day, with the date when asked (the file keeps it, the window
// has no room for it).
std::string wall_text(double wall, bool with_date)
{
    // Rounding to whole milliseconds comes before the split so that a carry reaches the seconds:
    // 12.9996 gives 13000, hence 13 s and 000 ms, where rounding the fraction alone would give 12
    // s and 1000 ms.
    const long long total = std::llround(wall * 1000.0);
    const auto seconds = static_cast<std::time_t>(total / 1000);
    const int millis = static_cast<int>(total % 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[40];
    std::strftime(text, sizeof text, with_date ? "%Y-%m-%d %H:%M:%S" : "%H:%M:%S", &local);
    char full[48];
    std::snprintf(full, sizeof full, "%s.%03d", text, millis);
    return full;
}

std::string latency_text(const Row &row)
{
    // A negative latency means no answer was timed and leaves the cell empty; 0.00315 s becomes
    // "3.15".
    return row.latency < 0 ? std::string() : number(row.latency * 1000.0, 2);
}

std::string direction_text(const Row &row)
{
    return row.direction == Direction::sent ? "sent" : "received";
}

// Every field quoted, quotes doubled: no text can end a field or a row.
std::string quoted(const std::string &text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + '"';
}

std::string cell(std::uint64_t number, int column)
{
    // Null once the ring has let the row go or the list was rebuilt shorter; the cell is then
    // blank.
    const Row *row = listed_row(number);
    if (!row)
        return {};
    switch (column) {
    case 0:
        // Qualified because the parameter `number` hides the formatting function here.
        return monitor::number(row->since_connection * 1000.0, 1);
    case 1:
        return wall_text(row->wall, false);
    case 2:
        return direction_text(*row);
    case 3:
        return text_of(*row);
    case 4:
        return outcome_of(*row);
    case 5:
        return latency_text(*row);
    default:
        return {};
    }
}

bool marked(std::uint64_t number)
{
    // The same three outcomes as failed() in monitor.cpp, which the only-failures filter uses;
    // change both together.
    const Row *row = listed_row(number);
    return row && (row->outcome == Outcome::no_answer || row->outcome == Outcome::wrong_byte ||
                   row->outcome == Outcome::not_open);
}
} // namespace

// The extern declaration in monitor.h gives this const object external linkage; without it the
// name would be local to this file.
const TableSource table{int(headers.size()), headers.data(),  listed_end, listed_first,
                        listed_generation,   listed_revision, cell,       marked};

std::string text_of(const Row &row)
{
    // '<' is written as a byte too, so a typed "<BEL>" never reads as a bell.
    std::string out;
    for (std::uint8_t i = 0; i < row.length; ++i) {
        // Unsigned before comparing: where char is signed, a byte such as 0x80 would be negative
        // and pass for a control byte.
        const auto b = static_cast<unsigned char>(row.bytes[i]);
        // The bytes 'r', 'v', 0x0D come out as "rv<CR>", and a typed '<' as "<0x3C>".
        if (b < 0x20 || b == 0x7f) {
            out += '<';
            out += control_names[b == 0x7f ? 32 : b];
            out += '>';
        } else if (b >= 0x80 || b == '<') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<0x%02X>", b);
            out += hex;
        } else {
            out += static_cast<char>(b);
        }
    }
    // A sample is a reading: its value beside the byte saves a table lookup.
    if (row.adc && row.direction == Direction::received && row.length == 1)
        out += " = " + std::to_string(static_cast<unsigned char>(row.bytes[0]));
    return out;
}

std::string outcome_of(const Row &row)
{
    switch (row.outcome) {
    case Outcome::none:
        return {};
    case Outcome::waiting:
        return "waiting";
    case Outcome::acknowledged:
        return "acknowledged";
    case Outcome::no_answer:
        return "no answer within the time-out";
    case Outcome::wrong_byte: {
        char text[32];
        std::snprintf(text, sizeof text, "wrong byte 0x%02X", row.answer);
        return text;
    }
    case Outcome::ignored:
        return "answers ignored";
    case Outcome::not_open:
        return "port not open";
    }
    return {};
}

std::string status_text(std::uint64_t dropped_bytes)
{
    // Counts the whole ring, including rows the filters hide.
    std::string out = std::to_string(row_count()) + (row_count() == 1 ? " row" : " rows");
    if (rows_gone() > 0)
        out += ", " + std::to_string(rows_gone()) + " older gone";
    if (dropped_bytes > 0)
        out += "; " + std::to_string(dropped_bytes) + (dropped_bytes == 1 ? " byte" : " bytes") +
               " dropped while the input queue was full";
    return out;
}

std::string csv()
{
    std::string out = "time_ms,wall_time,direction,text,outcome,latency_ms\n";
    // Follows the current filters, so hidden rows are not saved.
    for (std::uint64_t n = listed_first(); n < listed_end(); ++n) {
        const Row *row = listed_row(n);
        if (!row)
            continue;
        // Only the text and outcome are quoted, since the other fields hold no comma or quote; a
        // row without latency ends in a bare comma, which keeps six fields.
        out += number(row->since_connection * 1000.0, 1) + ',' + wall_text(row->wall, true) + ',' +
               direction_text(*row) + ',' + quoted(text_of(*row)) + ',' + quoted(outcome_of(*row)) +
               ',' + latency_text(*row) + '\n';
    }
    return out;
}
} // namespace monitor
