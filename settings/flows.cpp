// The settings load and save flows, and the forms that pick their file.
#include "settings/settings.h"

#include "connection/connection.h"
#include "dc/dc.h"
#include "link/link.h"
#include "platform/files.h"
#include "platform/popup.h"
#include "platform/ui.h"
#include "settings/layout.h"
#include "settings/record.h"
#include "shared/shared.h"
#include "stepper/stepper.h"

#include <cstring>
#include <optional>
#include <string>

std::int32_t dd;

namespace {
constexpr const char *settings_file = "Gyrovan.ini";
constexpr const char *default_settings_file = "Default_Gyrovan.ini";
// A settings file is about a kilobyte; anything far beyond that is not one,
// and a device picked in the chooser must not be read forever.
constexpr std::size_t largest_file = 1 << 20;

// Every failed save says the same; the reason, when known, comes under it.
void show_read_only(const std::string &reason = {})
{
    popup::message("Error",
                   "This file exists with Read Only attributes\nPlease use a different file name",
                   reason);
}

// `path` names the file of the next load or save. A name it cannot hold
// would be cut short into the name of some other file, so it is refused.
bool set_path(const std::string &full_path)
{
    if (full_path.size() >= sizeof path)
        return false;
    std::memcpy(path, full_path.c_str(), full_path.size() + 1);
    return true;
}

// Setting a control here runs none of its callbacks and sends nothing.
void show_loaded_values()
{
    ui::set_int(ctl::acceleration_rate, accel_rate);
    ui::set_int(ctl::running_speed, speed);
    ui::set_int(ctl::deceleration_rate, decel_rate);
    for (char phase : {'A', 'R', 'D', 'H'})
        setTorq(phase);
    setStepMode();
    ui::set_int(ctl::direction_selection, direction);
    com_settings_2(com_port);
    for (std::size_t row = 1; row <= ctl::step_inputs.size(); ++row)
        ui::set_int(ctl::step_inputs[row - 1], steps[row]);
    for (std::size_t row = 1; row <= ctl::wait_inputs.size(); ++row)
        ui::set_int(ctl::wait_inputs[row - 1], wait[row]);

    ui::set_int(ctl::dir_dc1, dir1);
    ui::set_int(ctl::dir_dc2, dir2);
    setDcm1Cur();
    setDcm2Cur();
    ui::set_int(ctl::voltage1, voltage_dc1);
    ui::set_int(ctl::voltage2, voltage_dc2);
}

popup::FileChoice chooser(const char *title, const char *accept_label, bool saving)
{
    return {title, accept_label, files::program_dir(), "*.ini", "*.ini;*.txt", saving};
}
} // namespace

void load_file()
{
    if (dd == 0 &&
        !popup::confirm("Warning", "Current Settings will be lost\nDo you want to continue?"))
        return;
    dd = 0;

    // A file that cannot be read whole leaves even double_array as it was,
    // so an earlier record's marker is never judged again.
    // Only a regular file is read: a FIFO or device is never waited on.
    const auto text = files::read_regular(path, largest_file);
    if (!text)
        return;
    if (!record::apply(*text, double_array, settings_layout()))
        return;
    show_loaded_values();

    if (ui::get_int(ctl::connected_led) != 1)
        return;
    load_remaining_ini_file();
    if (motor == 0)
        send_all_data();
}

void save_file()
{
    record::pack(double_array, settings_layout());
    // Written to a temporary file renamed over the old one: a save that fails
    // half-way keeps the old settings instead of leaving a cut file.
    std::string why;
    if (!files::replace_contents(path, record::write(double_array), &why))
        show_read_only(why);
}

void load_silent_2()
{
    if (set_path(files::full_path(settings_file)))
        load_file();
}

void save_silent_2()
{
    if (set_path(files::full_path(settings_file)))
        save_file();
    else
        show_read_only();
}

void load_default_2()
{
    if (set_path(files::full_path(default_settings_file)))
        load_file();
}

void load_2()
{
    const auto chosen = popup::choose_file(chooser("Load settings", "Load", false));
    if (!chosen)
        return;
    if (set_path(*chosen))
        load_file();
}

void save_2()
{
    const auto chosen = popup::choose_file(chooser("Save settings", "Save", true));
    if (!chosen)
        return;
    if (set_path(*chosen))
        save_file();
    else
        show_read_only();
}
