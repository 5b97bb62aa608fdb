// Reading and replacing files with every step checked: only regular files are
// read or replaced, and a failed write never costs the old content.
#include "platform/files.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Each configuration file that was refused is said once a run.
std::set<std::string> config_warned;
void (*config_warning)(const std::string &text) = nullptr;

bool fail(std::string *why, std::string reason)
{
    if (why)
        *why = std::move(reason);
    return false;
}

bool fail_errno(std::string *why, int error) { return fail(why, std::strerror(error)); }

std::string dir_of(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool write_all(int fd, std::string_view contents, std::string *why)
{
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n > 0) {
            done += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return fail_errno(why, n < 0 ? errno : ENOSPC);
    }
    return true;
}

// A name of its own beside the target, so two saves never share one.
int create_temporary(const std::string &target, mode_t mode, std::string &name, std::string *why)
{
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = dir_of(target) + "/." + base_of(target) + ".tmp-" + std::to_string(::getpid()) +
               "-" + std::to_string(serial++);
        const int fd =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            if (fd < 0)
                fail_errno(why, errno);
            return fd;
        }
    }
    fail(why, "no free temporary name");
    return -1;
}

// Where the new content goes, or nothing when the file there must be kept.
std::optional<std::string> target_of(const std::string &path, bool follow, struct stat &info,
                                     bool &exists, std::string *why)
{
    exists = false;
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return path;
        fail_errno(why, errno);
        return std::nullopt;
    }
    std::string target = path;
    if (S_ISLNK(info.st_mode)) {
        // The program's own files are never written through a link.
        if (!follow)
            return path;
        char *real = ::realpath(path.c_str(), nullptr);
        if (!real) {
            fail(why, errno == ENOENT ? "the link points to no file" : std::strerror(errno));
            return std::nullopt;
        }
        target = real;
        std::free(real);
        if (::stat(target.c_str(), &info) != 0) {
            fail_errno(why, errno);
            return std::nullopt;
        }
    }
    if (!S_ISREG(info.st_mode)) {
        fail(why, "not a regular file");
        return std::nullopt;
    }
    // Renaming over a file would replace it even when the user made it
    // read-only; that file is left alone (its owner's write bit counts, so
    // this holds for root too).
    if (::access(target.c_str(), W_OK) != 0 || !(info.st_mode & S_IWUSR)) {
        fail(why, "the file is write-protected");
        return std::nullopt;
    }
    exists = true;
    return target;
}

bool replace(const std::string &path, std::string_view contents, bool follow, std::string *why)
{
    struct stat info {};
    bool exists = false;
    const auto target = target_of(path, follow, info, exists, why);
    if (!target)
        return false;
    std::string temporary;
    const int fd =
        create_temporary(*target, exists ? (info.st_mode & 07777) : 0666, temporary, why);
    if (fd < 0)
        return false;
    // The temporary file is made under the umask; the file it replaces keeps
    // its own permissions.
    if (exists) {
        [[maybe_unused]] const int kept = ::fchmod(fd, info.st_mode & 07777);
    }
    bool ok = write_all(fd, contents, why);
    // Data that only reached the page cache may still fail to land (a full
    // disk, an I/O error); only a synced file may replace the old one.
    if (ok && ::fsync(fd) != 0)
        ok = fail_errno(why, errno);
    if (::close(fd) != 0 && ok)
        ok = fail_errno(why, errno);
    if (ok && ::rename(temporary.c_str(), target->c_str()) != 0)
        ok = fail_errno(why, errno);
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself lasts once the directory is synced; a directory that
    // cannot be synced still holds the new file.
    const int dir = ::open(dir_of(*target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
} // namespace

namespace files {
std::optional<std::string> read_regular(const std::string &path, std::size_t limit,
                                        std::string *why)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fail_errno(why, errno);
        return std::nullopt;
    }
    struct stat info {};
    std::optional<std::string> text;
    if (::fstat(fd, &info) != 0)
        fail_errno(why, errno);
    else if (!S_ISREG(info.st_mode))
        fail(why, "not a regular file");
    else if (std::uintmax_t(info.st_size) > limit)
        fail(why, "larger than " + std::to_string(limit) + " bytes");
    else
        text.emplace();
    char chunk[4096];
    while (text) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0)
            break;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            fail_errno(why, errno);
            text.reset();
            break;
        }
        text->append(chunk, std::size_t(n));
        // A file that grows while it is read is not followed past the limit.
        if (text->size() > limit) {
            fail(why, "larger than " + std::to_string(limit) + " bytes");
            text.reset();
        }
    }
    ::close(fd);
    return text;
}

int remove_stale_temporaries(const std::string &dir)
{
    DIR *listing = ::opendir(dir.c_str());
    if (!listing)
        return 0;
    int removed = 0;
    while (const dirent *entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        const auto tmp = name.rfind(".tmp-");
        if (name.size() < 2 || name[0] != '.' || tmp == std::string_view::npos || tmp < 2)
            continue;
        // ".tmp-PID-N": digits, a dash, digits
        const std::string_view tail = name.substr(tmp + 5);
        const auto dash = tail.find('-');
        const auto digits = [](std::string_view s) {
            return !s.empty() && s.size() < 12 &&
                   s.find_first_not_of("0123456789") == std::string_view::npos;
        };
        if (dash == std::string_view::npos || !digits(tail.substr(0, dash)) ||
            !digits(tail.substr(dash + 1)))
            continue;
        const long pid = std::stol(std::string(tail.substr(0, dash)));
        const bool alive = pid > 0 && pid != ::getpid() &&
                           (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
        if (alive)
            continue;
        const std::string file = dir + "/" + std::string(name);
        struct stat info {};
        if (::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::unlink(file.c_str()) == 0)
            ++removed;
    }
    ::closedir(listing);
    return removed;
}

std::optional<std::string> read_config_file(const std::string &path)
{
    // Far beyond any option or history file the program writes.
    constexpr std::size_t largest = 1 << 20;
    struct stat info {};
    // No such file, also where the folder is no folder: nothing to say.
    if (::lstat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR))
        return std::nullopt;
    std::string why;
    auto text = read_regular(path, largest, &why);
    if (text)
        return text;
    if (why == std::strerror(ENOENT))
        why = "it is a link to no file";
    else if (why.starts_with("larger than"))
        why = "it is over 1 MiB";
    else if (why.starts_with("not a"))
        why = "it is " + why;
    else
        why = "it cannot be read (" + why + ")";
    if (config_warning && config_warned.insert(path).second)
        config_warning("The configuration file " + path + " is ignored: " + why +
                       ".\nThe program goes on without it.");
    return std::nullopt;
}

void set_config_warning(void (*show)(const std::string &text)) { config_warning = show; }

void forget_config_warnings() { config_warned.clear(); }

bool replace_contents(const std::string &path, std::string_view contents, std::string *why)
{
    return replace(path, contents, true, why);
}

bool replace_own_file(const std::string &path, std::string_view contents, std::string *why)
{
    return replace(path, contents, false, why);
}

int open_own_log(const std::string &path, std::string *why)
{
    const int fd =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        fail(why, errno == ELOOP ? "it is a symbolic link" : std::strerror(errno));
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink > 1) {
        // A hard link would let emptying the log empty a file elsewhere.
        fail(why, S_ISREG(info.st_mode) ? "it has other names" : "not a regular file");
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

long lock_for_this_process(int fd)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_SETLK, &lock) == 0)
        return 0;
    if (errno != EACCES && errno != EAGAIN)
        return -1;
    struct flock holder {};
    holder.l_type = F_WRLCK;
    holder.l_whence = SEEK_SET;
    if (::fcntl(fd, F_GETLK, &holder) != 0 || holder.l_type == F_UNLCK)
        return -1;
    return holder.l_pid;
}
} // namespace files
