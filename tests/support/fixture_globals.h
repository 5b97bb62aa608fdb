// Start-up pieces the test fixture is built from, usable without GoogleTest.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace fixture {
// One library's share of a test's start: its globals back to their
// program-start values and its callbacks bound. A test program links the
// parts of its own library and of the libraries below it (tests/<library>/
// fixture_part.cpp), each registering itself when the program loads.
struct Part {
    int layer; // its line in cmake/layers.txt: lower layers bind first
    void (*reset)();
    void (*bind)();
};
// Keeps the parts in layer order; its result is for a static initialiser.
bool register_part(const Part &part);

template <typename T, std::size_t N> void zero(T (&a)[N])
{
    std::fill(std::begin(a), std::end(a), T{});
}

// Every global of every linked library back to its program-start value
// (closes the command log first when it is open).
void reset_globals();
// Loads every panel and menu bar through ui:: and binds every linked
// library's callbacks.
void load_and_bind();
// Opens "commands.log" in the program dir as the program does at start.
void open_command_log();
void close_command_log();
} // namespace fixture
