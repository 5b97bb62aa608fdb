// The command line kit: simulators, runs of gyrovan-cli, results read back.
#include "tests/cli/cli.h"

#include "cli/cli.h"
#include "platform/cli/cli_backend.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace cl {
// Starts the program with both outputs on pipes, drains them together until both close or the
// limit passes, then reaps the process. Reading both at once matters: a program blocked on one
// full pipe would never end.
Run run_cli(const std::vector<std::string> &args, double limit, double signal_after, int sig)
{
    Run run;
    std::vector<std::string> argv{GYROVAN_BIN_DIR "/gyrovan-cli"};
    argv.insert(argv.end(), args.begin(), args.end());
    // These pointers lead into the strings of argv, so argv must not change or go away before the
    // exec.
    std::vector<char *> c_args;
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
        // Reached only when the exec fails. _exit ends the child without running the exit handlers
        // or flushing the stdio buffers it inherited from the test.
        _exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(clock::now() - start).count(); };
    bool signalled = false;
    // Counts the pipes that have not yet reached their end.
    int open = 2;
    while (open > 0 && elapsed() < limit) {
        // Checked once per turn of the loop, and a turn waits at most 50 ms for output, so a quiet
        // program gets its signal about that much late at worst.
        if (signal_after > 0 && !signalled && elapsed() >= signal_after) {
            ::kill(pid, sig);
            signalled = true;
        }
        // A pipe already closed stands here as -1, which poll skips, leaving its revents at 0.
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        if (::poll(fds, 2, 50) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            // When the writer is gone and nothing is left to read, Linux reports POLLHUP without
            // POLLIN. The read then returns 0, which closes this side.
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
    // Closed pipes do not mean the process has ended, so it is polled for under the same limit,
    // still counted from the start.
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            // A death by SIGTERM (15) gives 143, the same number as an exit with status 143.
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            run.seconds = elapsed();
            break;
        }
        // A process killed here leaves status at -1 and seconds at 0, which is how callers tell
        // that it ran out of time.
        if (elapsed() >= limit) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Still open only when the limit ended the reading loop.
    if (out[0] >= 0)
        ::close(out[0]);
    if (err[0] >= 0)
        ::close(err[0]);
    return run;
}

// Forks without an exec, because the rewording is set inside the process and would be lost in a
// new program image. There is no time limit, and err and seconds keep their defaults since stderr
// is not captured.
Run run_worker_reworded(const std::vector<std::string> &args)
{
    Run run;
    char temp[] = "/tmp/gyrovan-cli-test-worker.XXXXXX";
    int out[2];
    if (!::mkdtemp(temp) || ::pipe(out) != 0)
        return run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        // Every text turned around and marked: no word of it is left as written.
        cli_backend::set_rewording([](std::string_view text) {
            std::string turned = "~";
            turned.append(text.rbegin(), text.rend());
            return turned;
        });
        std::vector<std::string> argv{"gyrovan-cli", "--worker", temp};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char *> c_args;
        for (std::string &a : argv)
            c_args.push_back(a.data());
        c_args.push_back(nullptr);
        // Pushes out any stdio text copied by the fork before the worker writes its own. It goes
        // down the pipe too, where the "json " filter below drops it.
        std::fflush(stdout);
        _exit(cli::main(int(argv.size()), c_args.data()));
    }
    ::close(out[1]);
    std::string raw;
    char buffer[4096];
    // The pipe is read to its end before the wait. The other way round, a worker with more output
    // than the pipe holds would block and never exit.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        raw.append(buffer, std::size_t(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // the worker's tagged lines: its result objects alone
    std::istringstream in(raw);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("json "))
            run.out += line.substr(5) + "\n";
    return run;
}

// Reads one flat object per line and relies on compact output, with no blanks between members.
// From {"port":"/x","exit":7} it makes "/x" -> {port: /x, exit: 7}.
std::map<std::string, std::map<std::string, std::string>> results(const std::string &json_lines)
{
    std::map<std::string, std::map<std::string, std::string>> all;
    std::istringstream in(json_lines);
    for (std::string line; std::getline(in, line);) {
        std::map<std::string, std::string> members;
        // Starts past the opening brace. The loop ends at the first character that does not open a
        // member name.
        std::size_t at = 1;
        while (at < line.size() && line[at] == '"') {
            const std::size_t name_end = line.find('"', at + 1);
            const std::string name = line.substr(at + 1, name_end - at - 1);
            at = name_end + 2; // past the colon
            std::string value;
            if (line[at] == '"') {
                ++at;
                while (at < line.size() && line[at] != '"') {
                    // An escape is copied with its backslash, and the character after it is never
                    // taken for the end of the string. A value written as a\"b is thus held as
                    // those four characters.
                    if (line[at] == '\\')
                        value += line[at++];
                    value += line[at++];
                }
                ++at;
            } else {
                // Nested arrays and objects are kept as raw text: inside brackets the depth is
                // above 0, so the commas in ["a","b"] do not end the value.
                int depth = 0;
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
        // Lines without an "exit" member are skipped. If a port has several results, the last one
        // stays.
        if (members.count("exit"))
            all[members["port"]] = members;
    }
    return all;
}

std::vector<std::string> logged_lines(const std::string &path)
{
    std::vector<std::string> lines;
    for (const std::string &line : lines_of(path))
        if (!line.starts_with("== "))
            lines.push_back(line);
    return lines;
}

std::string logged_text(const std::string &path)
{
    std::string text;
    for (const std::string &line : logged_lines(path))
        text += line + "\n";
    return text;
}

std::vector<std::string> log_headers(const std::string &path)
{
    std::vector<std::string> headers;
    for (const std::string &line : lines_of(path))
        if (line.starts_with("== "))
            headers.push_back(line);
    return headers;
}

// The caller's values are applied after the three fixed ones and can replace them. Indexes must
// lie in 0 to 99, as the vector access is unchecked.
std::string settings_text(const std::map<int, double> &values)
{
    std::vector<double> v(100, 0.0);
    v[43] = 73;
    v[38] = 150;
    v[40] = 24;
    for (const auto &[index, value] : values)
        v[std::size_t(index)] = value;
    std::string text;
    // One value per line with six decimals: 250 becomes "250.000000".
    for (double x : v) {
        char number[64];
        std::snprintf(number, sizeof number, "%.6f\n", x);
        text += number;
    }
    return text;
}
} // namespace cl
