// The start-up checks of the program directory: its fixed file names must fit
// their buffers, and only one program may use the folder it writes in at a
// time ("Gyrovan.lock").
#include "shell/shell.h"

#include "link/link.h"
#include "platform/files.h"
#include "platform/popup.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {
// Every file the program finds by a fixed name beside itself.
constexpr std::array<const char *, 14> fixed_names{
    "Gyrovan.ini", "Default_Gyrovan.ini", "commands.log",  "firmware.log", "stepper.s19",
    "web.bat",     "Gyrovan.chm",         "KD210.pdf",     "KD210R.pdf",   "KT501.pdf",
    "KT502.pdf",   "AN210eval.pdf",       "AN502eval.pdf", "Gyrovan.lock",
};
constexpr const char *lock_name = "Gyrovan.lock";

// Held for the whole run: the lock file, and the folder it is in itself.
int lock_file = -1;
int locked_dir = -1;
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

long take_instance_lock()
{
    // Two locks, so that no file of the directory can take the lock away:
    // the lock file says which process holds it, and the directory's own
    // lock holds where the file cannot be made or used (a directory of that
    // name, a folder that cannot be written). A data folder that could not
    // be made leaves the program directory to hold.
    std::string why;
    const int fd = files::open_own_log(files::full_path(lock_name), &why);
    if (fd >= 0) {
        const long holder = files::lock_for_this_process(fd);
        if (holder > 0) {
            ::close(fd);
            return holder;
        }
        lock_file = fd;
    }
    int dir = ::open(files::data_dir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        dir = ::open(files::program_dir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0 && ::flock(dir, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(dir);
        release_instance_lock();
        return HOLDER_UNKNOWN;
    }
    locked_dir = dir;
    return 0;
}

void release_instance_lock()
{
    for (int *fd : {&lock_file, &locked_dir}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void open_command_log()
{
    std::string why;
    const int fd = files::open_own_log(commands_log_path, &why);
    if (fd < 0) {
        // A log that cannot be opened only loses its records; the lines are still sent.
        std::fprintf(stderr, "Gyrovan: %s not opened (%s): this run's lines are not logged\n",
                     commands_log_path, why.c_str());
        return;
    }
    // Emptied only under the instance lock: a second program never empties
    // the log the first one is writing.
    if (::ftruncate(fd, 0) != 0 || (commands_log_file = ::fdopen(fd, "w+")) == nullptr) {
        ::close(fd);
        commands_log_file = nullptr;
    }
}

void say_already_running(long holder)
{
    std::string line = "Gyrovan is already running in " + files::data_dir();
    if (holder > 0)
        line += " (process " + std::to_string(holder) + ")";
    std::fprintf(stderr, "%s\n", line.c_str());
    popup::message("Warning", line);
}
