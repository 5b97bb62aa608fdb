// The test program's start: the parts of the libraries it links, the panels
// and the command log. Kept apart from GoogleTest: its POSIX headers declare
// a wait() that the sequencer's wait table would clash with.
#include "tests/support/fixture_globals.h"

#include "link/link.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/ui.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// built on first use: the parts register from other files' static objects
std::vector<fixture::Part> &parts()
{
    static std::vector<fixture::Part> registered;
    return registered;
}
} // namespace

namespace fixture {
bool register_part(const Part &part)
{
    auto &all = parts();
    auto above = std::upper_bound(all.begin(), all.end(), part.layer,
                                  [](int layer, const Part &p) { return layer < p.layer; });
    all.insert(above, part);
    return true;
}

void close_command_log()
{
    if (commands_log_file) {
        std::fclose(commands_log_file);
        commands_log_file = nullptr;
    }
}

void reset_globals()
{
    close_command_log();
    for (const Part &part : parts())
        if (part.reset)
            part.reset();
}

void load_and_bind()
{
    // The controls start as the window's do, ranges and items included.
    headless::use_forms_from(GYROVAN_SOURCE_DIR "/ui");
    ui::init(program_forms);
    for (int p = 0; p < static_cast<int>(Panel::count); ++p)
        ui::load_panel(static_cast<Panel>(p));
    for (int b = 0; b < static_cast<int>(Bar::count); ++b)
        ui::load_bar(static_cast<Bar>(b));
    for (const Part &part : parts())
        if (part.bind)
            part.bind();
}

void open_command_log()
{
    close_command_log();
    std::snprintf(commands_log_path, sizeof commands_log_path, "%s",
                  files::full_path("commands.log").c_str());
    commands_log_file = std::fopen(commands_log_path, "w+");
}
} // namespace fixture
