// Shared set-up for the real backend's tests: every panel and menu bar loaded
// once from "Gyrovan.uir", and a bounded wait for the toolkit to catch up.
#pragma once

#include "platform/qt/qt_app.h"
#include "platform/ui.h"
#include "shell/shell.h"
#include "ui/roles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <array>
#include <functional>

namespace backend {
inline bool load_all()
{
    static const bool loaded = [] {
        if (!ui::init(program_forms))
            return false;
        ui::install_exit_callback(exit_Gyrovan);
        // The download panel belongs to the main panel, so that one comes first.
        constexpr std::array<Panel, 11> order{
            Panel::stepper,      Panel::about,          Panel::main,     Panel::documentation,
            Panel::link_failed,  Panel::direct_command, Panel::download, Panel::dc,
            Panel::line_monitor, Panel::user_guide,     Panel::trend};
        bool ok = true;
        for (Panel p : order)
            ok = ui::load_panel(p) && ok;
        for (Bar b : {Bar::main, Bar::stepper, Bar::dc})
            ok = ui::load_bar(b) && ok;
        return ok;
    }();
    return loaded;
}

// Delivers events until `done` holds; false if it still does not after five
// seconds (a generous bound, not a timing expectation).
inline bool settle(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return true;
}

inline void hide_all_panels()
{
    for (int p = 0; p < static_cast<int>(Panel::count); ++p)
        ui::hide_panel(static_cast<Panel>(p));
}

// The stepper panel's indexing layout, as the mode switch leaves it.
inline void show_indexing_layout(bool indexing)
{
    for (const Ctrl &c : {ctl::run, ctl::stop, ctl::speed_side_button, ctl::accel_graph,
                          ctl::decel_graph, ctl::direction_selection})
        ui::set_visible(c, !indexing);
    for (const Ctrl &c : ctl::speed_mode_only)
        ui::set_visible(c, !indexing);
    for (const Ctrl &c :
         {ctl::run_index, ctl::stop_index, ctl::indexing_side_button, ctl::index_loop})
        ui::set_visible(c, indexing);
    for (const Ctrl &c : ctl::indexing_mode_only)
        ui::set_visible(c, indexing);
    for (const auto &inputs : {ctl::step_inputs, ctl::wait_inputs})
        for (const Ctrl &c : inputs)
            ui::set_visible(c, indexing);
    ui::set_text(ctl::running_speed_label, indexing ? "MAX\nRUNNING SPEED\n[steps per second] "
                                                    : "RUNNING SPEED\n[steps per second] ");
}
} // namespace backend
