// gyrovan-board: acts as the motor-control board on a pseudo-terminal.
#include "interpreter.h"
#include "link.h"
#include "options.h"
#include "pacing.h"
#include "plug.h"
#include "state.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Signals are turned into bytes on a pipe so the loop sees them in poll().
int signal_pipe[2] = {-1, -1};

void on_signal(int sig)
{
    int saved = errno;
    char c = static_cast<char>(sig);
    [[maybe_unused]] ssize_t n = write(signal_pipe[1], &c, 1);
    errno = saved;
}

bool install_signals()
{
    if (pipe(signal_pipe) != 0)
        return false;
    for (int fd : signal_pipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGUSR1, &sa, nullptr);
    sigaction(SIGUSR2, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

// Handles pending signals; false once the board should shut down.
bool take_signals(const Sim &sim, Plug &plug)
{
    char sigs[16];
    bool keep_going = true;
    ssize_t n = 0;
    while ((n = read(signal_pipe[0], sigs, sizeof sigs)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            if (sigs[i] == SIGUSR1) {
                std::string text = format_state(sim.board);
                std::fputs(text.c_str(), stderr);
                std::fflush(stderr);
            } else if (sigs[i] == SIGUSR2) {
                plug_toggle(plug);
            } else {
                keep_going = false;
            }
        }
    }
    return keep_going;
}

// Takes in received bytes and runs events whose time has come, in time order.
void run_due(Sim &sim, double now)
{
    for (;;) {
        double rx = pacer_next_rx(sim.pacer);
        double ev = schedule_next(sim.schedule);
        double next = std::min(rx, ev);
        if (next > now)
            return;
        if (rx <= ev) {
            char c = sim.pacer.rx.front().byte;
            sim.pacer.rx.pop_front();
            sim_byte(sim, c, rx);
        } else {
            schedule_run_next(sim.schedule);
        }
    }
}

// Keeps a few random bytes queued behind whatever the board sends, so the line
// never rests; few enough that an answer waits only a few byte times. Unpaced,
// a larger batch keeps the terminal full.
void flood(Sim &sim, double now)
{
    static std::uint32_t seed = 0x9e3779b9u;
    const std::size_t keep = sim.pacer.byte_time > 0 ? 4 : 4096;
    if (sim.pacer.tx.size() >= keep)
        return;
    std::string bytes(keep - sim.pacer.tx.size(), '\0');
    for (char &c : bytes) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        c = static_cast<char>(seed & 0xff);
    }
    pacer_send(sim.pacer, bytes, now);
}

// Writes the bytes whose time has come; false on a link error.
bool flush_due(Sim &sim, Link &link, double now, bool &blocked)
{
    std::string out;
    for (const TimedByte &b : sim.pacer.tx) {
        if (b.due > now)
            break;
        out += b.byte;
    }
    blocked = false;
    if (out.empty())
        return true;
    long n = link_write(link, out.data(), out.size());
    if (n < 0)
        return false;
    sim.pacer.tx.erase(sim.pacer.tx.begin(), sim.pacer.tx.begin() + n);
    blocked = static_cast<size_t>(n) < out.size();
    return true;
}

// Milliseconds until the next thing to do. While the terminal is full the
// bytes to send wait for POLLOUT instead. Capped so the loop checks in now
// and then.
int poll_timeout(const Sim &sim, const Plug &plug, double now, bool tx_blocked)
{
    double next = std::min(pacer_next_rx(sim.pacer), schedule_next(sim.schedule));
    if (!tx_blocked)
        next = std::min(next, pacer_next_tx(sim.pacer));
    double ms = std::clamp(std::ceil((next - now) * 1000.0), 0.0, 1000.0);
    const int plug_ms = plug_timeout_ms(plug, now);
    if (plug_ms >= 0)
        ms = std::min(ms, static_cast<double>(plug_ms));
    return static_cast<int>(ms);
}

int run(Sim &sim, Link &link)
{
    Plug plug;
    for (;;) {
        double now = clock_now();
        run_due(sim, now);
        plug_count_lines(plug, sim, now);
        std::string error;
        if (!plug_step(plug, sim, link, now, error)) {
            std::fprintf(stderr, "gyrovan-board: %s\n", error.c_str());
            return 1;
        }
        if (plug.plugged && sim.opt.flood)
            flood(sim, now);
        bool blocked = false;
        if (plug.plugged && !flush_due(sim, link, now, blocked)) {
            std::perror("gyrovan-board: write");
            return 1;
        }
        // Refilled before the wait, so the wait ends when the next byte is due.
        if (plug.plugged && sim.opt.flood)
            flood(sim, clock_now());
        // A jammed board leaves what the program writes in the terminal.
        bool rx_room = !sim.jammed && sim.pacer.rx.size() < rx_window;
        // Unplugged, there is no terminal to watch: poll() skips a negative fd.
        pollfd fds[2] = {{signal_pipe[0], POLLIN, 0}, {plug.plugged ? link.master : -1, 0, 0}};
        if (rx_room)
            fds[1].events |= POLLIN;
        if (blocked)
            fds[1].events |= POLLOUT;
        int timeout = poll_timeout(sim, plug, now, blocked);
        if (poll(fds, 2, timeout) < 0 && errno != EINTR) {
            std::perror("gyrovan-board: poll");
            return 1;
        }
        if (fds[0].revents & POLLIN && !take_signals(sim, plug))
            return 0;
        if (!(fds[1].revents & POLLIN))
            continue;
        char buf[rx_window];
        long n = link_read(link, buf, rx_window - sim.pacer.rx.size());
        if (n < 0) {
            std::perror("gyrovan-board: read");
            return 1;
        }
        pacer_received(sim.pacer, buf, static_cast<unsigned long>(n), clock_now());
    }
}

} // namespace

int main(int argc, char **argv)
{
    Options opt;
    std::string error;
    switch (parse_options(argc, argv, opt, error)) {
    case ParseResult::help:
        std::fputs(usage_text(argv[0]).c_str(), stdout);
        return 0;
    case ParseResult::error:
        std::fprintf(stderr, "gyrovan-board: %s (see --help)\n", error.c_str());
        return 2;
    case ParseResult::run:
        break;
    }

    Sim sim(opt);
    if (!opt.log_path.empty()) {
        sim.log = std::fopen(opt.log_path.c_str(), "wb");
        if (!sim.log) {
            std::perror(("gyrovan-board: " + opt.log_path).c_str());
            return 1;
        }
    }
    if (!install_signals()) {
        std::perror("gyrovan-board: pipe");
        return 1;
    }
    Link link;
    if (!open_link(link, opt.link_path, error)) {
        std::fprintf(stderr, "gyrovan-board: %s\n", error.c_str());
        return 1;
    }
    pacer_init(sim.pacer, opt.baud);
    sim.start = clock_now();
    write_state(sim.board, opt.state_path);

    std::printf("%s\n", link.slave_path.c_str());
    std::fflush(stdout);

    int rc = run(sim, link);
    close_link(link);
    if (sim.log)
        std::fclose(sim.log);
    return rc;
}
