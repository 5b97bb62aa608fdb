// The real backend's unplug watch: how soon a hang-up is reported, and the
// CPU the wait for the adapter's return costs (COM1 on a pseudo-terminal,
// closed from the far end, offscreen). Prints "name value" lines.
#include "bench/measure.h"
#include "platform/qt/qt_app.h"
#include "platform/serial.h"
#include "platform/ui.h"
#include "ui/roles.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <pty.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {
constexpr int port = 1;
constexpr int wait_seconds = 10;

double noticed_at = -1;
void changed()
{
    if (noticed_at < 0)
        noticed_at = seconds();
}
} // namespace

int main(int argc, char **argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qt_app::set_arguments(argc, argv);
    if (!ui::init(program_forms))
        return 1;
    int board = -1, device = -1;
    char name[256] = {};
    if (::openpty(&board, &device, name, nullptr, nullptr) != 0)
        return 1;
    ::close(device);
    // COM1 is a link to the terminal, removed with it: on a busy machine
    // another program may get a new terminal of the same number meanwhile,
    // which would look like the adapter coming back.
    char dir_template[] = "/tmp/bench_unplug.XXXXXX";
    const char *dir = ::mkdtemp(dir_template);
    if (dir == nullptr)
        return 1;
    const std::string link = std::string(dir) + "/port";
    if (::symlink(name, link.c_str()) != 0)
        return 1;
    ::setenv("GYROVAN_COM1", link.c_str(), 1);
    serial::watch_devices(changed);
    serial::open(port);
    if (!serial::is_open(port)) {
        std::fprintf(stderr, "%s\n", serial::open_failure(port).c_str());
        return 1;
    }

    const double pulled = seconds();
    ::unlink(link.c_str());
    ::close(board);
    while (noticed_at < 0 && seconds() - pulled < 5)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (noticed_at < 0)
        return 1;

    // Waiting for the adapter: the event loop as the program runs it.
    const double cpu_before = cpu_seconds();
    QTimer::singleShot(wait_seconds * 1000, [] { QApplication::quit(); });
    QApplication::exec();
    const double cpu_used = cpu_seconds() - cpu_before;

    std::printf("unplug_notice_ms %.1f\n", (noticed_at - pulled) * 1000);
    std::printf("unplug_wait_cpu_ms %.0f\n", cpu_used * 1000);
    std::printf("unplug_wait_cpu_percent %.3f\n", cpu_used * 100 / wait_seconds);
    ::rmdir(dir);
    return serial::device(port) == serial::Device::lost ? 0 : 1;
}
