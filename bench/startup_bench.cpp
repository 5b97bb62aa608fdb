// Time from the program's entry to its main panel shown and first painted,
// measured inside the process with the real backend offscreen. With
// --stepper, then also the stepper panel's first show: from asking for it to
// the end of its first paint, its charts included.
#include "platform/dispatch.h"
#include "platform/qt/qt_app.h"
#include "platform/ui.h"
#include "shell/shell.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {
using clock_type = std::chrono::steady_clock;
clock_type::time_point entered;
double shown_ms = -1;
double painted_ms = -1;
long long painted_epoch_ns = -1;
bool time_stepper = false;
clock_type::time_point stepper_asked;
double stepper_painted_ms = -1;

double since(clock_type::time_point t)
{
    return std::chrono::duration<double, std::milli>(clock_type::now() - t).count();
}

// The stepper panel's widgets paint in one pass after it shows; the last of
// them ends it (later paints, a blinking cursor, do not count).
class StepperWatch : public QObject {
  protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        if (static_cast<QWidget *>(watched)->window() != qt_app::panel_widget(Panel::stepper))
            return false;
        // after the paint event itself
        QTimer::singleShot(0, qApp, [] {
            if (stepper_painted_ms < 0)
                stepper_painted_ms = since(stepper_asked);
        });
        return false;
    }
};

void show_stepper_then_exit()
{
    qApp->installEventFilter(new StepperWatch);
    stepper_asked = clock_type::now();
    dispatch::run_or_hold([] { ui::display_panel(Panel::stepper); });
    QTimer::singleShot(500, qApp, [] { dispatch::run_or_hold(exit_Gyrovan); });
}

double since_entry()
{
    return std::chrono::duration<double, std::milli>(clock_type::now() - entered).count();
}

// Sees the main panel's show and first paint; once painted the program is
// asked to end as its exit button would.
class MainPanelWatch : public QObject {
  protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() != QEvent::Show && e->type() != QEvent::Paint)
            return false;
        QWidget *main = qt_app::panel_widget(Panel::main);
        if (!main || watched != main)
            return false;
        if (e->type() == QEvent::Show && shown_ms < 0)
            shown_ms = since_entry();
        if (e->type() == QEvent::Paint && painted_ms < 0) {
            painted_ms = since_entry();
            painted_epoch_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count();
            QTimer::singleShot(0, qApp, [] {
                if (time_stepper)
                    show_stepper_then_exit();
                else
                    dispatch::run_or_hold(exit_Gyrovan);
            });
        }
        return false;
    }
};

// Runs as the toolkit starts inside the program's own start-up.
void watch_main_panel()
{
    qApp->installEventFilter(new MainPanelWatch);
    // a program that never paints still ends
    QTimer::singleShot(10000, qApp, [] { dispatch::run(exit_Gyrovan); });
}
} // namespace

int main(int argc, char **argv)
{
    entered = clock_type::now();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qAddPreRoutine(watch_main_panel);
    if (argc > 1 && std::strcmp(argv[argc - 1], "--stepper") == 0) {
        time_stepper = true;
        argv[--argc] = nullptr;
    }
    qt_app::set_arguments(argc, argv);
    const int status = run_program();
    // The wall clock at the first paint, to compare with the time the script
    // started the program (bench/floor.sh).
    std::printf("startup_shown_ms %.1f\nstartup_painted_ms %.1f\npainted_epoch_ns %lld\n", shown_ms,
                painted_ms, painted_epoch_ns);
    if (time_stepper)
        std::printf("stepper_first_paint_ms %.1f\n", stepper_painted_ms);
    return status;
}
