// Finds the chart module beside the program and loads it the first time a
// chart is made; a module that does not load leaves the charts out, said once.
#include "platform/dispatch.h"
#include "platform/popup.h"
#include "platform/qt/qt_app.h"
#include "platform/qt/qt_internal.h"
#include "platform/qt/views/chart_module.h"

#include <QCoreApplication>
#include <QTimer>

#include <dlfcn.h>
#include <sys/stat.h>

namespace {
std::string module_override;

// Loaded once; nullptr when it failed (and was said).
const qtb::ChartModule *loaded = nullptr;
bool tried = false;

std::string load_error(const std::string &path)
{
    void *handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *why = ::dlerror();
        return why ? why : "it cannot be loaded";
    }
    using Entry = const qtb::ChartModule *(*)();
    auto entry = reinterpret_cast<Entry>(::dlsym(handle, qtb::chart_module_entry));
    const qtb::ChartModule *module = entry ? entry() : nullptr;
    if (!module || module->version != qtb::chart_module_version || !module->make) {
        // A module of another build: never used, so never unloaded under a chart.
        return entry ? "it belongs to another build of the program"
                     : std::string("it has no ") + qtb::chart_module_entry;
    }
    loaded = module;
    return {};
}

// After the panel has shown and the callback that showed it has ended: the
// popup then interrupts no exchange.
void say_once(const std::string &path, const std::string &why)
{
    qtb::complain("cannot load the charts from " + path + ": " + why);
    QTimer::singleShot(0, qApp, [why] {
        dispatch::run_or_hold([why] {
            popup::message("Warning",
                           "The charts cannot be shown. Everything else works "
                           "as before.",
                           why);
        });
    });
}
} // namespace

void qt_app::set_chart_module(const std::string &path)
{
    module_override = path;
    // A module that failed is tried again from the new place; one that
    // loaded stays.
    if (!loaded)
        tried = false;
}

namespace qtb {
std::string chart_module_path()
{
    if (!module_override.empty())
        return module_override;
    return QCoreApplication::applicationDirPath().toStdString() + "/" + chart_module_file;
}

bool chart_module_present()
{
    struct stat info {};
    return ::stat(chart_module_path().c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

ProfileChart *make_profile_chart(QWidget *placeholder)
{
    if (!tried) {
        tried = true;
        const std::string path = chart_module_path();
        const std::string why = load_error(path);
        if (!why.empty())
            say_once(path, why);
    }
    return loaded ? loaded->make(placeholder) : nullptr;
}
} // namespace qtb
