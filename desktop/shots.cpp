// gyrovan-shots: the real program, driven through each main panel for the
// README's screenshots (tools/screenshots.sh takes them from the X server).
// At each view it prints "shot NAME WINDOW-ID WIDTH HEIGHT FITS" and waits for
// one line on its input, so the picture is taken while the view holds still.
#include "desktop/dark_palette.h"
#include "platform/dispatch.h"
#include "platform/qt/qt_app.h"
#include "sampling/sampling.h"
#include "shell/shell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QSpinBox>
#include <QStyleFactory>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

namespace {
// Lets the toolkit lay out and paint for a moment.
void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

void shot(const char *name, QWidget *window)
{
    if (!window->parentWidget() || window->isWindow())
        window->move(0, 0);
    window->raise();
    settle(400);
    const QRect screen = window->screen()->geometry();
    const double ratio = window->devicePixelRatioF();
    // A window fits when the screen holds it and, at the size it opens at and
    // at the size its contents need, it stays within 1080x560 logical pixels
    // with its menu bar: at scale 1.25 that leaves a 1366x768 screen room for
    // a title bar and a panel.
    const QSize limit(1080, 560);
    const QSize needed = window->minimumSizeHint().expandedTo(window->minimumSize());
    const bool fits = window->frameGeometry().width() <= screen.width() &&
                      window->frameGeometry().height() <= screen.height() &&
                      window->width() <= limit.width() && window->height() <= limit.height() &&
                      needed.width() <= limit.width() && needed.height() <= limit.height();
    if (!window->isVisible())
        std::cerr << name << ": window not shown\n";

    std::cout << "shot " << name << " 0x" << std::hex << window->winId() << std::dec << ' '
              << int(window->width() * ratio) << ' ' << int(window->height() * ratio) << ' '
              << (fits ? "fits" : "too-big") << std::endl;
    std::string answer;
    std::getline(std::cin, answer);
}

void shot(const char *name, Panel p) { shot(name, qt_app::panel_widget(p)); }

void click(const Ctrl &c)
{
    static_cast<QAbstractButton *>(qt_app::widget(c))->click();
    settle(200);
}

void choose(const Item &i)
{
    qt_app::action(i)->trigger();
    settle(200);
}

void type(const Ctrl &c, int value)
{
    auto *box = static_cast<QSpinBox *>(qt_app::widget(c));
    box->setValue(value);
}

// A small valid image, so that the download panel has something to send.
void write_image(const std::string &path)
{
    std::ofstream out(path);
    for (int address = 0; address < 48 * 16; address += 16) {
        int bytes[20] = {0x13, (address >> 8) & 0xFF, address & 0xFF};
        int sum = bytes[0] + bytes[1] + bytes[2];
        for (int k = 0; k < 16; ++k) {
            bytes[3 + k] = (address * 7 + k * 13) & 0xFF;
            sum += bytes[3 + k];
        }
        bytes[19] = ~sum & 0xFF;
        out << "S1";
        for (int b : bytes) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", b);
            out << hex;
        }
        out << "\n";
    }
    out << "S9030000FC\n";
}

// Popups that would stop the tour: a message is acknowledged, a question
// answered Yes. The Ports dialog is shot, then closed.
void answer_popups()
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, poll, [] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal->property("shot_taken").toBool())
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            box->setProperty("shot_taken", true);
            QAbstractButton *yes = box->button(QMessageBox::Yes);
            (yes ? yes : box->button(QMessageBox::Ok))->click();
            return;
        }
        if (modal->objectName() == QLatin1String("ports_dialog")) {
            modal->setProperty("shot_taken", true);
            shot("ports", modal);
            static_cast<QDialog *>(modal)->reject();
        }
    });
    poll->start();
}

// The download panel while the image goes out.
void watch_download()
{
    auto *poll = new QTimer(qApp);
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        auto *bar = static_cast<QProgressBar *>(qt_app::widget(ctl::progress_bar));
        if (!ui::panel_visible(Panel::download) || bar->value() < bar->maximum() / 3)
            return;
        poll->stop();
        shot("download", Panel::download);
    });
    poll->start();
}

void tour()
{
    answer_popups();
    choose(item::com_settings_menu(Bar::main, 1));
    choose(item::stepper_menu);
    shot("main", Panel::main);

    click(ctl::connect);
    // A set-up worth looking at: every change goes to the board at once.
    type(ctl::acceleration_rate, 2500);
    type(ctl::running_speed, 1800);
    type(ctl::deceleration_rate, 4000);
    click(ctl::torque_buttons[0][3]);
    click(ctl::torque_buttons[1][2]);
    click(ctl::torque_buttons[2][3]);
    click(ctl::torque_buttons[3][1]);
    settle(500);
    shot("stepper-speed", Panel::stepper);

    // The board's samples as a trend: the sampling timer's ticks come closer
    // together here than its 5 s, so the simulator's slow wave shows.
    for (int i = 0; i < 40; ++i) {
        timer(Event::timer_tick);
        settle(450);
    }
    choose(item::sample_trend(Bar::stepper));
    settle(1200);
    shot("trend", Panel::trend);
    click(ctl::close_trend);

    click(ctl::speed_side_button);
    const int rows[][2] = {{200, 50}, {0, 0}, {400, 50}, {1200, 80}};
    for (std::size_t r = 0; r < std::size(rows); ++r) {
        type(ctl::step_inputs[r], rows[r][0]);
        type(ctl::wait_inputs[r], rows[r][1]);
    }
    settle(200);
    shot("stepper-indexing", Panel::stepper);

    // the motor type buttons are dimmed once connected; the Motor menu still works
    choose(item::dc_menu);
    type(ctl::voltage1, 60);
    type(ctl::voltage2, 35);
    settle(300);
    shot("dc", Panel::dc);

    // The small panels, for their fit.
    choose(item::direct_command(Bar::main));
    shot("direct-command", Panel::direct_command);
    click(ctl::close_direct_command);
    choose(item::devices_menu(Bar::main));
    shot("documentation", Panel::documentation);
    click(ctl::close_documentation);
    choose(item::about(Bar::main));
    shot("about", Panel::about);
    click(ctl::about_exit);

    choose(item::ports_dialog);

    watch_download();
    choose(item::firmware_up_menu(Bar::main));
    settle(300);

    // A port whose device is missing: the link failure panel says why.
    ::setenv("GYROVAN_COM2", "/dev/ttyUSB7", 1);
    choose(item::com_settings_menu(Bar::main, 2));
    click(ctl::connect);
    settle(300);
    shot("link-failed", Panel::link_failed);

    dispatch::run([] { exit_Gyrovan(); });
}

void use_dark_palette(QApplication &app)
{
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(dark_palette());
}
} // namespace

int main(int argc, char **argv)
{
    bool dark = false;
    for (int i = 1; i < argc; ++i)
        dark = dark || std::strcmp(argv[i], "--dark") == 0;
    int app_argc = 1;
    QApplication app(app_argc, argv);
    if (dark)
        use_dark_palette(app);
    write_image(QCoreApplication::applicationDirPath().toStdString() + "/stepper.s19");
    QTimer::singleShot(500, &app, tour);
    qt_app::set_arguments(app_argc, argv);
    return run_program();
}
