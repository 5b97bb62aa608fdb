// Every port at once: one worker process per port, sharing nothing; their
// progress shown on stderr, their results printed as they end.
#include "cli/cli.h"

#include "platform/version.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
// The first process's view of one worker. pid and out stay -1 when it could not be started, and
// out returns to -1 once its pipe is at its end. status counts as internal until waitpid gives the
// real one.
struct Worker {
    std::string port;
    std::string temp; // its temporary directory, removed once it ended
    pid_t pid = -1;
    int out = -1; // its stdout
    // Bytes read but not yet ended by a newline; the next read is appended to them.
    std::string pending;
    // -1 means nothing shown for this step yet, so that a first report of 0 still counts as a
    // change.
    int percent = -1;
    int step = 0;
    int status = cli::internal;
    bool reported = false;
    std::string json;
    std::string text;
};

// Lets the signal handler reach the workers. run_ports sets it before installing the handler and
// clears it before its vector goes away.
std::vector<Worker> *running = nullptr;
volatile std::sig_atomic_t told = 0;

// Each worker ends its own way (motors off first); it is only told.
void forward(int sig)
{
    told = sig;
    if (!running)
        return;
    // The pid test matters: kill with -1 would signal every process this user may signal. kill
    // itself may be called from a signal handler.
    for (Worker &w : *running)
        if (w.pid > 0)
            ::kill(w.pid, sig);
}

// A temporary directory of the worker's own under TMPDIR; empty when none can be made.
std::string make_temp()
{
    const char *root = std::getenv("TMPDIR");
    std::string pattern = std::string(root && *root ? root : "/tmp") + "/gyrovan-cli.XXXXXX";
    // mkdtemp replaces the X's in place, so `pattern` holds the real name afterwards.
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

// Returns the child's pid, with the read end of its stdout in `out`; on failure returns -1 and
// leaves `out` alone, so the worker's -1 stands.
pid_t start(const std::string &self, const std::vector<std::string> &args, const Worker &w,
            int &out)
{
    int pipe_fds[2];
    // Close-on-exec keeps a worker from holding the pipes of workers started before it. The dup2
    // copy on stdout does not carry the flag, so that one end survives the exec, and the pipe's
    // end is seen once it closes.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0)
        return -1;
    // main recognises a worker by the flag in first place and the directory in second, so this
    // order is fixed. With "--port A --port B --json probe", the worker for B gets "--worker TEMP
    // --port B --json probe".
    std::vector<std::string> argv{self, cli::worker_flag, w.temp, "--port", w.port};
    // every option but the ports, then the command with its arguments
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--port") {
            ++i;
            continue;
        }
        if (args[i].starts_with("--port="))
            continue;
        argv.push_back(args[i]);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Should this program end without a word (SIGKILL), the worker still
        // ends in order, its motor switched off.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::dup2(pipe_fds[1], STDOUT_FILENO);
        // The pointers lead into the strings of `argv`, which must not change until execv; the
        // list has to end in a null pointer.
        std::vector<char *> c_args;
        for (std::string &a : argv)
            c_args.push_back(a.data());
        c_args.push_back(nullptr);
        ::execv(self.c_str(), c_args.data());
        // _exit rather than exit, so that the child does not flush output buffers copied from the
        // first process.
        _exit(cli::internal);
    }
    ::close(pipe_fds[1]);
    if (pid < 0) {
        ::close(pipe_fds[0]);
        return -1;
    }
    out = pipe_fds[0];
    return pid;
}

// Shows progress on stderr in one of three forms: JSON lines, bars redrawn in place on a terminal,
// or plain lines when stderr goes elsewhere. It holds references, so the workers and options must
// outlive it.
class Progress {
  public:
    Progress(std::vector<Worker> &workers, const cli::Options &o)
        : workers_(workers), o_(o),
          terminal_(!o.quiet && !o.progress_json && ::isatty(STDERR_FILENO) == 1)
    {
    }

    void update(Worker &w, int step, int percent)
    {
        if (o_.quiet)
            return;
        // A new step starts from nothing shown; otherwise a step opening at the percentage where
        // the last one stopped would go unreported.
        if (step != w.step) {
            w.step = step;
            w.percent = -1;
        }
        if (percent == w.percent)
            return;
        const int before = w.percent;
        w.percent = percent;
        if (o_.progress_json) {
            const cli::Step *s = step >= 1 && std::size_t(step) <= o_.steps.size()
                                     ? &o_.steps[std::size_t(step) - 1]
                                     : nullptr;
            char fraction[16];
            std::snprintf(fraction, sizeof fraction, "%.2f", std::clamp(percent, 0, 100) / 100.0);
            std::fprintf(stderr,
                         "{\"port\":%s,\"step\":{\"line\":%d,\"command\":%s},\"fraction\":%s}\n",
                         cli::quoted(w.port).c_str(), s ? s->line : 0,
                         cli::quoted(s ? s->command : o_.command).c_str(), fraction);
            std::fflush(stderr);
            return;
        }
        if (!terminal_) {
            // One line per ten percent: 19 to 20 prints "20 %", 20 to 25 prints nothing. The test
            // for a negative `before` is needed because -1 / 10 is 0, which would hide a first
            // report below 10.
            if (percent / 10 != before / 10 || before < 0)
                std::fprintf(stderr, "%s: %d %%\n", w.port.c_str(), percent / 10 * 10);
            return;
        }
        draw();
    }

    // A terminal gets one bar per port, drawn again in place.
    void draw()
    {
        if (!terminal_)
            return;
        // Moves the cursor up by the lines drawn last time, so the new bars overwrite the old;
        // each line is cleared before it is written.
        if (drawn_ > 0)
            std::fprintf(stderr, "\033[%dA", drawn_);
        std::size_t width = 0;
        for (const Worker &w : workers_)
            width = std::max(width, w.port.size());
        drawn_ = 0;
        for (const Worker &w : workers_) {
            const int p = std::max(w.percent, 0);
            // Twenty cells of 5 percent each: 47 gives 9 '#' and 11 '.'. The resize also cuts a
            // bar that would be longer than 20.
            std::string bar(std::size_t(p / 5), '#');
            bar.resize(20, '.');
            std::fprintf(stderr, "\r\033[K%-*s [%s] %3d %%%s\n", int(width), w.port.c_str(),
                         bar.c_str(), p, w.reported ? (w.status == 0 ? " done" : " failed") : "");
            ++drawn_;
        }
        std::fflush(stderr);
    }

    bool terminal() const { return terminal_; }

  private:
    std::vector<Worker> &workers_;
    const cli::Options &o_;
    bool terminal_;
    int drawn_ = 0;
};

// A worker's line is a tag, a space and the rest: "progress STEP PERCENT", "json OBJECT" or "text
// LINE". Other tags are dropped. JSON is printed at once, while the readable line is kept until
// run_ports prints them all.
void take_line(Worker &w, const std::string &line, Progress &progress, bool json)
{
    const auto space = line.find(' ');
    const std::string kind = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    if (kind == "progress") {
        int step = 0, percent = 0;
        if (std::sscanf(rest.c_str(), "%d %d", &step, &percent) == 2)
            progress.update(w, step, percent);
    } else if (kind == "json") {
        w.json = rest;
        if (json) {
            std::printf("%s\n", rest.c_str());
            // Flushed so that a program reading stdout through a pipe gets each result as it
            // comes.
            std::fflush(stdout);
        }
    } else if (kind == "text") {
        w.text = rest;
    }
}
} // namespace

namespace cli {
// Starts the workers, reads their pipes until each is at its end, then collects exit statuses and
// prints what remains. `args` is the unparsed command line, since each worker parses it again for
// itself.
int run_ports(const std::string &self, const Options &o, const std::vector<std::string> &args)
{
    // Sized once and not grown afterwards: the signal handler, the progress display and `owners`
    // all point into it.
    std::vector<Worker> workers(o.ports.size());
    running = &workers;
    // Flags stay zero, without SA_RESTART, so a signal may break a wait with EINTR; poll, read and
    // waitpid below each retry on it.
    struct sigaction action {};
    action.sa_handler = forward;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    // A worker that ends early must not end this program on its closed pipe.
    ::signal(SIGPIPE, SIG_IGN);

    for (std::size_t i = 0; i < workers.size(); ++i) {
        workers[i].port = o.ports[i];
        workers[i].temp = make_temp();
        workers[i].pid = start(self, args, workers[i], workers[i].out);
    }
    Progress progress(workers, o);
    progress.draw();
    for (;;) {
        std::vector<pollfd> fds;
        std::vector<Worker *> owners;
        // The list is rebuilt each round, so closed pipes and workers that never started drop out;
        // an empty list ends the loop.
        for (Worker &w : workers)
            if (w.out >= 0) {
                fds.push_back({w.out, POLLIN, 0});
                owners.push_back(&w);
            }
        if (fds.empty())
            break;
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // A hang-up is read like data: the pipe may still hold the worker's last lines, and
            // only a read of 0 shows that it is drained.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            Worker &w = *owners[i];
            char buffer[4096];
            const ssize_t n = ::read(w.out, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ::close(w.out);
                w.out = -1;
                continue;
            }
            w.pending.append(buffer, std::size_t(n));
            // One read may bring several lines or part of one. "progress 1 4" followed by "0" and
            // a newline is taken as "progress 1 40", not as two reports.
            for (std::size_t end; (end = w.pending.find('\n')) != std::string::npos;) {
                take_line(w, w.pending.substr(0, end), progress, o.json);
                w.pending.erase(0, end + 1);
            }
        }
    }
    int highest = done;
    int failed = 0;
    // Waiting comes only after the pipes are drained, since a worker blocked on a full pipe could
    // not exit. A worker ended by a signal counts as internal.
    for (Worker &w : workers) {
        int status = 0;
        if (w.pid > 0) {
            while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
            }
            w.status = WIFEXITED(status) ? WEXITSTATUS(status) : internal;
        }
        // A worker that was killed could not remove its own.
        if (!w.temp.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(w.temp, ignored);
        }
        if (w.json.empty()) {
            // It ended without saying anything: a crash, or it could not start.
            Result r;
            r.port = w.port;
            r.command = o.command;
            // Exit status 0 without a result is not believed: it becomes internal, while any other
            // status is kept.
            r.exit = w.status == done ? internal : w.status;
            r.reason =
                w.temp.empty() ? "no temporary directory" : "the worker ended without a result";
            w.status = r.exit;
            w.json = json_of(r);
            w.text = text_of(r);
            if (o.json)
                std::printf("%s\n", w.json.c_str());
        }
        w.reported = true;
        // Statuses of 0, 5 and 4 make the run exit with 5.
        highest = std::max(highest, w.status);
        if (w.status != done)
            ++failed;
    }
    // The handler stays installed after the return, so it must find null here rather than a vector
    // that is gone.
    running = nullptr;
    progress.draw();
    if (!o.json) {
        // Readable lines come in the order the ports were given, whichever worker ended first.
        for (const Worker &w : workers)
            std::printf("%s\n", w.text.c_str());
    }
    if (!o.json && !o.quiet) {
        std::printf("%zu port%s: %zu done, %d failed; exit %d\n", workers.size(),
                    workers.size() == 1 ? "" : "s", workers.size() - std::size_t(failed), failed,
                    highest);
    }
    std::fflush(stdout);
    return highest;
}

// Serves both the first process and its workers, which run the same program. Parsing, help,
// version and list are handled ahead of the split; after it a worker runs its one port, and the
// first process prepares directories and starts the workers.
int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool worker = args.size() >= 2 && args[0] == worker_flag;
    std::string temp;
    if (worker) {
        temp = args[1];
        // With the flag and directory removed, parse sees an ordinary command line.
        args.erase(args.begin(), args.begin() + 2);
    }
    Options o;
    std::string why;
    if (!parse(args, o, why)) {
        std::fprintf(stderr, "gyrovan-cli: %s\n(gyrovan-cli --help lists the commands)\n",
                     why.c_str());
        return usage;
    }
    if (o.help) {
        std::fputs(usage_text().c_str(), stdout);
        return done;
    }
    if (o.version) {
        std::printf("gyrovan-cli %s\n", VERSION_TEXT);
        return done;
    }
    if (o.command == "list")
        return list_devices(o.json);
    if (worker)
        return run_worker(o, temp);
    // Made once, before a worker starts, so a bad directory ends the run with no port opened. The
    // check afterwards decides, so one that already exists will do.
    for (const auto &[option, dir] :
         {std::pair<const char *, const std::string &>{"--log-dir", o.log_dir},
          {"--report", o.report_dir}}) {
        if (dir.empty())
            continue;
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        if (!std::filesystem::is_directory(dir)) {
            std::fprintf(stderr, "gyrovan-cli: %s %s is no directory that can be made\n", option,
                         dir.c_str());
            return usage;
        }
    }
    std::error_code error;
    // execv does not search PATH, so a bare argv[0] might not be found; the link in /proc gives
    // this program's full path, and argv[0] serves only when it cannot be read.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return run_ports(error ? std::string(argv[0]) : self.string(), o, args);
}
} // namespace cli
