// The line monitor's record: every command line sent, with its outcome and
// acknowledge latency, and every byte received, in a ring of fixed size. It
// only watches: nothing here sends, waits or changes what the channel does.
#pragma once

#include "platform/ui.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace monitor {
// The oldest rows go first beyond this.
inline constexpr std::size_t capacity = 100000;
// Received bytes share a row while they come in one burst, up to this many.
inline constexpr std::size_t received_row_bytes = 32;

enum class Direction : std::uint8_t { sent, received };
enum class Outcome : std::uint8_t {
    none,         // received rows
    waiting,      // sent, answer not read yet
    acknowledged, // 0x06
    no_answer,    // nothing within the time-out
    wrong_byte,   // another byte
    ignored,      // board answers are not read
    not_open      // the port is not open
};

struct Row {
    double since_connection = 0; // seconds
    double wall = 0;             // seconds since 1970 UTC
    double latency = -1;         // seconds from the line's last byte to its answer; -1: none
    Direction direction = Direction::sent;
    Outcome outcome = Outcome::none;
    std::uint8_t answer = 0; // the wrong byte
    bool adc = false;        // an "adc" sampling line, or what came back to it
    std::uint8_t length = 0;
    char bytes[68] = {};
};

// Recording. The channel calls these around each line; the serial tap calls
// received() for every byte that comes in.
void connection_started(double timeout_seconds);
void line_written(std::string_view line);
// What the read of the answer gave: a byte, or negative for none.
void answer_read(int answer);
void answers_ignored();
void received(int port, const std::uint8_t *bytes, int count, double arrived);

// Rows listed under the current filters (oldest first) and the ring itself.
void set_filters(bool hide_adc, bool only_failures);
void clear();
std::size_t row_count();   // rows in the ring
std::uint64_t rows_gone(); // rows the ring let go since the last Clear
const Row *listed_row(std::uint64_t number);
extern const TableSource table;

// Texts as shown and saved.
std::string text_of(const Row &row);    // control bytes by name, others in hex
std::string outcome_of(const Row &row); // "acknowledged", "wrong byte 0x15", ...
std::string csv();                      // the listed rows, with a header line
// The window's count line: rows kept, rows the ring let go, and the bytes the
// port dropped because its input queue was full (none of them lost here).
std::string status_text(std::uint64_t dropped_bytes);

// The last sent line's exchange, for the console: its row number in the
// ring's history (0: none yet) and the bytes that followed its answer within
// the time-out. `on_reply` runs when more of them arrive.
std::uint64_t last_line();
const Row *row_at(std::uint64_t sequence);
std::string last_reply();
void set_reply_listener(void (*on_reply)());

// The sample byte that follows an acknowledged "adc" line: `on_sample` runs
// with its value and the clock time it arrived. Set once at start by the
// sampling trend; nothing here waits for it or reads it off the line.
void set_sample_listener(void (*on_sample)(std::uint8_t value, double arrived));

// Back to the start state (tests, start-up); the sample listener stays.
void reset();
} // namespace monitor
