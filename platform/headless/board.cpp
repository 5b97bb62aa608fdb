// The in-process board: forms lines at CR and schedules its answers on the clock.
#include "platform/headless/headless.h"
#include "platform/headless/internal.h"

namespace {
constexpr char ack = 0x06;
constexpr char nak = 0x15;
constexpr char bell = 0x07;

// Tests change this through board(). It is read when a line arrives, so a change affects later
// lines but not bytes already scheduled.
headless::Board script;
std::vector<headless::BoardLine> received;
// Bytes received since the last CR; they show in `received` only once a CR completes the line.
std::string partial;
int command_lines = 0;
bool loader = false;
int loader_lines = 0; // non-empty image lines since "ud"
bool image_loaded = false;

bool starts_with(const std::string &s, const char *prefix) { return s.rfind(prefix, 0) == 0; }

void send_at(double at, std::string bytes)
{
    // The closure owns the bytes, because they are delivered only when the clock reaches `at`.
    headless::detail::schedule(at, [b = std::move(bytes)] { headless::detail::arrive(b); });
}

// Once set, image lines get no answers of their own and are no longer counted; reset_board clears
// it.
bool talking_on_its_own = false;

void start_stray_acks(double at)
{
    talking_on_its_own = true;
    // Without a gap all the acks arrive as one chunk. With one they come singly: `at` 2.0, gap 0.5
    // and 3 acks give 2.0, 2.5 and 3.0.
    if (script.loader_stray_gap <= 0) {
        send_at(at, std::string(static_cast<std::size_t>(script.loader_stray_acks), ack));
        return;
    }
    for (int k = 0; k < script.loader_stray_acks; ++k)
        send_at(at + k * script.loader_stray_gap, std::string(1, ack));
}

// Answers one image line in loader mode; false when the board gave no ack.
void loader_line(const std::string &text, double at)
{
    // An empty line after image lines ends the image; an empty first line is
    // just a line.
    if (text.empty() && loader_lines > 0) {
        loader = false;
        image_loaded = true;
        return;
    }
    if (talking_on_its_own)
        return;
    ++loader_lines;
    if (script.silent)
        return;
    // The line was counted just above, so a value of 3 makes the third image line start the stray
    // acks in place of its own answer.
    if (loader_lines == script.loader_stray_acks_after) {
        start_stray_acks(at);
        return;
    }
    if (script.loader_fail_after >= 0 && loader_lines > script.loader_fail_after)
        return;
    send_at(at, std::string(1, script.wrong_byte ? nak : ack));
}

void command_line(const std::string &text, double now)
{
    ++command_lines;
    if (script.silent)
        return;
    if (script.fail_after >= 0 && command_lines > script.fail_after)
        return;
    double at = now + script.ack_delay;
    if (script.wrong_byte) {
        send_at(at, std::string(1, nak));
        return;
    }
    std::string answer(1, ack);
    // The revision goes out in the same delivery as the ack, right behind it.
    if (text == "rv" && !script.revision_silent)
        answer += image_loaded && script.revision_after_download ? *script.revision_after_download
                                                                 : script.revision;
    if (starts_with(text, "adc "))
        answer += static_cast<char>(script.sample);
    send_at(at, answer);
    // The bell is timed from the line's arrival, not from the ack, so a bell_delay shorter than
    // ack_delay rings before the ack.
    if (starts_with(text, "m ") && script.bell_delay >= 0)
        send_at(now + script.bell_delay, std::string(1, bell));
    // Loader mode starts at once, so the next line counts as an image line even if the ack to "ud"
    // has not been delivered yet.
    if (text == "ud") {
        loader = true;
        loader_lines = 0;
        if (script.loader_stray_acks_after == 0)
            start_stray_acks(at);
    }
}
} // namespace

namespace headless::detail {
void board_receive(char byte)
{
    if (byte != '\r') {
        partial.push_back(byte);
        return;
    }
    double t = headless::now();
    std::string text = std::move(partial);
    partial.clear();
    // Recorded before any answer is decided, so lines the board ignores are listed too.
    received.push_back({t, text});
    if (loader)
        loader_line(text, t + script.ack_delay);
    else
        command_line(text, t);
}

void reset_board()
{
    script = headless::Board{};
    received.clear();
    partial.clear();
    command_lines = 0;
    loader = false;
    loader_lines = 0;
    image_loaded = false;
    talking_on_its_own = false;
}
} // namespace headless::detail

namespace headless {
Board &board() { return script; }
const std::vector<BoardLine> &lines() { return received; }

std::vector<std::string> line_texts()
{
    std::vector<std::string> texts;
    texts.reserve(received.size());
    for (const auto &l : received)
        texts.push_back(l.text);
    return texts;
}

bool board_in_loader() { return loader; }
bool board_image_loaded() { return image_loaded; }
} // namespace headless
