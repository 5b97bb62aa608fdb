// The line monitor's ring: rows for lines sent and bytes received, the
// filtered list the window shows, and the exchange under way.
#include "link/monitor.h"
#include "link/link.h"

#include "platform/clock.h"
#include "platform/serial.h"

#include <algorithm>
#include <cstring>
#include <deque>

namespace monitor {
namespace {
// Bytes further apart than this start a new received row.
constexpr double burst_gap = 0.05;
constexpr std::size_t reply_limit = 64;

std::deque<Row> ring;
std::uint64_t next_sequence = 1; // of the next row appended
std::uint64_t gone = 0;          // rows the ring let go
double origin = 0;
double answer_timeout = 0.5;

// The listed rows (sequences, ascending) and the numbers the table sees.
std::deque<std::uint64_t> listed;
std::uint64_t listed_dropped = 0;
std::uint64_t generation = 1;
std::uint64_t revision = 1;
bool hide_adc = false;
bool only_failures = false;

// The line waiting for its answer, and its answer byte once it came; the
// bells passed over before it, and whether the answer is listed with them.
std::uint64_t waiting_line = 0;
double written_at = 0;
bool answer_seen = false;
std::uint8_t answer_byte = 0;
double answer_at = 0;
int bells_ahead = 0;
bool answer_listed = false;
bool adc_sample_due = false;
// The "adc" line was acknowledged: a byte that came instead of its 0x06 (or
// with answers ignored, the 0x06 itself) is no sample of the trend's.
bool adc_acknowledged = false;
void (*sample_listener)(std::uint8_t, double) = nullptr;

// The received row that may take more bytes, and when its last came.
std::uint64_t open_received = 0;
double open_received_at = 0;

// The console's view of the last line.
std::uint64_t last_sent = 0;
double follow_until = -1;
std::string reply;
void (*reply_listener)() = nullptr;

std::uint64_t first_sequence() { return next_sequence - ring.size(); }

Row *at(std::uint64_t sequence)
{
    if (sequence < first_sequence() || sequence >= next_sequence)
        return nullptr;
    return &ring[std::size_t(sequence - first_sequence())];
}

bool failed(const Row &r)
{
    return r.outcome == Outcome::no_answer || r.outcome == Outcome::wrong_byte ||
           r.outcome == Outcome::not_open;
}

bool passes(const Row &r)
{
    if (hide_adc && r.adc)
        return false;
    return !only_failures || failed(r);
}

void list(std::uint64_t sequence)
{
    // A line that failed is listed (only failures) when its answer is read,
    // after rows that came meanwhile; keep the list in order all the same.
    if (listed.empty() || listed.back() < sequence) {
        listed.push_back(sequence);
        return;
    }
    auto it = std::lower_bound(listed.begin(), listed.end(), sequence);
    if (it == listed.end() || *it != sequence)
        listed.insert(it, sequence);
}

std::uint64_t append(Row row)
{
    if (ring.size() >= capacity) {
        const std::uint64_t oldest = first_sequence();
        ring.pop_front();
        ++gone;
        if (!listed.empty() && listed.front() == oldest) {
            listed.pop_front();
            ++listed_dropped;
        }
    }
    row.since_connection = clk::now() - origin;
    row.wall = clk::wall_time();
    ring.push_back(row);
    const std::uint64_t sequence = next_sequence++;
    if (passes(ring.back()))
        list(sequence);
    open_received = 0;
    ++revision;
    return sequence;
}

// What received bytes are to the line waiting for its answer.
enum class Ahead {
    no,     // data: after the answer, or between lines
    bell,   // a bell the channel passes over before the answer
    answer, // the answer that came after such bells
};

void take_received(const std::uint8_t *bytes, int count, double now, Ahead ahead = Ahead::no)
{
    for (int i = 0; i < count; ++i) {
        // The one sample byte that answers an "adc" line gets a row of its
        // own, so hiding sampling hides nothing else (a bell, garbage). It
        // follows the answer: nothing ahead of it is the sample.
        const bool sample =
            ahead == Ahead::no && adc_sample_due && (waiting_line || now <= follow_until);
        if (ahead == Ahead::no)
            adc_sample_due = false;
        Row *open = open_received ? at(open_received) : nullptr;
        // The answer stays with the bells it followed, whatever the gap: alone
        // in a row it would look like a stray one.
        const bool gap = ahead != Ahead::answer && now - open_received_at > burst_gap;
        if (sample || !open || open->adc || open->length >= received_row_bytes || gap) {
            Row row;
            row.direction = Direction::received;
            row.adc = sample;
            const std::uint64_t sequence = append(row);
            open_received = sequence;
            open = at(sequence);
        }
        const bool acknowledged =
            waiting_line ? answer_seen && answer_byte == 0x06 : adc_acknowledged;
        if (sample && acknowledged && sample_listener)
            sample_listener(bytes[i], now);
        open->bytes[open->length++] = static_cast<char>(bytes[i]);
        open_received_at = now;
    }
    ++revision;
}

void end_waiting(Outcome outcome, double latency, std::uint8_t answer)
{
    adc_acknowledged = outcome == Outcome::acknowledged;
    if (Row *line = at(waiting_line)) {
        line->outcome = outcome;
        line->latency = latency;
        line->answer = answer;
        if (only_failures && passes(*line))
            list(waiting_line);
    }
    waiting_line = 0;
    answer_seen = false;
    bells_ahead = 0;
    answer_listed = false;
    follow_until = clk::now() + answer_timeout;
    ++revision;
}
} // namespace

void connection_started(double timeout_seconds)
{
    origin = clk::now();
    answer_timeout = timeout_seconds;
}

void line_written(std::string_view line)
{
    Row row;
    row.direction = Direction::sent;
    row.outcome = Outcome::waiting;
    row.length = static_cast<std::uint8_t>(std::min(line.size(), sizeof row.bytes));
    std::memcpy(row.bytes, line.data(), row.length);
    row.adc = line.substr(0, 3) == "adc";
    adc_sample_due = row.adc;
    waiting_line = append(row);
    last_sent = waiting_line;
    reply.clear();
    follow_until = -1;
    written_at = clk::now();
    answer_seen = false;
    bells_ahead = 0;
    answer_listed = false;
}

void answer_read(int answer)
{
    if (!waiting_line)
        return;
    const double now = clk::now();
    if (answer < 0) {
        // A byte the read did not take (it came at the very end) is data.
        if (answer_seen && !answer_listed) {
            answer_seen = false;
            take_received(&answer_byte, 1, answer_at);
        }
        end_waiting(serial::is_open(com_port) ? Outcome::no_answer : Outcome::not_open, -1, 0);
        return;
    }
    // A byte already waiting when the line went out answered it at once.
    const double came = std::max(answer_seen ? answer_at : now, written_at);
    const auto byte = static_cast<std::uint8_t>(answer);
    end_waiting(byte == 0x06 ? Outcome::acknowledged : Outcome::wrong_byte, came - written_at,
                byte);
}

void answers_ignored()
{
    if (waiting_line)
        end_waiting(Outcome::ignored, -1, 0);
}

void received(int, const std::uint8_t *bytes, int count, double arrived)
{
    if (!bytes || count <= 0)
        return;
    // The first byte after a line is its answer: the read takes it. Bells
    // ahead of it the channel passes over (a move ended just then); they are
    // listed as they came, and the answer with them.
    while (waiting_line && !answer_seen && count > 0) {
        if (bytes[0] == BELL && bells_ahead < bells_passed_over) {
            ++bells_ahead;
            take_received(bytes, 1, arrived, Ahead::bell);
        } else {
            answer_seen = true;
            answer_byte = bytes[0];
            answer_at = arrived;
            if (bells_ahead > 0) {
                answer_listed = true;
                take_received(bytes, 1, arrived, Ahead::answer);
            }
        }
        ++bytes;
        --count;
    }
    if (count <= 0)
        return;
    take_received(bytes, count, arrived);
    const bool following = waiting_line ? answer_seen : arrived <= follow_until;
    if (last_sent && following && reply.size() < reply_limit) {
        reply.append(reinterpret_cast<const char *>(bytes),
                     std::min<std::size_t>(std::size_t(count), reply_limit - reply.size()));
        if (reply_listener)
            reply_listener();
    }
}

void set_filters(bool hide, bool failures)
{
    hide_adc = hide;
    only_failures = failures;
    listed.clear();
    listed_dropped = 0;
    for (std::uint64_t s = first_sequence(); s < next_sequence; ++s)
        if (passes(*at(s)))
            listed.push_back(s);
    ++generation;
    ++revision;
}

void clear()
{
    // Sequences go on counting, so the console's last line stays unknown here.
    ring.clear();
    gone = 0;
    listed.clear();
    listed_dropped = 0;
    open_received = 0;
    ++generation;
    ++revision;
}

std::size_t row_count() { return ring.size(); }
std::uint64_t rows_gone() { return gone; }

const Row *listed_row(std::uint64_t number)
{
    if (number < listed_dropped || number - listed_dropped >= listed.size())
        return nullptr;
    return at(listed[std::size_t(number - listed_dropped)]);
}

std::uint64_t listed_first() { return listed_dropped; }
std::uint64_t listed_end() { return listed_dropped + listed.size(); }
std::uint64_t listed_generation() { return generation; }
std::uint64_t listed_revision() { return revision; }

std::uint64_t last_line() { return last_sent; }
const Row *row_at(std::uint64_t sequence) { return at(sequence); }
std::string last_reply() { return reply; }
void set_sample_listener(void (*on_sample)(std::uint8_t, double)) { sample_listener = on_sample; }
void set_reply_listener(void (*on_reply)()) { reply_listener = on_reply; }

void reset()
{
    ring.clear();
    gone = 0;
    next_sequence = 1;
    origin = clk::now();
    answer_timeout = 0.5;
    listed.clear();
    listed_dropped = 0;
    ++generation;
    ++revision;
    hide_adc = only_failures = false;
    waiting_line = 0;
    answer_seen = false;
    bells_ahead = 0;
    answer_listed = false;
    adc_sample_due = false;
    adc_acknowledged = false;
    open_received = 0;
    last_sent = 0;
    follow_until = -1;
    reply.clear();
    reply_listener = nullptr;
}
} // namespace monitor
