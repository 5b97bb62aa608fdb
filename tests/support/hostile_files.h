// Files that are not what they seem, and writes that fail without a full
// disk: the kinds of path a test puts where the program expects a file.
#pragma once

#include "tests/support/no_posix_wait.h"

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace hostile {
enum class Kind {
    directory,
    fifo,
    device,
    socket,
    symlink_to_file,
    symlink_to_device,
    dangling_symlink,
    huge_sparse_file,
};

struct Case {
    const char *name;
    Kind kind;
};
inline void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

inline const std::vector<Case> &cases()
{
    static const std::vector<Case> all{
        {"directory", Kind::directory},
        {"fifo", Kind::fifo},
        {"device", Kind::device},
        {"socket", Kind::socket},
        {"symlink_to_file", Kind::symlink_to_file},
        {"symlink_to_device", Kind::symlink_to_device},
        {"dangling_symlink", Kind::dangling_symlink},
        {"huge_sparse_file", Kind::huge_sparse_file},
    };
    return all;
}

// Puts a thing of `kind` at `path`; `contents` is what a symlink to a file
// points at, written in `elsewhere` (a directory outside the program's).
// False when this system does not let the test make it (a device node needs
// root): the case is then skipped.
inline bool make(Kind kind, const std::string &path, const std::string &elsewhere,
                 const std::string &contents)
{
    namespace fs = std::filesystem;
    switch (kind) {
    case Kind::directory:
        return fs::create_directory(path);
    case Kind::fifo:
        return ::mkfifo(path.c_str(), 0644) == 0;
    case Kind::device:
        // the same device as /dev/zero, which never ends
        return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;
    case Kind::socket: {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (fd < 0 || path.size() >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const bool made = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        ::close(fd);
        return made;
    }
    case Kind::symlink_to_file: {
        const std::string target = elsewhere + "/target";
        std::ofstream(target, std::ios::binary) << contents;
        return ::symlink(target.c_str(), path.c_str()) == 0;
    }
    case Kind::symlink_to_device:
        return ::symlink("/dev/zero", path.c_str()) == 0;
    case Kind::dangling_symlink:
        return ::symlink((elsewhere + "/nothing-here").c_str(), path.c_str()) == 0;
    case Kind::huge_sparse_file: {
        std::ofstream(path, std::ios::binary) << contents;
        std::error_code ec;
        fs::resize_file(path, std::uintmax_t(3) << 30, ec);
        return !ec;
    }
    }
    return false;
}

inline std::string contents_of(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Regular files in `dir` whose names start with a dot or hold ".tmp": what a
// failed save might have left behind.
inline std::vector<std::string> leftovers(const std::string &dir)
{
    std::vector<std::string> found;
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.front() == '.' || name.find(".tmp") != std::string::npos)
            found.push_back(name);
    }
    return found;
}

// Runs `fn` in a child process in which no file can grow past `bytes`: a
// write beyond that fails with EFBIG (SIGXFSZ is ignored), as on a full disk,
// while the test process itself stays unlimited. What `fn` returns comes
// back; what it wrote stays on disk. Checks belong in the parent: a failed
// expectation in the child would not count.
inline std::string with_file_size_limit(rlim_t bytes, const std::function<std::string()> &fn)
{
    int out[2];
    if (::pipe(out) != 0)
        return "<no pipe>";
    const pid_t pid = ::fork();
    if (pid < 0)
        return "<no child>";
    if (pid == 0) {
        ::close(out[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(2);
        const std::string report = fn();
        std::size_t done = 0;
        while (done < report.size()) {
            const ssize_t n = ::write(out[1], report.data() + done, report.size() - done);
            if (n <= 0)
                ::_exit(3);
            done += std::size_t(n);
        }
        ::_exit(0);
    }
    ::close(out[1]);
    std::string report;
    char chunk[512];
    for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) > 0;)
        report.append(chunk, std::size_t(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "<the child failed> " + report;
    return report;
}
} // namespace hostile
