// The start-up checks of the program directory: its fixed file names must fit
// their buffers, and only one program may use it at a time.
#include "shell/shell.h"

#include "link/link.h"
#include "platform/files.h"
#include "platform/popup.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {
// Every file the program finds by a fixed name beside itself.
constexpr std::array<const char *, 13> fixed_names{
    "Gyrovan.ini", "Default_Gyrovan.ini", "commands.log",  "firmware.log", "stepper.s19",
    "web.bat",     "Gyrovan.chm",         "KD210.pdf",     "KD210R.pdf",   "KT501.pdf",
    "KT502.pdf",   "AN210eval.pdf",       "AN502eval.pdf",
};
} // namespace

bool program_dir_paths_fit()
{
    std::size_t longest = 0;
    for (const char *name : fixed_names)
        longest = std::max(longest, files::full_path(name).size());
    if (longest < sizeof path)
        return true;
    // Cut short, a path would name another file, even one in another directory.
    std::fprintf(stderr,
                 "Gyrovan: the program directory's path is too long (its files' paths need up to "
                 "%zu characters, at most %zu fit): %s\n",
                 longest, sizeof path - 1, files::program_dir().c_str());
    return false;
}

long open_command_log()
{
    std::string why;
    const int fd = files::open_own_log(commands_log_path, &why);
    if (fd < 0) {
        // A log that cannot be opened only loses its records; the lines are still sent.
        std::fprintf(stderr, "Gyrovan: %s not opened (%s): this run's lines are not logged\n",
                     commands_log_path, why.c_str());
        return 0;
    }
    const long holder = files::lock_for_this_process(fd);
    if (holder > 0) {
        ::close(fd);
        return holder;
    }
    // Only with the lock held is the last run's log emptied: a second program
    // never empties the log the first one is writing.
    if (::ftruncate(fd, 0) != 0 || (commands_log_file = ::fdopen(fd, "w+")) == nullptr) {
        ::close(fd);
        commands_log_file = nullptr;
    }
    return 0;
}

void say_already_running(long holder)
{
    const std::string line = "Gyrovan is already running in " + files::program_dir() +
                             " (process " + std::to_string(holder) + ")";
    std::fprintf(stderr, "%s\n", line.c_str());
    popup::message("Warning", line);
}
