// Time from SIGTERM to the program's end (its exit, "off" and the settings
// save included) in the state named by the argument: idle, connecting, a
// looped table run on a storm of bells, a firmware download, or an open
// popup. The real backend offscreen, the board simulator on COM1; prints
// "name value".
#include "bench/measure.h"
#include "bench/started.h"
#include "firmware/firmware.h"
#include "link/link.h"
#include "platform/dispatch.h"
#include "platform/files.h"
#include "platform/qt/qt_app.h"
#include "platform/ui.h"
#include "shell/shell.h"
#include "stepper/stepper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace {
double signalled_at = -1;

void terminate()
{
    signalled_at = seconds();
    std::raise(SIGTERM);
}

void click(const Ctrl &c)
{
    if (auto *button = qobject_cast<QAbstractButton *>(qt_app::widget(c)))
        button->click();
}

// The stepper on COM1 in indexing mode with two rows of 200 and 400 steps.
void write_settings()
{
    std::map<int, double> values = {{0, 1500}, {1, 800},  {2, 900},  {3, 1},   {4, 2},   {5, 3},
                                    {12, 1},   {13, 200}, {14, 400}, {25, 50}, {26, 50}, {37, 1},
                                    {38, 150}, {40, 24},  {43, 73},  {53, 1}};
    std::ofstream out(files::full_path("Gyrovan.ini"), std::ios::binary);
    char line[32];
    for (int i = 0; i < 100; ++i) {
        std::snprintf(line, sizeof line, "%10g\n", values.contains(i) ? values[i] : 0.0);
        out << line;
    }
}

// S1 records of 32 data bytes, about `bytes` in all, behind an S0 header.
void write_image(std::size_t bytes)
{
    std::string image = srecord_line('0', std::string("\0\0bench", 7));
    for (unsigned address = 0; image.size() < bytes; address += 32) {
        std::string body = {static_cast<char>(address >> 8), static_cast<char>(address)};
        for (unsigned i = 0; i < 32; ++i)
            body += static_cast<char>(address * 7 + i * 13 + 5);
        image += srecord_line('1', body);
    }
    std::ofstream(files::full_path("stepper.s19"), std::ios::binary)
        << image << srecord_line('9', std::string(2, '\0'));
}

// "OK to Proceed?": Yes and SIGTERM two seconds into the transfer, or, for
// the popup state, SIGTERM while it is open.
void watch_popups(bool answer)
{
    auto *watch = new QTimer(qApp);
    QObject::connect(watch, &QTimer::timeout, watch, [watch, answer] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box->text() != QLatin1String("OK to Proceed?"))
            return;
        watch->stop();
        if (!answer) {
            terminate();
            return;
        }
        box->button(QMessageBox::Yes)->click();
        QTimer::singleShot(2000, qApp, terminate);
    });
    watch->start(5);
}

void start_table()
{
    dispatch::run([] {
        stepper_2();
        connect2();
    });
    click(ctl::index_loop);
    click(ctl::run_index);
    QTimer::singleShot(1500, qApp, terminate);
}
} // namespace

int main(int argc, char **argv)
{
    const std::string state = argc > 1 ? argv[1] : "idle";
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qt_argc = 1;
    qt_app::set_arguments(qt_argc, argv);
    new QApplication(qt_argc, argv);
    write_settings();

    if (state == "table") {
        once_started(start_table);
    } else if (state == "connecting") {
        // 0.3 s into the handshake and parameter batch, which take 2.6 s
        once_started([] {
            QTimer::singleShot(300, qApp, terminate);
            dispatch::run([] {
                stepper_2();
                connect2();
            });
        });
    } else if (state == "download" || state == "popup") {
        write_image(32 * 1024);
        watch_popups(state == "download");
        once_started([] { dispatch::run(fw_upgrade_2); });
    } else {
        QTimer::singleShot(500, qApp, terminate);
    }
    // a state that never comes still ends
    QTimer::singleShot(30000, qApp, terminate);
    const int status = run_program();
    std::printf("signal_exit_%s_ms %.0f\n", state.c_str(), (seconds() - signalled_at) * 1000.0);
    return status;
}
