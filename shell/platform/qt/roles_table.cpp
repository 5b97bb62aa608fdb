// The table of every control and menu item, and lookups by role.
#include "shell/platform/qt/qt_app.h"
#include "shell/platform/qt/qt_internal.h"

#include <cstdio>
#include <map>
#include <utility>

namespace {
// A template because the groups are arrays of different lengths, each a type of its own.
template <typename Array> void add_all(std::vector<Ctrl> &to, const Array &from)
{
    for (const Ctrl &c : from)
        to.push_back(c);
}

// Lists the single controls first, then the grouped ones. The lookup table is built from this list
// alone, so a control left out is unknown to qtb::control(), which complains and returns null for
// it.
std::vector<Ctrl> make_controls()
{
    std::vector<Ctrl> all{
        ctl::connect,
        ctl::stepper_button,
        ctl::dc_button,
        ctl::com_settings,
        ctl::connected_led,
        ctl::main_status,
        ctl::main_echo,
        ctl::revision_display,
        ctl::main_version,
        ctl::link_hotspot,
        ctl::exit_all,
        ctl::fw_upgrade,
        ctl::load_default_settings,
        ctl::help_beginning,

        ctl::half_step_sel,
        ctl::full_step_sel,
        ctl::direction_selection,
        ctl::acceleration_rate,
        ctl::running_speed,
        ctl::running_speed_label,
        ctl::deceleration_rate,
        ctl::index_loop,
        ctl::accel_time_display,
        ctl::accel_steps_display,
        ctl::decel_time_display,
        ctl::decel_steps_display,
        ctl::run,
        ctl::stop,
        ctl::run_index,
        ctl::stop_index,
        ctl::speed_side_button,
        ctl::indexing_side_button,
        ctl::home,
        ctl::disable,
        ctl::exit_running,
        ctl::mode_title,
        ctl::run_state,
        ctl::move_done_led,
        ctl::stepper_status,
        ctl::stepper_echo,
        ctl::ignore_KR4,
        ctl::accel_graph,
        ctl::decel_graph,
        ctl::timer,
        ctl::help_speed_and_index,

        ctl::dir_dc1,
        ctl::dir_dc2,
        ctl::voltage1,
        ctl::voltage2,
        ctl::run_dc1,
        ctl::stop_dc1,
        ctl::run_dc2,
        ctl::stop_dc2,
        ctl::exit_dc_driving,
        ctl::dc_status,
        ctl::dc_echo,
        ctl::help_dc_running,

        ctl::about_version,
        ctl::web,
        ctl::about_exit,
        ctl::close_com_failed,
        ctl::failure_text,
        ctl::failure_reason,
        ctl::send_direct_command,
        ctl::close_direct_command,
        ctl::document_selector,
        ctl::show_document,
        ctl::close_documentation,
        ctl::progress_bar,
        ctl::firmware_description,
        ctl::abort_download,
    };
    add_all(all, ctl::step_inputs);
    add_all(all, ctl::wait_inputs);
    add_all(all, ctl::speed_mode_only);
    add_all(all, ctl::indexing_mode_only);
    add_all(all, ctl::debug_displays);
    // These two groups are nested, one inner array for each phase or channel, so they are added a
    // row at a time.
    for (const auto &phase : ctl::torque_buttons)
        add_all(all, phase);
    for (const auto &channel : ctl::dc_current_buttons)
        add_all(all, channel);
    return all;
}

// Builds 53 items: each of the three bars gets 4 port items and 11 common ones, making 45; the
// stepper and dc bars add one exit_panel each, making 47; six single items complete the list.
std::vector<Item> make_items()
{
    std::vector<Item> all;
    for (Bar b : {Bar::main, Bar::stepper, Bar::dc}) {
        for (int n = 1; n <= 4; ++n)
            all.push_back(item::com_settings_menu(b, n));
        // Each entry is a function that makes the item for a given bar, so one list serves all
        // three bars.
        for (auto make : {item::expert_mode, item::exit_program, item::about, item::direct_command,
                          item::firmware_up_menu, item::load_silent, item::save_silent,
                          item::load_default, item::load, item::save, item::devices_menu})
            all.push_back(make(b));
        // The main bar gets no exit_panel item, so looking one up there fails.
        if (b != Bar::main)
            all.push_back(item::exit_panel(b));
    }
    // These are fixed items rather than functions of a bar, so they are added once, outside the
    // loop.
    for (const Item &i : {item::stepper_menu, item::dc_menu, item::demo, item::speed_mode_menu,
                          item::indexing_mode_menu, item::ports_dialog})
        all.push_back(i);
    return all;
}

using Key = std::pair<int, std::string_view>;

// Built on first use, so it does not depend on the order in which other sources' globals are set
// up. Nothing is added or erased later, so pointers to its entries stay good.
std::map<Key, qtb::Control> &controls()
{
    static std::map<Key, qtb::Control> table = [] {
        std::map<Key, qtb::Control> t;
        // The key only views the name, which works because the list behind it is static too. A
        // control listed twice shares one entry instead of making a second.
        for (const Ctrl &c : qt_app::all_controls())
            t[{static_cast<int>(c.panel), c.name}].ctrl = c;
        return t;
    }();
    return table;
}

// Works as controls() does, but with the bar in the key, so one name can stand on several bars.
std::map<Key, qtb::BoundItem> &items()
{
    static std::map<Key, qtb::BoundItem> table = [] {
        std::map<Key, qtb::BoundItem> t;
        for (const Item &i : qt_app::all_items())
            t[{static_cast<int>(i.bar), i.name}].item = i;
        return t;
    }();
    return table;
}
} // namespace

namespace qt_app {
const std::vector<Ctrl> &all_controls()
{
    static const std::vector<Ctrl> all = make_controls();
    return all;
}

const std::vector<Item> &all_items()
{
    static const std::vector<Item> all = make_items();
    return all;
}

// Null if the control is unknown, and also while its entry holds no widget; only the unknown one
// is complained about.
QWidget *widget(const Ctrl &c)
{
    auto *bound = qtb::control(c);
    return bound ? bound->widget : nullptr;
}

QAction *action(const Item &i)
{
    auto *bound = qtb::bound_item(i);
    return bound ? bound->action : nullptr;
}
} // namespace qt_app

namespace qtb {
void complain(const std::string &line) { std::fprintf(stderr, "gyrovan: %s\n", line.c_str()); }

// Searches with find(), not [], so a wrong name does not quietly add an empty entry. Callers must
// be ready for null.
Control *control(const Ctrl &c)
{
    auto it = controls().find({static_cast<int>(c.panel), c.name});
    if (it != controls().end())
        return &it->second;
    complain("no control named \"" + std::string(c.name) + "\"");
    return nullptr;
}

// A name that exists on another bar only is still not found, and the complaint gives the name
// without the bar.
BoundItem *bound_item(const Item &i)
{
    auto it = items().find({static_cast<int>(i.bar), i.name});
    if (it != items().end())
        return &it->second;
    complain("no menu item named \"" + std::string(i.name) + "\"");
    return nullptr;
}
} // namespace qtb
