// The start-up load and the exit save of "Gyrovan.ini": a first start, or a
// refused file, begins from what the panels show, and a refused file is kept.
#include "settings/settings.h"

#include "connection/connection.h"
#include "dc/dc.h"
#include "link/link.h"
#include "platform/files.h"
#include "platform/popup.h"
#include "platform/ui.h"
#include "settings/flows.h"
#include "shared/shared.h"
#include "stepper/stepper.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {
constexpr const char *settings_file = "Gyrovan.ini";
constexpr const char *refused_suffix = ".refused";
bool refused_file_kept = true;

// The index of the button that is on in a level group, or -1 when none is.
template <typename Buttons> int chosen(const Buttons &buttons)
{
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (ui::get_int(buttons[i]) == 1)
            return static_cast<int>(i);
    return -1;
}

} // namespace

void take_panel_values()
{
    accel_rate = ui::get_int(ctl::acceleration_rate);
    speed = ui::get_int(ctl::running_speed);
    decel_rate = ui::get_int(ctl::deceleration_rate);
    direction = ui::get_int(ctl::direction_selection);
    std::int32_t *levels[] = {&accel_torque, &running_torque, &decel_torque, &holding_torque};
    for (std::size_t phase = 0; phase < ctl::torque_buttons.size(); ++phase)
        if (const int level = chosen(ctl::torque_buttons[phase]); level >= 0)
            *levels[phase] = level;
    if (ui::get_int(ctl::half_step_sel) == 1)
        stepping_mode = 2;
    else if (ui::get_int(ctl::full_step_sel) == 1)
        stepping_mode = 0;
    for (std::size_t row = 1; row <= ctl::step_inputs.size(); ++row)
        steps[row] = ui::get_int(ctl::step_inputs[row - 1]);
    for (std::size_t row = 1; row <= ctl::wait_inputs.size(); ++row)
        wait[row] = ui::get_int(ctl::wait_inputs[row - 1]);
    index_looped = ui::get_int(ctl::index_loop);
    com_port = ui::get_int(ctl::com_settings);
    check_port_menu(com_port);

    get_all_dc_controls();
    std::int32_t *limits[] = {&current_dc1, &current_dc2};
    for (std::size_t channel = 0; channel < ctl::dc_current_buttons.size(); ++channel)
        if (const int level = chosen(ctl::dc_current_buttons[channel]); level >= 0)
            *limits[channel] = level + 1;
}

namespace {
// Moved aside rather than copied: the bytes stay exactly as they were, a file
// of any size or kind costs nothing, and a user's symlink is moved with its
// target untouched. An older file of that name is replaced.
bool keep_aside(const std::string &from, const std::string &to, std::string &error)
{
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    error = ec.message();
    return !ec;
}
} // namespace

void settings_flow::report_refused(const record::Refusal &why, bool at_start)
{
    const std::filesystem::path file(path);
    const std::string name = file.filename().string();
    std::string text = name + " was not loaded: " + why.text() + ".\n\n";
    const std::string own = files::full_path(settings_file);
    if (path != own) {
        popup::message("Warning", text + "Nothing was changed.\n" + std::string(path));
        return;
    }
    const std::string copy = own + refused_suffix;
    std::string error;
    if (keep_aside(own, copy, error)) {
        text += "It is kept unchanged as\n" + copy + "\n\n";
        text += at_start ? "The panels show the start values; " : "Nothing was changed; ";
        text += name + " is written afresh with the settings shown at exit.";
    } else {
        refused_file_kept = false;
        text += "It could not be kept as " + copy + " (" + error + "), so " + name +
                " is left as it is: the settings of this session are not saved in it at exit.";
    }
    ui::set_wait_cursor(false);
    popup::message("Warning", text);
    ui::set_wait_cursor(at_start);
}

bool settings_flow::exit_save_allowed() { return refused_file_kept; }

void load_at_start()
{
    refused_file_kept = true;
    std::snprintf(path, sizeof path, "%s", files::full_path(settings_file).c_str());
    dd = 1;
    const auto outcome = settings_flow::load_path();
    if (outcome.kind == settings_flow::Outcome::applied)
        return;
    take_panel_values();
    if (outcome.kind == settings_flow::Outcome::refused)
        settings_flow::report_refused(outcome.why, true);
}

bool save_at_exit()
{
    if (!settings_flow::exit_save_allowed())
        return true;
    std::snprintf(path, sizeof path, "%s", files::full_path(settings_file).c_str());
    return save_file();
}
