// The line monitor against the board simulator on COM1, over the real backend,
// offscreen. One mode a run, for the simulator bench/run.sh started:
//   latency    a plain board at 9600 baud: the acknowledge latency the monitor
//              shows beside the line-rate figure, then CPU while connected
//              and idle with the monitor open
//   line-rate  a flood of random bytes at 9600 baud: CPU with the monitor
//              open, then how often the table paints when asked every 16 ms
//   unpaced    a flood without a baud limit: memory once the ring is full
//              and after more flood, paints and the longest event-loop stall
// Prints "name value" lines.
#include "bench/measure.h"
#include "bench/started.h"
#include "connection/connection.h"
#include "link/link.h"
#include "link/monitor.h"
#include "platform/dispatch.h"
#include "platform/qt/qt_app.h"
#include "platform/ui.h"
#include "shell/shell.h"
#include "stepper/stepper.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {
constexpr double byte_time = 10.0 / 9600; // 10 bits a byte
constexpr int frame_ms = 16;
std::string bench_mode;

double rss_mb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb / 1024;
        }
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

// Runs the event loop as the program does for this long.
void run_for(double s)
{
    QEventLoop loop;
    QTimer::singleShot(int(s * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

QWidget *table_viewport()
{
    return static_cast<QAbstractScrollArea *>(qt_app::widget(ctl::monitor_rows))->viewport();
}

int paints = 0;
class PaintCount : public QObject {
  protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && watched == table_viewport())
            ++paints;
        return false;
    }
};

// Asks the table to repaint every frame for `s` seconds: the paints that came
// per second, and the longest gap between two of the frame timer's ticks
// (how long the event loop was held).
void frames(double s, const char *prefix)
{
    QWidget *view = table_viewport();
    double last = seconds();
    double longest = 0;
    QTimer frame;
    QObject::connect(&frame, &QTimer::timeout, view, [&] {
        const double now = seconds();
        longest = std::max(longest, now - last);
        last = now;
        view->update();
    });
    paints = 0;
    frame.start(frame_ms);
    const double start = seconds();
    run_for(s);
    const double took = seconds() - start;
    frame.stop();
    std::printf("%s_paints_per_s %.1f\n", prefix, paints / took);
    std::printf("%s_longest_stall_ms %.1f\n", prefix, longest * 1000);
}

void cpu_over(double s, const char *prefix)
{
    const double before = cpu_seconds();
    const double start = seconds();
    run_for(s);
    const double used = cpu_seconds() - before;
    std::printf("%s_cpu_percent %.2f\n", prefix, used * 100 / (seconds() - start));
}

void connect_and_show_monitor()
{
    dispatch::run([] {
        stepper_2();
        connect2();
    });
    dispatch::run([] { line_monitor(Panel::main); });
}

void latency()
{
    connect_and_show_monitor();
    if (ui::get_int(ctl::connected_led) != 1) {
        std::fprintf(stderr, "bench_monitor: no board on COM1 (set GYROVAN_COM1)\n");
        return;
    }
    for (int r = 0; r < 5; ++r)
        dispatch::run(send_all_data);
    // Each acknowledged line against its line-rate figure: the line and its
    // CR still on their way when the write returns, then the acknowledge.
    std::vector<double> over;
    std::string worst_line;
    double shown_min = 1e9, shown_max = 0;
    for (std::uint64_t s = 1; s <= monitor::last_line(); ++s) {
        const monitor::Row *row = monitor::row_at(s);
        if (!row || row->outcome != monitor::Outcome::acknowledged)
            continue;
        const double floor = (row->length + 2) * byte_time;
        if (over.empty() || row->latency - floor > *std::max_element(over.begin(), over.end()))
            worst_line.assign(row->bytes, row->length);
        over.push_back(row->latency - floor);
        shown_min = std::min(shown_min, row->latency);
        shown_max = std::max(shown_max, row->latency);
    }
    if (over.empty())
        return;
    std::sort(over.begin(), over.end());
    std::printf("ack_lines %zu\n", over.size());
    std::printf("ack_shown_ms %.2f-%.2f\n", shown_min * 1000, shown_max * 1000);
    std::printf("ack_over_line_rate_median_ms %.2f\n", over[over.size() / 2] * 1000);
    std::printf("ack_over_line_rate_p90_ms %.2f\n", over[over.size() * 9 / 10] * 1000);
    std::printf("ack_within_2ms_percent %.0f\n",
                100.0 * double(std::upper_bound(over.begin(), over.end(), 0.002) - over.begin()) /
                    double(over.size()));
    std::printf("ack_over_line_rate_worst_ms %.2f\n", over.back() * 1000);
    std::printf("ack_worst_line %s\n", worst_line.c_str());
    std::printf("ack_over_line_rate_least_ms %.2f\n", over.front() * 1000);
    // Connected, sampling every 5 s, the monitor open and nothing else.
    cpu_over(10, "connected_idle");
}

void line_rate()
{
    connect_and_show_monitor();
    run_for(1);
    cpu_over(10, "line_rate");
    frames(5, "line_rate");
    std::printf("line_rate_rows %zu\n", monitor::row_count());
    // The same flood with the monitor closed: what the window costs.
    dispatch::run([] { monitor_close(Event::commit); });
    cpu_over(10, "line_rate_closed");
}

void unpaced()
{
    run_for(1);
    const double idle = rss_mb();
    std::printf("unpaced_idle_rss_mb %.1f\n", idle);
    const double start = seconds();
    connect_and_show_monitor();
    while (monitor::row_count() < monitor::capacity && seconds() - start < 60)
        run_for(0.1);
    std::printf("unpaced_ring_full_s %.1f\n", seconds() - start);
    const double full = rss_mb();
    std::printf("unpaced_full_rss_mb %.1f\n", full);
    std::printf("unpaced_ring_above_idle_mb %.1f\n", full - idle);
    const double cpu_before = cpu_seconds();
    const double flood_start = seconds();
    frames(10, "unpaced");
    std::printf("unpaced_cpu_percent %.1f\n",
                (cpu_seconds() - cpu_before) * 100 / (seconds() - flood_start));
    // Settled after the first turns of the ring; then it must stay put.
    const double settled = rss_mb();
    run_for(20);
    const double after = rss_mb();
    std::printf("unpaced_settled_rss_mb %.1f\n", settled);
    std::printf("unpaced_after_20s_more_rss_mb %.1f\n", after);
    std::printf("unpaced_growth_in_20s_mb %.1f\n", after - settled);
    std::printf("unpaced_rows %zu\n", monitor::row_count());
    std::printf("unpaced_rows_gone %llu\n", (unsigned long long)monitor::rows_gone());
}

void measure()
{
    qApp->installEventFilter(new PaintCount);
    if (bench_mode == "latency")
        latency();
    else if (bench_mode == "line-rate")
        line_rate();
    else if (bench_mode == "unpaced")
        unpaced();
    else
        std::fprintf(stderr, "bench_monitor: mode latency, line-rate or unpaced\n");
    std::fflush(stdout);
    dispatch::run(exit_Gyrovan);
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1)
        bench_mode = argv[1];
    qt_app::set_arguments(argc, argv);
    new QApplication(argc, argv);
    once_started(measure);
    return run_program();
}
