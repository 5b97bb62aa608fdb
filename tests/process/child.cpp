// Starting, stopping and reaping the tests' child processes.
#include "tests/process/child.h"

#include <csignal>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace child {
// Returns -1 for empty args or a failed pipe or fork; a failed exec still returns a pid, and
// stop() then reports 127.
pid_t start(const std::vector<std::string> &args, std::string &first_line)
{
    std::vector<std::string> copy = args;
    std::vector<char *> argv;
    for (std::string &a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (argv.size() < 2 || pipe(out) != 0)
        return -1;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(out[0]);
        close(out[1]);
        return -1;
    }
    if (pid == 0) {
        // A test that dies must not leave its child holding the runner's
        // output open: the runner would wait for its time-out.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal would come; a changed
        // parent pid reveals that.
        if (getppid() != parent)
            _exit(127);
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // While this write end stays open, read could not see end of file when the child exits.
    close(out[1]);
    std::string line;
    pollfd ready{out[0], POLLIN, 0};
    char c = 0;
    // The 5000 ms limit applies to each byte, not to the whole line.
    while (line.find('\n') == std::string::npos && poll(&ready, 1, 5000) > 0 &&
           read(out[0], &c, 1) == 1)
        line += c;
    close(out[0]);
    first_line = line.substr(0, line.find('\n'));
    return pid;
}

// Polls for about 5 s (500 waits of 10 ms), then gives -1 without reaping. Death by signal gives
// 128 plus its number, so SIGKILL (9) reads as 137.
int stop(pid_t pid, int sig)
{
    if (pid <= 0)
        return -1;
    kill(pid, sig);
    for (int i = 0; i < 500; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        usleep(10000);
    }
    return -1;
}

void kill_now(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    // SIGKILL cannot be caught, so this wait has no time limit.
    waitpid(pid, nullptr, 0);
}
} // namespace child
