// Wall time of the full stepper parameter batch against the board simulator
// (COM1, 9600 baud) over the real backend, beside the protocol's floor (its
// pauses plus each line and its ack at the line rate; the pauses alone are a
// floor too, as a line goes out during its own pause), and how often the
// stepper panel painted meanwhile while asked to every 16 ms.
#include "bench/measure.h"
#include "bench/started.h"
#include "link/link.h"
#include "platform/dispatch.h"
#include "platform/qt/qt_app.h"
#include "platform/ui.h"
#include "shell/shell.h"
#include "stepper/stepper.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {
constexpr int rounds = 5;
constexpr double baud = 9600;
constexpr double bits_per_byte = 10;

int paints = 0;

class PaintCount : public QObject {
  protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && watched == qt_app::panel_widget(Panel::stepper))
            ++paints;
        return false;
    }
};

// The batch's lines for the globals it sends.
std::vector<std::string> batch_lines()
{
    std::vector<std::string> lines = {"accel " + std::to_string(accel_rate),
                                      "speed " + std::to_string(speed),
                                      "decel " + std::to_string(decel_rate),
                                      direction == 1 ? "for" : "rev",
                                      mode == 0 ? "vel" : "pos",
                                      "atork " + std::to_string(accel_torque),
                                      "rtork " + std::to_string(running_torque),
                                      "dtork " + std::to_string(decel_torque),
                                      "htork " + std::to_string(holding_torque)};
    if (stepping_mode == 0)
        lines.push_back("full");
    else if (stepping_mode == 2)
        lines.push_back("half");
    return lines;
}

void measure()
{
    dispatch::run([] {
        stepper_2();
        connect2();
    });
    if (ui::get_int(ctl::connected_led) != 1) {
        std::fprintf(stderr, "bench_link: no board on COM1 (set GYROVAN_COM1)\n");
        dispatch::run(exit_Gyrovan);
        return;
    }
    QWidget *panel = qt_app::panel_widget(Panel::stepper);
    qApp->installEventFilter(new PaintCount);
    auto *repaint = new QTimer(qApp);
    QObject::connect(repaint, &QTimer::timeout, panel, [panel] { panel->update(); });
    repaint->start(16);

    const std::vector<std::string> lines = batch_lines();
    double wire = 0;
    for (const std::string &l : lines)
        wire += (static_cast<double>(l.size()) + 1 + 1) * bits_per_byte / baud; // line, CR, ack
    const double pauses = static_cast<double>(lines.size()) * 0.1 + 1.0;
    const double floor = pauses + wire;

    std::vector<double> times;
    std::vector<int> painted;
    for (int r = 0; r < rounds; ++r) {
        paints = 0;
        const double start = seconds();
        dispatch::run(send_all_data);
        times.push_back(seconds() - start);
        painted.push_back(paints);
    }
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    int fewest = *std::min_element(painted.begin(), painted.end());
    std::printf("batch_lines %zu\n", lines.size());
    std::printf("batch_floor_s %.4f\n", floor);
    std::printf("batch_pause_floor_s %.4f\n", pauses);
    std::printf("batch_median_s %.4f\n", median);
    std::printf("batch_worst_s %.4f\n", sorted.back());
    std::printf("batch_ratio %.3f\n", median / floor);
    std::printf("batch_pause_ratio %.3f\n", median / pauses);
    std::printf("batch_paints_min %d\n", fewest);
    std::printf("batch_paints_per_s %.1f\n", fewest / median);
    repaint->stop();
    dispatch::run(exit_Gyrovan);
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qt_app::set_arguments(argc, argv);
    new QApplication(argc, argv);
    once_started(measure);
    return run_program();
}
