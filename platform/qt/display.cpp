// Starting the toolkit without a usable display: one line saying so and the
// start-up failure status, instead of the toolkit's abort.
#include "platform/qt/qt_internal.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
// What the toolkit said while it started; shown once it is up, dropped when
// it could not start (its own lines would only repeat ours at length).
std::vector<std::string> held;
QtMessageHandler previous = nullptr;

void hold_while_starting(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type != QtFatalMsg) {
        held.push_back(qFormatLogMessage(type, context, text).toStdString());
        return;
    }
    // A fatal message here is the platform plugin failing: nothing to show
    // windows on. The toolkit would abort after this handler returns.
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    const char *display = std::getenv("DISPLAY");
    std::fprintf(stderr,
                 "gyrovan: no usable display (QT_QPA_PLATFORM=%s, DISPLAY=%s): start it in a "
                 "desktop session, or set DISPLAY to a running X server or "
                 "QT_QPA_PLATFORM=offscreen to run without one\n",
                 platform && *platform ? platform : "unset",
                 display && *display ? display : "unset");
    std::fflush(stderr);
    std::_Exit(255);
}
} // namespace

void qtb::start_application(int &argc, char **argv)
{
    previous = qInstallMessageHandler(hold_while_starting);
    new QApplication(argc, argv);
    qInstallMessageHandler(previous);
    for (const std::string &line : held)
        std::fprintf(stderr, "%s\n", line.c_str());
    held.clear();
}
