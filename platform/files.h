// Files with fixed names live in the program's directory.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace files {
std::string program_dir();
// The full path of a file of fixed name (see placed_path).
std::string full_path(std::string_view file_name);
// Whether files can be created in the program's directory (an install under
// /usr cannot keep its settings and logs there).
bool program_dir_writable();
// The user's own configuration folder for the program
// ($XDG_CONFIG_HOME/gyrovan); it may not exist yet.
std::string config_dir();
// The user's data folder for the program ($XDG_DATA_HOME/gyrovan); it may
// not exist yet.
std::string user_data_dir();

// Where the files the program writes go (settings, logs, the lock and the
// temporaries of saves): the program directory when it can be written, the
// user's data folder when it cannot.
inline std::string data_dir() { return program_dir_writable() ? program_dir() : user_data_dir(); }
bool make_writable_dir(const std::string &dir);
// Makes the data folder when it is the user's; false when it cannot be made
// or written there either.
inline bool make_data_dir() { return program_dir_writable() || make_writable_dir(user_data_dir()); }
// The names of the files the program writes, and of the one file it only
// reads that a user may bring to a data folder of their own (ui::init hands
// in those of the forms).
void set_placement(std::span<const std::string_view> written, std::string_view user_file);
// Where a file of fixed name is: one the program writes in `data_dir`, one it
// only reads in `program_dir`, except the user's own file put in a data
// folder of their own, which is taken first.
std::string place_of(std::string_view file_name, const std::string &program_dir,
                     const std::string &data_dir);
// The backends' full_path.
inline std::string placed_path(std::string_view file_name)
{
    return place_of(file_name, program_dir(), data_dir());
}

// The rest is shared by both backends (platform/common/file_io.cpp).

// A whole regular file of at most `limit` bytes. Nothing when it is missing,
// is no regular file (a FIFO or device is never waited on), is larger than
// the limit or cannot be read; `why` then says which.
std::optional<std::string> read_regular(const std::string &path, std::size_t limit,
                                        std::string *why = nullptr);
// A file of the user's configuration folder, read with the same guards: a
// regular file (a symlink to one is followed) of at most 1 MiB, opened
// without waiting. Nothing, silently, when there is no such file; nothing
// when it is anything else, and then one warning in this run names it and
// says what is wrong (see set_config_warning).
std::optional<std::string> read_config_file(const std::string &path);
// How a refused configuration file is said; the program sets it at start
// (the platform's own code shows nothing).
void set_config_warning(void (*show)(const std::string &text));
// Forgets which configuration files were warned about (tests).
void forget_config_warnings();

// Replaces a file's whole content through a temporary file beside it, written,
// synced and renamed over it: any failure leaves the old content in place and
// no temporary file behind. A symlink to a regular file is followed (its target
// is replaced); one to anything else, or a target that is not a regular file
// or is write-protected, is refused. False on failure, with the reason in `why`.
bool replace_contents(const std::string &path, std::string_view contents,
                      std::string *why = nullptr);
// The same for a file the program owns (a log): a symlink there is replaced
// itself and never followed.
bool replace_own_file(const std::string &path, std::string_view contents,
                      std::string *why = nullptr);

// Removes the temporary files that saves into `dir` left when their writer
// was killed (".NAME.tmp-PID-N" of a process that is no longer alive, or of
// this one, which has saved nothing yet at start). Only regular files.
// Returns how many went.
int remove_stale_temporaries(const std::string &dir);

// Opens a log the program owns for reading and writing without following a
// symlink and without waiting on a FIFO; only a regular file is kept. It is
// not emptied here (the caller locks it first). -1 on failure, with `why`.
int open_own_log(const std::string &path, std::string *why = nullptr);
// Takes a write lock on the whole of `fd` for this process: 0 when taken, the
// process id of the holder when another process has it, -1 on other failures.
long lock_for_this_process(int fd);
} // namespace files
