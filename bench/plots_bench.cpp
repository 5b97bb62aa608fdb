// Cost of redrawing the speed and current profiles through the real charts, offscreen.
#include "platform/qt/qt_app.h"
#include "platform/ui.h"
#include "stepper/stepper.h"
#include "ui/roles.h"

#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Panel values of a profile: running speed, acceleration and deceleration rate.
void type(int running_speed, int accel, int decel)
{
    ui::set_int(ctl::running_speed, running_speed);
    ui::set_int(ctl::acceleration_rate, accel);
    ui::set_int(ctl::deceleration_rate, decel);
}

// One redraw: panel read, both arrays, both charts replaced.
void BM_refresh_graph(benchmark::State &state)
{
    type(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
         static_cast<int>(state.range(2)));
    for (auto _ : state)
        refresh_graph();
}
// Short ramps with a flat part (0.5 s and 0.25 s), ramps longer than the
// graph (1.25 s), and the longest ramps the inputs allow (top speed, rate 1).
BENCHMARK(BM_refresh_graph)->Args({300, 600, 1200})->Args({100, 80, 80})->Args({10000, 1, 1});

// A redraw followed by what the event loop does next: the charts repaint.
void BM_refresh_graph_and_repaint(benchmark::State &state)
{
    type(300, 600, 1200);
    for (auto _ : state) {
        refresh_graph();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_refresh_graph_and_repaint);

// The baseline for the one above: the whole panel repainted with the curves
// unchanged.
void BM_panel_repaint(benchmark::State &state)
{
    type(300, 600, 1200);
    refresh_graph();
    QCoreApplication::processEvents();
    QWidget *panel = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("stepper_panel"))
            panel = top;
    if (!panel) {
        state.SkipWithError("no stepper panel");
        return;
    }
    for (auto _ : state) {
        panel->update();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_panel_repaint);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // charts are drawn without a display unless one is asked for
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qt_app::set_arguments(argc, argv);
    if (!ui::init(program_forms) || !ui::load_panel(Panel::stepper)) {
        std::fprintf(stderr, "cannot load the stepper panel from Gyrovan.uir\n");
        return 1;
    }
    ui::display_panel(Panel::stepper);
    // The charts are made as the panel shows; they take their size, as on a
    // user's screen, once the event loop has laid them out.
    QCoreApplication::processEvents();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
