// The toolkit's start, the event loop and its end, and the orderly exit on
// SIGINT and SIGTERM.
#include "platform/dispatch.h"
#include "platform/qt/qt_app.h"
#include "platform/qt/qt_internal.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QResource>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int app_argc = 1;
char default_name[] = "gyrovan";
char *default_argv[] = {default_name, nullptr};
char **app_argv = default_argv;

bool resources_registered = false;
bool quit_requested = false;
bool in_main_loop = false;

int signal_pipe[2] = {-1, -1};

void on_signal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] auto written = ::write(signal_pipe[1], &byte, 1);
    errno = saved;
}

// A signal only writes a byte; the exit itself runs on the UI thread, after
// the callback that may be running, so the settings are still saved.
void watch_signals()
{
    if (signal_pipe[0] >= 0 || ::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        while (::read(signal_pipe[0], bytes, sizeof bytes) > 0) {
        }
        static bool exiting = false;
        if (exiting)
            return;
        exiting = true;
        dispatch::notify(qtb::run_exit);
    });
    struct sigaction action = {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}
} // namespace

void qt_app::set_arguments(int argc, char **argv)
{
    if (argc > 0 && argv) {
        app_argc = argc;
        app_argv = argv;
    }
}

bool ui::init()
{
    if (!QCoreApplication::instance())
        qtb::start_application(app_argc, app_argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // Bells kept during an exchange run from the loop, one at a time and each
    // after the input that waited meanwhile, so a click on a stop button is
    // never starved by a stream of them.
    dispatch::set_deferrer([](void (*fn)()) {
        QTimer::singleShot(0, qApp, [fn] {
            QCoreApplication::processEvents();
            fn();
        });
    });
    qtb::install_event_filter();
    qtb::apply_cursor();
    watch_signals();
    if (resources_registered)
        return true;
    // Beside the program, wherever it is started from.
    const QString uir = QCoreApplication::applicationDirPath() + QStringLiteral("/Gyrovan.uir");
    if (!QFileInfo::exists(uir)) {
        qtb::complain("cannot find " + uir.toStdString());
        return false;
    }
    if (!QResource::registerResource(uir)) {
        qtb::complain("cannot read " + uir.toStdString());
        return false;
    }
    resources_registered = true;
    // Every window, dialogs and message boxes included, carries the program's icon.
    QIcon icon;
    for (int size : {32, 64, 128})
        icon.addFile(QStringLiteral(":/gyrovan-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QStringLiteral("gyrovan"));
    return true;
}

void ui::run_event_loop()
{
    // An exit asked for before the loop started ends it as soon as it runs.
    if (quit_requested)
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    in_main_loop = true;
    QApplication::exec();
    in_main_loop = false;
    quit_requested = false;
}

// exit() rather than quit(): quit() would first try to close every window, and
// closing the main panel is itself the exit. Outside the loop it is only noted:
// exit() there would also stop every wait and popup until the loop had run.
void ui::quit_event_loop()
{
    quit_requested = true;
    if (in_main_loop)
        QCoreApplication::exit(0);
}
