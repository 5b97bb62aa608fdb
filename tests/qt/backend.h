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
} // namespace backend
