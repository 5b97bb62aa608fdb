// The board's command interpreter: received bytes in, answers and state out.
#pragma once

#include "board.h"
#include "options.h"
#include "pacing.h"

#include <cstdio>
#include <string>

// Longest line kept; bytes beyond it are dropped until the CR.
constexpr size_t line_cap = 4096;

struct Sim {
    explicit Sim(const Options &o) : opt(o) {}
    const Options &opt;
    Board board;
    Pacer pacer;
    Schedule schedule;
    std::FILE *log = nullptr;
    std::string line;             // the line being received, without its CR
    double start = 0;             // when the board came up (the sample wave's origin)
    bool jammed = false;          // --loader-jam-after, --loader-stall-after: nothing more is read
    bool stalled = false;         // --loader-stall-after: no more lines are taken
    bool stray_acks_sent = false; // --loader-stray-acks: no more lines are taken
};

// Takes one received byte, due at `at` on the line.
void sim_byte(Sim &sim, char c, double at);
