// Command lines: acknowledgement, replies, faults, stepper and DC state, loader hand-over.
#include "interpreter.h"

#include "loader.h"
#include "state.h"
#include "stepper.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

namespace {

constexpr char ack_byte = 0x06;
constexpr char nak_byte = 0x15;
constexpr char bell_byte = 0x07;

// arg means something only while has_arg is true; a real "0" and a missing number both leave it 0.
struct Parsed {
    std::string word; // lower case
    bool has_arg = false;
    int64_t arg = 0;
};

// "accel 250" -> word "accel", argument 250. A missing, unreadable or
// out-of-range number leaves has_arg false.
Parsed parse_line(std::string_view line)
{
    Parsed p;
    size_t blank = line.find(' ');
    std::string_view word = line.substr(0, blank);
    for (char c : word)
        p.word += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (blank == std::string_view::npos)
        return p;
    std::string rest(line.substr(blank + 1));
    // strtoll has to stop at the terminator for the number to count, so "accel 250 " needs its
    // trailing blank removed; "accel 25x" stays unreadable.
    while (!rest.empty() && rest.back() == ' ')
        rest.pop_back();
    // Without this return strtoll would convert nothing, stop at the terminator at once and pass
    // for an argument of 0.
    if (rest.empty())
        return p;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would spoil
    // a good number.
    errno = 0;
    char *end = nullptr;
    long long v = std::strtoll(rest.c_str(), &end, 10);
    // The board's arguments are 32-bit; anything wider is unreadable to it.
    if (errno == 0 && *end == '\0' && v >= INT32_MIN && v <= INT32_MAX) {
        p.has_arg = true;
        p.arg = v;
    }
    return p;
}

void send(Sim &sim, std::string_view bytes, double at) { pacer_send(sim.pacer, bytes, at); }

void acknowledge(Sim &sim, double at)
{
    send(sim, std::string_view(sim.opt.wrong_byte ? &nak_byte : &ack_byte, 1), at);
}

// A slow sine around mid-scale, so successive samples differ.
char adc_sample(const Sim &sim, double at)
{
    // One period is 20 s: 5 s after the start gives 228, 15 s gives 28, so the value always fits
    // an unsigned byte.
    double phase = 2 * std::numbers::pi * (at - sim.start) / 20.0;
    return static_cast<char>(static_cast<unsigned char>(std::lround(128 + 100 * std::sin(phase))));
}

// Drops every move in progress and its bell.
void cancel_moves(Sim &sim)
{
    StepperState &s = sim.board.stepper;
    // Callbacks already scheduled are not removed; each compares the generation it captured with
    // this one and returns. A move cut short therefore adds nothing to the position.
    ++sim.board.generation;
    s.moves_pending = 0;
    // Otherwise the next move would queue behind the cancelled ones.
    s.busy_until = 0;
}

void start_move(Sim &sim, int64_t steps, bool answer, double at)
{
    Board &b = sim.board;
    StepperState &s = b.stepper;
    ++s.moves;
    s.enabled = true;
    // Moves queue behind one another, each with the wait in force when it came.
    double begin = std::max(at, s.busy_until);
    // A bell delay of 0 or more replaces both the wait and the computed move time. Without one, a
    // wait of 50 ms and a move of 0.5 s give 0.55 s; a negative wait counts as none.
    double length = sim.opt.bell_delay_ms >= 0
                        ? sim.opt.bell_delay_ms / 1000.0
                        : static_cast<double>(std::max<int64_t>(s.wait_ms, 0)) / 1000.0 +
                              move_seconds(s, steps);
    double finish = begin + length;
    s.busy_until = finish;
    ++s.moves_pending;
    // The sign is fixed when the move is accepted, so a later change of direction does not touch
    // moves already queued.
    int64_t delta = s.direction == 1 ? steps : -steps;
    unsigned gen = b.generation;

    schedule_at(sim.schedule, finish, [&sim, gen, delta](double) {
        if (gen != sim.board.generation)
            return;
        --sim.board.stepper.moves_pending;
        sim.board.stepper.position += delta;
        write_state(sim.board, sim.opt.state_path);
    });
    // An unanswered move still runs and changes the position; only its bell is left out.
    if (!answer)
        return;
    // The bell's lateness is not part of busy_until, so it does not hold up the next move. A
    // cancel between the finish and the bell still drops the bell.
    schedule_at(sim.schedule, finish + sim.opt.late_bell_ms / 1000.0, [&sim, gen](double t) {
        if (gen != sim.board.generation)
            return;
        // Counted before the loss check: with lose_bell 3 the third bell is not sent, yet bells
        // reads 3 and the fourth goes out.
        ++sim.board.bells;
        if (sim.board.bells == sim.opt.lose_bell)
            return;
        send(sim, std::string(static_cast<size_t>(sim.opt.bell_storm), bell_byte), t);
    });
}

// DC words; false when `p` is not one.
bool apply_dc(Board &b, const Parsed &p)
{
    struct Number {
        const char *word;
        DcChannel *channel;
        int64_t DcChannel::*field;
    };
    const Number numbers[] = {
        {"dira", &b.a, &DcChannel::dir},    {"dirb", &b.b, &DcChannel::dir},
        {"dca", &b.a, &DcChannel::voltage}, {"dcb", &b.b, &DcChannel::voltage},
        {"ilima", &b.a, &DcChannel::limit}, {"ilimb", &b.b, &DcChannel::limit},
    };
    for (const Number &n : numbers) {
        if (p.word != n.word)
            continue;
        // A known word without a readable number leaves the field as it was but still returns
        // true, so it is not counted as unknown.
        if (p.has_arg)
            n.channel->*n.field = p.arg;
        return true;
    }
    if (p.word == "ona")
        b.a.on = true;
    else if (p.word == "onb")
        b.b.on = true;
    else if (p.word == "offa")
        b.a.on = false;
    else if (p.word == "offb")
        b.b.on = false;
    else
        return false;
    return true;
}

void command_line(Sim &sim, std::string_view line, bool answer, double at)
{
    Board &b = sim.board;
    StepperState &s = b.stepper;
    Parsed p = parse_line(line);
    // Sent before the word is looked at, so an unknown command is acknowledged too, and the "rv"
    // and "adc" replies are queued after the acknowledgement. The state changes below happen even
    // when nothing is answered.
    if (answer)
        acknowledge(sim, at);

    if (p.word == "rv") {
        if (!answer || sim.opt.revision_silent)
            return;
        bool loaded = b.firmware.loads_completed > 0 && sim.opt.revision_after_download;
        send(sim, loaded ? *sim.opt.revision_after_download : sim.opt.revision, at);
    } else if (p.word == "adc") {
        if (answer)
            send(sim, std::string(1, adc_sample(sim, at)), at);
    } else if (p.word == "reset") {
        power_on(b);
    } else if (p.word == "ud") {
        loader_begin(b.firmware, sim.opt);
    } else if (p.word == "m") {
        // "m" without a readable number is a move of 0 steps, which still queues, takes its wait
        // and rings its bell.
        start_move(sim, p.has_arg ? p.arg : 0, answer, at);
    } else if (p.word == "go") {
        s.going = true;
        s.enabled = true;
    } else if (p.word == "stop") {
        s.going = false;
        cancel_moves(sim);
    } else if (p.word == "off") {
        s.going = false;
        s.enabled = false;
        cancel_moves(sim);
    } else if (p.word == "home") {
        // Cancelled before the position is zeroed, so no pending move can add its steps
        // afterwards.
        cancel_moves(sim);
        s.enabled = true;
        s.position = 0;
    } else if (!p.word.empty() && !apply_stepper_setting(s, p.word, p.has_arg, p.arg) &&
               !apply_dc(b, p)) {
        ++b.unknown;
    }
}

// A jammed receiver's answers: one acknowledgement a millisecond, heard or not.
void blind_acknowledge(Sim &sim, double at)
{
    acknowledge(sim, at);
    // Each call schedules the next and nothing here ends the chain, so it must be started only
    // once; loader_step() sees to that with sim.jammed.
    schedule_at(sim.schedule, at + 0.001, [&sim](double t) { blind_acknowledge(sim, t); });
}

// Stray answers of a jammed loader, far more than a small image has lines.
constexpr int stray_acks = 256;

void loader_step(Sim &sim, std::string_view line, bool answer, double at)
{
    // Jammed: the lines are heard (and logged) but neither taken nor answered.
    if (sim.stray_acks_sent || sim.stalled)
        return;
    LoaderVerdict v = loader_line(sim.board.firmware, sim.opt, line);
    if (v != LoaderVerdict::accepted || !answer)
        return;
    // The line that reaches the limit is still acknowledged; the silence starts with the next one.
    if (!sim.jammed && sim.board.firmware.lines_seen == sim.opt.loader_stall_after) {
        sim.jammed = true;
        sim.stalled = true;
        acknowledge(sim, at);
        return;
    }
    if (!sim.jammed && sim.board.firmware.lines_seen == sim.opt.loader_jam_after) {
        sim.jammed = true;
        blind_acknowledge(sim, at);
        return;
    }
    if (sim.board.firmware.lines_seen == sim.opt.loader_stray_acks_after) {
        sim.stray_acks_sent = true;
        // 257 bytes in one send: one for this line and 256 that answer nothing.
        send(sim, std::string(1 + stray_acks, ack_byte), at);
        return;
    }
    if (sim.opt.loader_ack_delay_ms <= 0) {
        acknowledge(sim, at);
        return;
    }
    schedule_at(sim.schedule, at + sim.opt.loader_ack_delay_ms / 1000.0,
                [&sim](double t) { acknowledge(sim, t); });
}

void log_line(Sim &sim, std::string_view line)
{
    if (!sim.log)
        return;
    std::fwrite(line.data(), 1, line.size(), sim.log);
    std::fputc('\n', sim.log);
    // Flushed line by line so that a reader of the log sees each line while the simulator is still
    // running.
    std::fflush(sim.log);
}

void handle_line(Sim &sim, std::string_view line, double at)
{
    log_line(sim, line);
    Board &b = sim.board;
    ++b.lines;
    bool answer = !sim.opt.silent && (sim.opt.fail_after < 0 || b.lines <= sim.opt.fail_after);
    if (b.firmware.loading)
        loader_step(sim, line, answer, at);
    else
        command_line(sim, line, answer, at);
    write_state(b, sim.opt.state_path);
}

} // namespace

void sim_byte(Sim &sim, char c, double at)
{
    // Only CR ends a line, so CR LF does not produce an extra empty one.
    if (c == '\n')
        return;
    if (c != '\r') {
        // Bytes past the cap are dropped, and the shortened line is still handled at its CR.
        if (sim.line.size() < line_cap)
            sim.line += c;
        return;
    }
    std::string line;
    // The swap leaves the buffer empty for the next line. A lone CR hands on an empty line, which
    // is logged and counted like the others.
    line.swap(sim.line);
    handle_line(sim, line, at);
}
