// Binds the shell's callbacks to their controls, menu items and panels.
#include "shell/shell.h"

namespace {
constexpr Bar bars[] = {Bar::main, Bar::stepper, Bar::dc};
constexpr MenuCallback port_items[] = {com_settings_menu_1, com_settings_menu_2,
                                       com_settings_menu_3, com_settings_menu_4};
} // namespace

void shell_bind()
{
    ui::bind(ctl::exit_all, exit_all);
    for (Bar bar : bars) {
        ui::bind(item::exit_program(bar), exit_all_2);
        for (int n = 1; n <= 4; ++n)
            ui::bind(item::com_settings_menu(bar, n), port_items[n - 1]);
        ui::bind(item::expert_mode(bar), expert_mode);
        ui::bind(item::about(bar), about);
    }
    ui::bind(item::exit_panel(Bar::stepper), exit_2);
    ui::bind(item::exit_panel(Bar::dc), exit_2);
    // Each of these stops a running motor first, so a run does not lock
    // them away with the rest of the menus.
    for (Bar bar : bars)
        ui::keep_usable_in_dimmed_bar(item::exit_program(bar));
    ui::keep_usable_in_dimmed_bar(item::exit_panel(Bar::stepper));
    ui::keep_usable_in_dimmed_bar(item::exit_panel(Bar::dc));

    ui::bind(ctl::com_settings, com_settings);
    ui::bind(item::demo, demo);
    ui::bind(item::speed_mode_menu, speed_mode_menu);
    ui::bind(item::indexing_mode_menu, indexing_mode_menu);
    ui::bind_keys(Panel::main, main_keys);
    ui::bind_keys(Panel::stepper, stepper_keys);
    ui::bind_keys(Panel::dc, dc_keys);
    ui::bind(ctl::about_exit, about_exit);
    ui::bind(ctl::close_com_failed, close_com_failed);

    // Port numbers are COM1..COM4 on every system; the tooltip shows which
    // device each one opens here, so a Linux user can tell which to pick.
    show_port_devices();
    ui::bind(item::ports_dialog, ports_dialog);
    ui::bind_escape(escape_key);

    // A window's close button does what the panel's own close control does:
    // closing a motor panel stops its motor; closing the download asks
    // whether to abort it.
    ui::bind_close(Panel::main, ctl::exit_all);
    ui::bind_close(Panel::stepper, ctl::exit_running);
    ui::bind_close(Panel::dc, ctl::exit_dc_driving);
    ui::bind_close(Panel::about, ctl::about_exit);
    ui::bind_close(Panel::link_failed, ctl::close_com_failed);
    ui::bind_close(Panel::direct_command, ctl::close_direct_command);
    ui::bind_close(Panel::documentation, ctl::close_documentation);
    ui::bind_close(Panel::user_guide, ctl::close_user_guide);
    ui::bind_close(Panel::line_monitor, ctl::monitor_close);
    ui::bind_close(Panel::trend, ctl::close_trend);
    ui::bind_close(Panel::download, ctl::download_close_request);
    // Esc closes every other window, as it closes a dialog; in the motor
    // panels it is only the stop key. It stops a running motor first anywhere.
    for (Panel p : {Panel::about, Panel::link_failed, Panel::direct_command, Panel::documentation,
                    Panel::user_guide, Panel::line_monitor, Panel::trend, Panel::download})
        ui::close_on_escape(p);
}
