// Headless program directory (a fresh temporary one per test) and recorded launches.
#include "platform/dispatch.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/headless/internal.h"
#include "platform/launch.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {
// The temporary directory made for the test, and the program directory in it.
std::string root;
std::string dir;
bool dir_writable = true;
std::string data_dir_used;
std::vector<headless::Launch> started;
bool launches_fail = false;

// Runs at each reset and again at exit. Clearing both names makes a repeated call do nothing and
// lets the next program_dir() make a new directory; the error code keeps a failed deletion from
// throwing.
void remove_dir()
{
    if (root.empty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    root.clear();
    dir.clear();
}

void make_dir()
{
    static bool cleanup_registered = false;
    if (!cleanup_registered) {
        std::atexit(remove_dir);
        cleanup_registered = true;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "gyrovan-test-XXXXXX").string();
    // mkdtemp() writes the chosen name over the X's, so it needs the string's own buffer. On
    // failure root and dir stay as they were, empty after a reset, and the next program_dir()
    // tries again.
    if (char *made = mkdtemp(pattern.data()))
        root = dir = made;
}
} // namespace

namespace headless::detail {
void reset_files()
{
    dir_writable = true;
    data_dir_used.clear();
    files::forget_config_warnings();
    // Removal comes first: make_dir() overwrites root, and the old directory could then no longer
    // be found to delete.
    remove_dir();
    make_dir();
}

void reset_launches()
{
    started.clear();
    launches_fail = false;
}
} // namespace headless::detail

namespace headless {
std::string program_dir()
{
    if (dir.empty())
        make_dir();
    return dir;
}

void set_program_dir_writable(bool writable) { dir_writable = writable; }

void use_program_dir(const std::string &inside)
{
    // root must be set before dir is: a non-empty dir keeps make_dir() from being called, and
    // user_data_dir() would then build its path on an empty root.
    if (dir.empty())
        make_dir();
    dir = inside;
}

std::string user_data_dir()
{
    if (dir.empty())
        make_dir();
    return data_dir_used.empty() ? root + "/data/gyrovan" : data_dir_used;
}

void use_data_dir(const std::string &path) { data_dir_used = path; }

const std::vector<Launch> &launches() { return started; }
void fail_launches(bool fail) { launches_fail = fail; }

bool end_launch(std::size_t index, int status)
{
    // False covers a bad index, a plain start() and a watched start made while launches fail; the
    // last two record an empty callback.
    if (index >= started.size() || !started[index].failed)
        return false;
    if (status != 0) {
        // copied: the callback may start another program
        const launch::Failed failed = started[index].failed;
        dispatch::run_or_hold([failed, status] { failed(status); });
    }
    return true;
}
} // namespace headless

namespace files {
std::string program_dir() { return headless::program_dir(); }

std::string full_path(std::string_view file_name) { return placed_path(file_name); }

std::string config_dir() { return headless::program_dir() + "/config/gyrovan"; }
std::string user_data_dir() { return headless::user_data_dir(); }

bool program_dir_writable()
{
    // For a process run as root, access() ignores the permission bits, so there the flag is what
    // can give false.
    return dir_writable && access(headless::program_dir().c_str(), W_OK) == 0;
}
} // namespace files

namespace launch {
bool start(const std::string &program, const std::vector<std::string> &args)
{
    // Recorded even when the start is reported as failed, so launches() lists attempts.
    started.push_back({program, args, {}});
    return !launches_fail;
}

bool start_watched(const std::string &program, const std::vector<std::string> &args, Failed failed)
{
    // a program that could not start is not watched
    started.push_back({program, args, launches_fail ? launch::Failed{} : std::move(failed)});
    return !launches_fail;
}
} // namespace launch
