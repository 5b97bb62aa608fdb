// The toolkit's start, the event loop and its end, and the orderly exit on
// SIGINT, SIGTERM and SIGHUP.
#include "platform/dispatch.h"
#include "platform/files.h"
#include "platform/qt/icon_pixels.h"
#include "platform/qt/qt_app.h"
#include "platform/qt/qt_internal.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QResource>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {
int app_argc = 1;
char default_name[] = "gyrovan";
char *default_argv[] = {default_name, nullptr};
char **app_argv = default_argv;

bool resources_registered = false;
// The panel file is some hundred KB; far more is no panel file.
constexpr std::size_t largest_form_file = std::size_t(16) << 20;
bool quit_requested = false;
bool in_main_loop = false;

int signal_pipe[2] = {-1, -1};
// Told to end by a signal: from then on the exit is due, waits are cut short
// and popups only go to stderr.
bool signalled = false;
// A signal that came while no loop ran (start-up) has the next loop make the exit.
bool exit_due_at_loop = false;

void on_signal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] auto written = ::write(signal_pipe[1], &byte, 1);
    errno = saved;
}

void ignore_signal(int) {}

// Runs as a callback of its own once the running one has ended. An exit
// already made (the main window was closed meanwhile) is not made twice.
void run_signalled_exit()
{
    if (quit_requested)
        return;
    qtb::give_exit_its_time();
    qtb::run_exit();
}

void ask_for_exit()
{
    if (!signalled) {
        signalled = true;
        qtb::begin_ending();
    }
    // A popup answered as its Cancel/No/OK would lets the callback that
    // opened it end; after the loop (the exit save) nothing more is due.
    qtb::close_popups();
    // During start-up the event loop makes it as soon as it runs; after the
    // loop only the save is left, and it is not cut short.
    if (in_main_loop && qtb::exit_installed())
        dispatch::request_exit(run_signalled_exit);
    else
        exit_due_at_loop = true;
}

// A signal only writes a byte; the exit itself runs on the UI thread, after
// the callback that may be running, so the settings are still saved. The
// notifier also runs inside pauses, exchanges and popups, so a request is
// seen at once; a second one changes nothing.
void watch_signals()
{
    if (signal_pipe[0] >= 0 || ::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        while (::read(signal_pipe[0], bytes, sizeof bytes) > 0) {
        }
        ask_for_exit();
    });
    struct sigaction action = {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // SIGHUP: the terminal the program was started from went away.
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        sigaction(sig, &action, nullptr);
    // Stderr into a pipe nobody reads any more (a pager the closed terminal
    // took along): the write fails instead of ending the program before its
    // save. A handler, not SIG_IGN, so that launched programs get the default.
    struct sigaction quiet = {};
    quiet.sa_handler = ignore_signal;
    sigemptyset(&quiet.sa_mask);
    quiet.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &quiet, nullptr);
}
} // namespace

void qt_app::set_arguments(int argc, char **argv)
{
    if (argc > 0 && argv) {
        app_argc = argc;
        app_argv = argv;
    }
}

bool ui::init(const Forms &forms)
{
    qtb::set_forms(forms);
    files::set_placement(forms.written_files, forms.user_file);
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
    qtb::install_focus_keeper();
    qtb::install_accessible_interfaces();
    // A cursor asked for before the toolkit started is shown from the first
    // paint on: there is no window to show it over before, and loading the
    // cursor theme now would only delay that paint.
    watch_signals();
    if (resources_registered)
        return true;
    // Beside the program, wherever it is started from.
    const QString uir = QCoreApplication::applicationDirPath() + QStringLiteral("/Gyrovan.uir");
    if (!QFileInfo::exists(uir)) {
        qtb::complain("cannot find " + uir.toStdString());
        return false;
    }
    // Looked at as every other file is first (a regular file, opened without
    // waiting on a FIFO, of bounded size): the toolkit's own open would wait.
    std::string why;
    if (!files::read_regular(uir.toStdString(), largest_form_file, &why)) {
        qtb::complain("cannot read " + uir.toStdString() + ": " + why);
        return false;
    }
    if (!QResource::registerResource(uir)) {
        qtb::complain("cannot read " + uir.toStdString());
        return false;
    }
    resources_registered = true;
    // Every window, dialogs and message boxes included, carries the program's icon.
    QIcon icon;
    for (const qtb::IconPixels &drawn : qtb::program_icon)
        icon.addPixmap(
            QPixmap::fromImage(QImage(reinterpret_cast<const uchar *>(drawn.pixels), drawn.size,
                                      drawn.size, QImage::Format_ARGB32_Premultiplied)));
    QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QStringLiteral("gyrovan"));
    return true;
}

bool ui::exit_requested() { return signalled; }

void ui::run_event_loop()
{
    // A signal that came before the exit could be made (during start-up) has
    // it made now; the loop then ends as soon as it runs.
    if (exit_due_at_loop) {
        exit_due_at_loop = false;
        dispatch::request_exit(run_signalled_exit);
    }
    // An exit asked for before the loop started ends it as soon as it runs.
    if (quit_requested)
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    qtb::apply_cursor();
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
