// The settings load and save flows, and the forms that pick their file.
#include "settings/settings.h"

#include "connection/connection.h"
#include "dc/dc.h"
#include "link/link.h"
#include "platform/files.h"
#include "platform/popup.h"
#include "platform/ui.h"
#include "settings/changes.h"
#include "settings/flows.h"
#include "settings/layout.h"
#include "settings/record.h"
#include "shared/shared.h"
#include "stepper/stepper.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

std::int32_t dd;
std::string settings_folder;

namespace {
constexpr const char *settings_file = "Gyrovan.ini";
constexpr const char *default_settings_file = "Default_Gyrovan.ini";
// A settings file is about a kilobyte; anything far beyond that is not one,
// and a device picked in the chooser must not be read forever.
constexpr std::size_t largest_file = 1 << 20;

// A file that cannot be opened for writing says so in the words users know;
// content that did not land (a full disk, an I/O error) says what happened
// instead. The system's reason, when known, comes under it.
void show_read_only(const std::string &reason = {})
{
    // The file could be opened but its content did not land.
    bool not_stored = false;
    for (int error : {ENOSPC, EDQUOT, EFBIG, EIO})
        not_stored = not_stored || reason == std::strerror(error);
    if (!not_stored) {
        popup::message(
            "Error", "This file exists with Read Only attributes\nPlease use a different file name",
            reason);
        return;
    }
    popup::message("Error",
                   "The settings could not be saved to\n" + std::string(path) +
                       "\nThe file keeps its former content.",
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

// The whole file, or nothing (with the reason) when it is missing, no
// regular file (a FIFO or device is never waited on), too large or unreadable.
std::optional<std::string> read_file(const char *name, bool &missing, record::Refusal &why)
{
    std::string reason;
    auto text = files::read_regular(name, largest_file, &reason);
    if (text)
        return text;
    std::error_code ec;
    missing = !std::filesystem::exists(std::filesystem::symlink_status(name, ec));
    const bool what_it_is = reason.starts_with("larger") || reason.starts_with("not a");
    why = {0, (what_it_is ? "it is " : "it cannot be read: ") + reason};
    return std::nullopt;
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
    // The selector has no place for any other port: it would show blank.
    if (com_port < 1 || com_port > 4)
        com_port = 1;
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

// Under the question: the settings the file would change, then the file.
std::string what_would_change(const record::Values &loaded)
{
    record::Values current;
    std::copy(std::begin(double_array), std::end(double_array), current.begin());
    record::pack(current, settings_layout());
    return changes::listing(changes::rows(current, loaded)) + "\n\n" + path;
}

void remember_folder(const std::string &file)
{
    settings_folder = std::filesystem::path(file).parent_path().string();
}

// The folder of the program's own "Gyrovan.ini" until a file is chosen, and
// again should the chosen folder be gone.
popup::FileChoice chooser(const char *title, const char *accept_label, bool saving)
{
    std::error_code ec;
    const bool usable =
        !settings_folder.empty() && std::filesystem::is_directory(settings_folder, ec);
    return {title,   accept_label,  usable ? settings_folder : files::data_dir(),
            "*.ini", "*.ini;*.txt", saving};
}

// A save says where it went, without a popup: after the title of each panel
// a user works in, and to a screen reader.
void show_saved()
{
    const std::string note = std::string("settings saved to ") + path;
    for (Panel p : {Panel::main, Panel::stepper, Panel::dc})
        ui::set_title_note(p, note);
    ui::announce(ui::active_panel(), "Settings saved to " + std::string(path));
}
} // namespace

settings_flow::Checked settings_flow::check_file(const char *file)
{
    Checked checked{Checked::refused, {}, {}};
    bool missing = false;
    const auto text = read_file(file, missing, checked.why);
    if (!text) {
        if (missing)
            checked.kind = Checked::missing;
        return checked;
    }
    if (const auto values = record::check(*text, &checked.why)) {
        checked.kind = Checked::ok;
        checked.values = *values;
    }
    return checked;
}

settings_flow::Outcome settings_flow::load_path()
{
    // The file is checked before anyone is asked: a file that would be
    // refused is refused without the question, and nothing changes; the
    // question lists what the load would change.
    const Checked checked = check_file(path);
    if (checked.kind != Checked::ok) {
        // the start-up load is over all the same
        dd = 0;
        return {checked.kind == Checked::missing ? Outcome::missing : Outcome::refused, checked.why,
                0};
    }
    // No is the default: Enter alone must not replace what the panels hold.
    if (dd == 0 &&
        !popup::confirm("Warning", "Current Settings will be lost\nDo you want to continue?",
                        popup::Default::no, what_would_change(checked.values)))
        return {Outcome::declined, {}, 0};
    dd = 0;
    // The load may swap the motor panel or the mode and sends the parameters
    // again: what runs is stopped first, once the user has confirmed.
    stop_what_runs();

    // A refused file left even double_array as it was, so an earlier
    // record's marker is never judged again and nothing of a refused file
    // goes out with the next save.
    std::copy(checked.values.begin(), checked.values.end(), std::begin(double_array));
    record::unpack(double_array, settings_layout());

    Outcome outcome{Outcome::applied, {}, com_port};
    show_loaded_values();
    if (outcome.stored_port != com_port)
        popup::message("Warning", "The settings file holds port " +
                                      std::to_string(outcome.stored_port) +
                                      ", which is none of COM1 to COM4: COM1 is selected.\n" +
                                      std::string(path));

    if (ui::get_int(ctl::connected_led) != 1)
        return outcome;
    load_remaining_ini_file();
    if (motor == 0)
        send_all_data();
    return outcome;
}

settings_flow::Outcome settings_flow::load_named(const std::string &file)
{
    if (!set_path(file))
        return {Outcome::refused, {0, "its path is too long"}, 0};
    dd = 1;
    return load_path();
}

void load_file()
{
    const bool asked = dd == 0;
    const auto outcome = settings_flow::load_path();
    // A confirmed load that does nothing must not look like one that worked.
    if (outcome.kind == settings_flow::Outcome::missing && asked) {
        const std::filesystem::path file(path);
        popup::message("Warning", file.filename().string() +
                                      " is missing: there is no such file in\n" +
                                      file.parent_path().string() + "\n\nNothing was changed.");
    }
    if (outcome.kind == settings_flow::Outcome::refused)
        settings_flow::report_refused(outcome.why, false);
}

bool save_file()
{
    record::pack(double_array, settings_layout());
    // Written to a temporary file renamed over the old one: a save that fails
    // half-way keeps the old settings instead of leaving a cut file.
    std::string why;
    if (files::replace_contents(path, record::write(double_array), &why))
        return true;
    show_read_only(why);
    return false;
}

void load_silent_2()
{
    if (set_path(files::full_path(settings_file)))
        load_file();
}

void save_silent_2()
{
    if (!set_path(files::full_path(settings_file)))
        show_read_only();
    else if (save_file())
        show_saved();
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
    remember_folder(*chosen);
    if (set_path(*chosen))
        load_file();
}

void save_2()
{
    const auto chosen = popup::choose_file(chooser("Save settings", "Save", true));
    if (!chosen)
        return;
    remember_folder(*chosen);
    if (!set_path(*chosen))
        show_read_only();
    else if (save_file())
        show_saved();
}
