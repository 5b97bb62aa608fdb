// The command line kit: simulators, runs of gyrovan-cli, results read back.
#include "tests/command_line/command_line.h"
#include "tests/process/child.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace cl {
// Drives the command-line tests from outside, working through processes, pipes and files. A test
// makes a TempDir, starts a Board whose link, log and image paths lie in it, and calls run_cli,
// which captures both output streams and the exit status. The captured text can go to results, and
// the files a run leaves to read_file or lines_of; srecord_image and settings_text generate input
// files. A Board keeps only a reference to its TempDir, so the directory must be declared first
// and outlive it. A file that cannot be opened reads as empty text.
std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces any earlier content. The stream is a temporary, so the data is flushed and closed
// before the function returns and another process can read it at once.
void write_file(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A final newline adds no empty last element, and a carriage return before the newline stays in
// the line.
std::vector<std::string> lines_of(const std::string &path)
{
    std::vector<std::string> lines;
    std::istringstream in(read_file(path));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TempDir::TempDir()
{
    // mkdtemp overwrites the X's in place, so this must be a writable array.
    char pattern[] = "/tmp/gyrovan-cli-test.XXXXXX";
    dir_ = ::mkdtemp(pattern) ? pattern : "/tmp";
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The fallback is the shared /tmp itself, which must never be deleted.
    if (dir_ != "/tmp")
        std::filesystem::remove_all(dir_, ignored);
}

// pid_ stays -1 until start() sets it, so a Board that was never started has nothing to stop.
Board::~Board()
{
    if (pid_ > 0)
        child::stop(pid_, SIGTERM);
}

bool Board::start(const std::vector<std::string> &options)
{
    std::vector<std::string> args{
        GYROVAN_BIN_DIR "/gyrovan-board", "--link", link(), "--log", log(), "--image-out", image()};
    args.insert(args.end(), options.begin(), options.end());
    std::string first;
    // A pid alone is not success: the link must exist too, since the tests reach the simulator
    // through it.
    pid_ = child::start(args, first);
    return pid_ > 0 && std::filesystem::exists(link());
}

Run run_cli(const std::vector<std::string> &args, double limit, double signal_after, int sig)
{
    Run run;
    std::vector<std::string> argv{GYROVAN_BIN_DIR "/gyrovan-cli"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char *> c_args;
    // These pointers lead into argv's strings, so argv must not change between here and execv.
    for (std::string &a : argv)
        c_args.push_back(a.data());
    c_args.push_back(nullptr);
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0)
        return run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::close(out[0]);
        ::close(err[0]);
        ::execv(c_args[0], c_args.data());
        // _exit skips the exit handlers and stdio buffers inherited from the test process; the
        // caller sees status 127.
        _exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(clock::now() - start).count(); };
    bool signalled = false;
    int open = 2;
    while (open > 0 && elapsed() < limit) {
        // poll wakes at least every 50 ms, so the signal goes out close to its time, and only
        // once.
        if (signal_after > 0 && !signalled && elapsed() >= signal_after) {
            ::kill(pid, sig);
            signalled = true;
        }
        // A finished stream has descriptor -1, which poll ignores, so the other one can still be
        // drained.
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        if (::poll(fds, 2, 50) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            // A hang-up can arrive with data still in the pipe, so it is read until read returns
            // 0.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                ::close(i == 0 ? out[0] : err[0]);
                (i == 0 ? out[0] : err[0]) = -1;
                --open;
                continue;
            }
            (i == 0 ? run.out : run.err).append(buffer, std::size_t(n));
        }
        if (out[0] < 0 && err[0] < 0)
            break;
    }
    int status = 0;
    // Output can end before the process does, so polling without blocking keeps the same limit in
    // force. Death by SIGTERM (15) gives 143; after a kill here the status stays -1, and the
    // blocking wait only reaps the child.
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (elapsed() >= limit) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (out[0] >= 0)
        ::close(out[0]);
    if (err[0] >= 0)
        ::close(err[0]);
    return run;
}

// Expects one compact object per line, without spaces between tokens. In {"port":"A","exit":0} the
// scan starts at 1, finds the name's closing quote at 6 and the value at 8. A later line for the
// same port replaces the earlier one.
std::map<std::string, std::map<std::string, std::string>> results(const std::string &json_lines)
{
    std::map<std::string, std::map<std::string, std::string>> all;
    std::istringstream in(json_lines);
    for (std::string line; std::getline(in, line);) {
        std::map<std::string, std::string> members;
        std::size_t at = 1;
        while (at < line.size() && line[at] == '"') {
            const std::size_t name_end = line.find('"', at + 1);
            const std::string name = line.substr(at + 1, name_end - at - 1);
            at = name_end + 2; // past the colon
            std::string value;
            if (line[at] == '"') {
                ++at;
                while (at < line.size() && line[at] != '"') {
                    // The backslash is kept and the next character copied unseen, so an escaped
                    // quote does not end the string.
                    if (line[at] == '\\')
                        value += line[at++];
                    value += line[at++];
                }
                ++at;
            } else {
                int depth = 0;
                // Commas and braces end a value only at depth 0, so [1,2] stays whole.
                while (at < line.size() && (depth > 0 || (line[at] != ',' && line[at] != '}'))) {
                    if (line[at] == '[' || line[at] == '{')
                        ++depth;
                    if (line[at] == ']' || line[at] == '}')
                        --depth;
                    value += line[at++];
                }
            }
            members[name] = value;
            if (at < line.size() && line[at] == ',')
                ++at;
        }
        // Lines without an "exit" member are not results and are dropped.
        if (members.count("exit"))
            all[members["port"]] = members;
    }
    return all;
}

std::string srecord_image(std::size_t bytes)
{
    auto record = [](char type, const std::vector<unsigned> &body) {
        // The count covers the body plus the checksum byte, and also starts the sum. For type 9
        // with body 0, 0 it is 3, and the inverted low byte is FC: S9030000FC.
        unsigned sum = static_cast<unsigned>(body.size() + 1);
        char hex[8];
        std::string line = {'S', type};
        std::snprintf(hex, sizeof hex, "%02X", sum);
        line += hex;
        for (unsigned b : body) {
            sum += b;
            std::snprintf(hex, sizeof hex, "%02X", b & 0xFFu);
            line += hex;
        }
        std::snprintf(hex, sizeof hex, "%02X", ~sum & 0xFFu);
        return line + hex + "\n";
    };
    std::string image = record('0', {0, 0, 'c', 'l', 'i'});
    // The size is tested before each 75-character record is added, so the image overshoots: 100
    // asked gives 17 + 75 + 75, then 11 for the end record, 178 in all.
    for (unsigned address = 0; image.size() < bytes; address += 32) {
        std::vector<unsigned> body = {(address >> 8) & 0xFFu, address & 0xFFu};
        for (unsigned i = 0; i < 32; ++i)
            body.push_back((address * 7 + i * 13 + 5) & 0xFFu);
        image += record('1', body);
    }
    return image + record('9', {0, 0});
}

std::string settings_text(const std::map<int, double> &values)
{
    std::vector<double> v(100, 0.0);
    v[43] = 73;
    v[38] = 150;
    v[40] = 24;
    // Applied after the defaults so that a caller can override them; indexes must lie in 0 to 99,
    // as nothing checks them.
    for (const auto &[index, value] : values)
        v[std::size_t(index)] = value;
    std::string text;
    for (double x : v) {
        char number[64];
        std::snprintf(number, sizeof number, "%.6f\n", x);
        text += number;
    }
    return text;
}
} // namespace cl
