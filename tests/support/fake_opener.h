// A stand-in for the desktop's file opener "xdg-open", first on PATH while it
// lives: it writes each argument it was given on a line of its own, and its
// process id, then ends with the status it was made with.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

class FakeOpener {
  public:
    explicit FakeOpener(int status)
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "gyrovan-opener-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        dir_ = pattern;
        const std::string script = dir_ + "/xdg-open";
        std::ofstream(script) << "#!/bin/sh\n"
                              << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << dir_
                              << "/args.part'\n"
                              << "mv '" << dir_ << "/args.part' '" << dir_ << "/args'\n"
                              << "echo $$ > '" << dir_ << "/pid.part'\n"
                              << "mv '" << dir_ << "/pid.part' '" << dir_ << "/pid'\n"
                              << "exit " << status << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        if (const char *old = std::getenv("PATH")) {
            had_path_ = true;
            old_path_ = old;
        }
        setenv("PATH", (dir_ + ":" + old_path_).c_str(), 1);
    }
    ~FakeOpener()
    {
        if (had_path_)
            setenv("PATH", old_path_.c_str(), 1);
        else
            unsetenv("PATH");
        std::error_code ec;
        if (!dir_.empty())
            std::filesystem::remove_all(dir_, ec);
    }
    FakeOpener(const FakeOpener &) = delete;
    FakeOpener &operator=(const FakeOpener &) = delete;

    bool ready() const { return !dir_.empty(); }
    bool ran() const { return std::filesystem::exists(dir_ + "/args"); }
    // The arguments of its run, one element each.
    std::vector<std::string> args() const
    {
        std::vector<std::string> lines;
        std::ifstream in(dir_ + "/args");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // Once it has run, ended and been reaped by whoever started it.
    bool gone() const
    {
        std::ifstream in(dir_ + "/pid");
        pid_t pid = 0;
        if (!(in >> pid) || pid <= 0)
            return false;
        return kill(pid, 0) != 0 && errno == ESRCH;
    }

  private:
    std::string dir_;
    std::string old_path_;
    bool had_path_ = false;
};
