// Names of the panels, menu bars, controls and menu items the program addresses,
// and the forms they come from, as start-up hands them to the seam. Every name
// here is a widget's objectName in the ui/ files; a start-up check and a table
// test make sure each one exists with the expected widget class.
#pragma once

#include "platform/controls.h"
#include "platform/ui.h"

#include <array>
#include <cstddef>
#include <string_view>

enum class Panel : int {
    main,
    stepper,
    dc,
    about,
    link_failed,
    direct_command,
    documentation,
    download,
    line_monitor,
    user_guide,
    trend,
    count
};

enum class Bar : int { main, stepper, dc, count };

// The stepper panel's debug reveal key: Ctrl+Shift+D.
inline constexpr int DEBUG_REVEAL_KEY = CTRL_SHIFT_D_KEY;

namespace roles_detail {
// Concatenates fixed lists into one, so the full lists below stay in step
// with the named constants they are made of.
template <typename T, std::size_t... N>
constexpr std::array<T, (N + ...)> join(const std::array<T, N> &...parts)
{
    std::array<T, (N + ...)> all{};
    std::size_t at = 0;
    (
        [&] {
            for (const T &x : parts)
                all[at++] = x;
        }(),
        ...);
    return all;
}
} // namespace roles_detail

namespace ctl {
// main panel
inline constexpr Ctrl connect{Panel::main, "connect", Kind::button};
// the line beside Connect: why it is dimmed, or what connecting did
inline constexpr Ctrl connect_note{Panel::main, "connect_note", Kind::text};
inline constexpr Ctrl stepper_button{Panel::main, "stepper", Kind::toggle};
inline constexpr Ctrl dc_button{Panel::main, "dc", Kind::toggle};
inline constexpr Ctrl com_settings{Panel::main, "com_settings", Kind::choice};
inline constexpr Ctrl connected_led{Panel::main, "connected_led", Kind::led};
inline constexpr Ctrl main_status{Panel::main, "status_text", Kind::text};
inline constexpr Ctrl main_echo{Panel::main, "command_echo", Kind::text};
inline constexpr Ctrl revision_display{Panel::main, "revision_display", Kind::text};
inline constexpr Ctrl main_version{Panel::main, "version_text", Kind::text};
// the underlined link line: a click opens the documentation panel
inline constexpr Ctrl link_hotspot{Panel::main, "link_hotspot", Kind::button};
inline constexpr Ctrl exit_all{Panel::main, "exit_all", Kind::button};
inline constexpr Ctrl fw_upgrade{Panel::main, "fw_upgrade", Kind::button};
inline constexpr Ctrl load_default_settings{Panel::main, "load_default_settings", Kind::button};
inline constexpr Ctrl help_beginning{Panel::main, "help_beginning", Kind::button};

// stepper panel
inline constexpr Ctrl half_step_sel{Panel::stepper, "half_step_sel", Kind::toggle};
inline constexpr Ctrl full_step_sel{Panel::stepper, "full_step_sel", Kind::toggle};
inline constexpr Ctrl direction_selection{Panel::stepper, "direction_selection", Kind::choice};
inline constexpr Ctrl acceleration_rate{Panel::stepper, "acceleration_rate", Kind::spin};
inline constexpr Ctrl running_speed{Panel::stepper, "running_speed", Kind::spin};
inline constexpr Ctrl running_speed_label{Panel::stepper, "running_speed_label", Kind::text};
inline constexpr Ctrl deceleration_rate{Panel::stepper, "deceleration_rate", Kind::spin};
inline constexpr Ctrl index_loop{Panel::stepper, "index_loop", Kind::check};
inline constexpr Ctrl accel_time_display{Panel::stepper, "accel_time_display", Kind::number};
inline constexpr Ctrl accel_steps_display{Panel::stepper, "accel_steps_display", Kind::number};
inline constexpr Ctrl decel_time_display{Panel::stepper, "decel_time_display", Kind::number};
inline constexpr Ctrl decel_steps_display{Panel::stepper, "decel_steps_display", Kind::number};
inline constexpr Ctrl run{Panel::stepper, "run", Kind::button};
inline constexpr Ctrl stop{Panel::stepper, "stop", Kind::button};
inline constexpr Ctrl run_index{Panel::stepper, "run_index", Kind::button};
inline constexpr Ctrl stop_index{Panel::stepper, "stop_index", Kind::button};
// The side button seen in speed control mode switches to indexing mode, and
// the one seen in indexing mode switches back: each is named by its callback.
inline constexpr Ctrl speed_side_button{Panel::stepper, "indexing", Kind::button};
inline constexpr Ctrl indexing_side_button{Panel::stepper, "speed_mode", Kind::button};
inline constexpr Ctrl home{Panel::stepper, "home", Kind::button};
inline constexpr Ctrl disable{Panel::stepper, "disable", Kind::button};
inline constexpr Ctrl exit_running{Panel::stepper, "exit_running", Kind::button};
inline constexpr Ctrl mode_title{Panel::stepper, "mode_title", Kind::text};
inline constexpr Ctrl run_state{Panel::stepper, "run_state", Kind::text};
inline constexpr Ctrl move_done_led{Panel::stepper, "move_done_led", Kind::led};
inline constexpr Ctrl stepper_status{Panel::stepper, "status_text", Kind::text};
inline constexpr Ctrl stepper_echo{Panel::stepper, "command_echo", Kind::text};
inline constexpr Ctrl ignore_KR4{Panel::stepper, "ignore_KR4", Kind::check};
inline constexpr Ctrl accel_graph{Panel::stepper, "accel_graph", Kind::graph};
inline constexpr Ctrl decel_graph{Panel::stepper, "decel_graph", Kind::graph};
inline constexpr Ctrl timer{Panel::stepper, "timer", Kind::timer};
// Why the run controls wait: a move that goes on after a stop in the middle
// of it, or a motor whose state is not known (the adapter was unplugged).
inline constexpr Ctrl stopped_move_note{Panel::stepper, "stopped_move_note", Kind::text};
inline constexpr Ctrl help_speed_and_index{Panel::stepper, "help_speed_and_index", Kind::button};

inline constexpr std::array<Ctrl, 12> step_inputs{{
    {Panel::stepper, "step_1", Kind::spin},
    {Panel::stepper, "step_2", Kind::spin},
    {Panel::stepper, "step_3", Kind::spin},
    {Panel::stepper, "step_4", Kind::spin},
    {Panel::stepper, "step_5", Kind::spin},
    {Panel::stepper, "step_6", Kind::spin},
    {Panel::stepper, "step_7", Kind::spin},
    {Panel::stepper, "step_8", Kind::spin},
    {Panel::stepper, "step_9", Kind::spin},
    {Panel::stepper, "step_10", Kind::spin},
    {Panel::stepper, "step_11", Kind::spin},
    {Panel::stepper, "step_12", Kind::spin},
}};
inline constexpr std::array<Ctrl, 12> row_numbers{{
    {Panel::stepper, "row_1", Kind::text},
    {Panel::stepper, "row_2", Kind::text},
    {Panel::stepper, "row_3", Kind::text},
    {Panel::stepper, "row_4", Kind::text},
    {Panel::stepper, "row_5", Kind::text},
    {Panel::stepper, "row_6", Kind::text},
    {Panel::stepper, "row_7", Kind::text},
    {Panel::stepper, "row_8", Kind::text},
    {Panel::stepper, "row_9", Kind::text},
    {Panel::stepper, "row_10", Kind::text},
    {Panel::stepper, "row_11", Kind::text},
    {Panel::stepper, "row_12", Kind::text},
}};
inline constexpr Ctrl index_timeline{Panel::stepper, "index_timeline", Kind::timeline};
inline constexpr std::array<Ctrl, 12> wait_inputs{{
    {Panel::stepper, "wait_1", Kind::spin},
    {Panel::stepper, "wait_2", Kind::spin},
    {Panel::stepper, "wait_3", Kind::spin},
    {Panel::stepper, "wait_4", Kind::spin},
    {Panel::stepper, "wait_5", Kind::spin},
    {Panel::stepper, "wait_6", Kind::spin},
    {Panel::stepper, "wait_7", Kind::spin},
    {Panel::stepper, "wait_8", Kind::spin},
    {Panel::stepper, "wait_9", Kind::spin},
    {Panel::stepper, "wait_10", Kind::spin},
    {Panel::stepper, "wait_11", Kind::spin},
    {Panel::stepper, "wait_12", Kind::spin},
}};

// Items shown only in one operating mode (titles and captions around the
// graphs and the move table).
inline constexpr std::array<Ctrl, 2> speed_mode_only{{
    {Panel::stepper, "speed_only_title", Kind::text},
    {Panel::stepper, "speed_only_legend", Kind::text},
}};
inline constexpr std::array<Ctrl, 3> indexing_mode_only{{
    {Panel::stepper, "index_only_title", Kind::text},
    {Panel::stepper, "index_only_steps_header", Kind::text},
    {Panel::stepper, "index_only_wait_header", Kind::text},
}};
inline constexpr std::array<Ctrl, 5> debug_displays{{
    {Panel::stepper, "debug_display_1", Kind::number},
    {Panel::stepper, "debug_display_2", Kind::number},
    {Panel::stepper, "debug_display_3", Kind::number},
    {Panel::stepper, "debug_display_4", Kind::number},
    {Panel::stepper, "debug_display_5", Kind::number},
}};

// phase current buttons, [phase][level]: phases acceleration, running,
// deceleration, holding; levels zero, low, medium, high
inline constexpr std::array<std::array<Ctrl, 4>, 4> torque_buttons{{
    {{{Panel::stepper, "acc_cur_zero_sel", Kind::toggle},
      {Panel::stepper, "acc_cur_low_sel", Kind::toggle},
      {Panel::stepper, "acc_cur_med_sel", Kind::toggle},
      {Panel::stepper, "acc_cur_hi_sel", Kind::toggle}}},
    {{{Panel::stepper, "run_cur_zero_sel", Kind::toggle},
      {Panel::stepper, "run_cur_low_sel", Kind::toggle},
      {Panel::stepper, "run_cur_med_sel", Kind::toggle},
      {Panel::stepper, "run_cur_hi_sel", Kind::toggle}}},
    {{{Panel::stepper, "dec_cur_zero_sel", Kind::toggle},
      {Panel::stepper, "dec_cur_low_sel", Kind::toggle},
      {Panel::stepper, "dec_cur_med_sel", Kind::toggle},
      {Panel::stepper, "dec_cur_hi_sel", Kind::toggle}}},
    {{{Panel::stepper, "hol_cur_zero_sel", Kind::toggle},
      {Panel::stepper, "hol_cur_low_sel", Kind::toggle},
      {Panel::stepper, "hol_cur_med_sel", Kind::toggle},
      {Panel::stepper, "hol_cur_hi_sel", Kind::toggle}}},
}};

// DC panel
inline constexpr Ctrl dir_dc1{Panel::dc, "dir_dc1", Kind::choice};
inline constexpr Ctrl dir_dc2{Panel::dc, "dir_dc2", Kind::choice};
inline constexpr Ctrl voltage1{Panel::dc, "voltage1", Kind::spin};
inline constexpr Ctrl voltage2{Panel::dc, "voltage2", Kind::spin};
inline constexpr Ctrl run_dc1{Panel::dc, "run_dc1", Kind::button};
inline constexpr Ctrl stop_dc1{Panel::dc, "stop_dc1", Kind::button};
inline constexpr Ctrl run_dc2{Panel::dc, "run_dc2", Kind::button};
inline constexpr Ctrl stop_dc2{Panel::dc, "stop_dc2", Kind::button};
inline constexpr Ctrl exit_dc_driving{Panel::dc, "exit_dc_driving", Kind::button};
inline constexpr Ctrl dc_status{Panel::dc, "status_text", Kind::text};
inline constexpr Ctrl dc_echo{Panel::dc, "command_echo", Kind::text};
// Says so while the channels' state is not known (the adapter was unplugged).
inline constexpr Ctrl dc_state_note{Panel::dc, "dc_state_note", Kind::text};
inline constexpr Ctrl help_dc_running{Panel::dc, "help_dc_running", Kind::button};
// DC current limit buttons, [channel][level]: levels low, medium, high
inline constexpr std::array<std::array<Ctrl, 3>, 2> dc_current_buttons{{
    {{{Panel::dc, "dcm1_cur_low", Kind::toggle},
      {Panel::dc, "dcm1_cur_med", Kind::toggle},
      {Panel::dc, "dcm1_cur_hi", Kind::toggle}}},
    {{{Panel::dc, "dcm2_cur_low", Kind::toggle},
      {Panel::dc, "dcm2_cur_med", Kind::toggle},
      {Panel::dc, "dcm2_cur_hi", Kind::toggle}}},
}};

// about panel
inline constexpr Ctrl about_version{Panel::about, "version_text", Kind::text};
inline constexpr Ctrl web{Panel::about, "web", Kind::button};
inline constexpr Ctrl about_exit{Panel::about, "about_exit", Kind::button};

// link failure panel
inline constexpr Ctrl close_com_failed{Panel::link_failed, "close_com_failed", Kind::button};
inline constexpr Ctrl failure_text{Panel::link_failed, "failure_text", Kind::text};
inline constexpr Ctrl failure_reason{Panel::link_failed, "failure_reason", Kind::text};

// Reconnect, offered on the link failure panel and beside each status text
// once an unplugged adapter is back
inline constexpr std::array<Ctrl, 4> reconnect_buttons{{
    {Panel::link_failed, "reconnect", Kind::button},
    {Panel::main, "reconnect", Kind::button},
    {Panel::stepper, "reconnect", Kind::button},
    {Panel::dc, "reconnect", Kind::button},
}};

// direct command panel: the text box commits on Return
inline constexpr Ctrl send_direct_command{Panel::direct_command, "send_direct_command", Kind::line};
inline constexpr Ctrl close_direct_command{Panel::direct_command, "close_direct_command",
                                           Kind::button};
// what the board answered to the lines typed, newest last
inline constexpr Ctrl console_answers{Panel::direct_command, "console_answers", Kind::text};

// line monitor panel
inline constexpr Ctrl monitor_rows{Panel::line_monitor, "monitor_rows", Kind::table};
inline constexpr Ctrl monitor_hide_adc{Panel::line_monitor, "hide_adc", Kind::check};
inline constexpr Ctrl monitor_only_failures{Panel::line_monitor, "only_failures", Kind::check};
inline constexpr Ctrl monitor_pause{Panel::line_monitor, "pause_monitor", Kind::toggle};
inline constexpr Ctrl monitor_clear{Panel::line_monitor, "clear_monitor", Kind::button};
inline constexpr Ctrl monitor_copy{Panel::line_monitor, "copy_monitor", Kind::button};
inline constexpr Ctrl monitor_save{Panel::line_monitor, "save_monitor", Kind::button};
inline constexpr Ctrl monitor_close{Panel::line_monitor, "close_monitor", Kind::button};
inline constexpr Ctrl monitor_status{Panel::line_monitor, "monitor_status", Kind::text};
// refreshes the count line while the window is shown
inline constexpr Ctrl monitor_timer{Panel::line_monitor, "monitor_timer", Kind::timer};

// sample trend panel
inline constexpr Ctrl trend_graph{Panel::trend, "trend_graph", Kind::graph};
inline constexpr Ctrl trend_status{Panel::trend, "trend_status", Kind::text};
inline constexpr Ctrl close_trend{Panel::trend, "close_trend", Kind::button};
// follows the newest sample while the window is shown
inline constexpr Ctrl trend_timer{Panel::trend, "trend_timer", Kind::timer};

// documentation panel
inline constexpr Ctrl document_selector{Panel::documentation, "document_selector", Kind::choice};
inline constexpr Ctrl show_document{Panel::documentation, "show_document", Kind::button};
inline constexpr Ctrl close_documentation{Panel::documentation, "close_documentation",
                                          Kind::button};

// user guide panel: the program's own view of its user guide
inline constexpr Ctrl guide_note{Panel::user_guide, "guide_note", Kind::text};
inline constexpr Ctrl guide_page{Panel::user_guide, "guide_page", Kind::page};
inline constexpr Ctrl close_user_guide{Panel::user_guide, "close_user_guide", Kind::button};

// download panel
inline constexpr Ctrl progress_bar{Panel::download, "progress_bar", Kind::progress};
inline constexpr Ctrl firmware_description{Panel::download, "firmware_description", Kind::text};
inline constexpr Ctrl abort_download{Panel::download, "abort", Kind::button};
// The download window's close request (its close button, Esc) is recorded on
// its description, so that the transfer tells it from a press of Abort.
inline constexpr Ctrl download_close_request = firmware_description;

// The three status texts and command echoes, in the order they are updated.
inline constexpr std::array<Ctrl, 3> status_texts{{stepper_status, main_status, dc_status}};
inline constexpr std::array<Ctrl, 3> command_echoes{{main_echo, stepper_echo, dc_echo}};

// Every control named above, once: what the start-up check and the binding
// table test walk.
inline constexpr auto all_controls = roles_detail::join(
    std::array{connect, stepper_button, dc_button, com_settings, connected_led, main_status,
               main_echo, revision_display, main_version, link_hotspot, exit_all, fw_upgrade,
               load_default_settings, help_beginning, connect_note},
    std::array{half_step_sel,
               full_step_sel,
               direction_selection,
               acceleration_rate,
               running_speed,
               running_speed_label,
               deceleration_rate,
               index_loop,
               accel_time_display,
               accel_steps_display,
               decel_time_display,
               decel_steps_display,
               run,
               stop,
               run_index,
               stop_index,
               speed_side_button,
               indexing_side_button,
               home,
               disable,
               exit_running,
               mode_title,
               run_state,
               move_done_led,
               stepper_status,
               stepper_echo,
               ignore_KR4,
               accel_graph,
               decel_graph,
               timer,
               stopped_move_note,
               help_speed_and_index,
               index_timeline},
    step_inputs, row_numbers, wait_inputs, speed_mode_only, indexing_mode_only, debug_displays,
    torque_buttons[0], torque_buttons[1], torque_buttons[2], torque_buttons[3],
    std::array{dir_dc1, dir_dc2, voltage1, voltage2, run_dc1, stop_dc1, run_dc2, stop_dc2,
               exit_dc_driving, dc_status, dc_echo, dc_state_note, help_dc_running},
    dc_current_buttons[0], dc_current_buttons[1], reconnect_buttons,
    std::array{about_version, web, about_exit, close_com_failed, failure_text, failure_reason,
               send_direct_command, close_direct_command, console_answers, document_selector,
               show_document, close_documentation, progress_bar, firmware_description,
               abort_download},
    std::array{monitor_rows, monitor_hide_adc, monitor_only_failures, monitor_pause, monitor_clear,
               monitor_copy, monitor_save, monitor_close, monitor_status, monitor_timer},
    std::array{guide_note, guide_page, close_user_guide},
    std::array{trend_graph, trend_status, close_trend, trend_timer});
} // namespace ctl

namespace item {
// on every bar (index by Bar)
constexpr Item com_settings_menu(Bar bar, int n)
{
    constexpr std::array<std::string_view, 4> names{"com_settings_menu_1", "com_settings_menu_2",
                                                    "com_settings_menu_3", "com_settings_menu_4"};
    return {bar, names[static_cast<std::size_t>(n - 1)]};
}
constexpr Item expert_mode(Bar bar) { return {bar, "expert_mode"}; }
constexpr Item exit_program(Bar bar) { return {bar, "exit_all_2"}; }
constexpr Item about(Bar bar) { return {bar, "about"}; }
constexpr Item direct_command(Bar bar) { return {bar, "direct_command"}; }
constexpr Item line_monitor(Bar bar) { return {bar, "line_monitor"}; }
constexpr Item sample_trend(Bar bar) { return {bar, "sample_trend"}; }
constexpr Item disconnect(Bar bar) { return {bar, "disconnect"}; }
constexpr Item firmware_up_menu(Bar bar) { return {bar, "firmware_up_menu"}; }
constexpr Item load_silent(Bar bar) { return {bar, "load_silent"}; }
constexpr Item save_silent(Bar bar) { return {bar, "save_silent"}; }
constexpr Item load_default(Bar bar) { return {bar, "load_default"}; }
constexpr Item load(Bar bar) { return {bar, "load"}; }
constexpr Item save(Bar bar) { return {bar, "save"}; }
constexpr Item devices_menu(Bar bar) { return {bar, "devices_menu"}; }
// checkable: reconnect by itself when an unplugged adapter is back
constexpr Item reconnect_automatically(Bar bar) { return {bar, "reconnect_automatically"}; }

// main bar only
inline constexpr Item stepper_menu{Bar::main, "stepper_menu"};
inline constexpr Item dc_menu{Bar::main, "dc_menu"};
inline constexpr Item demo{Bar::main, "demo"};
inline constexpr Item speed_mode_menu{Bar::main, "speed_mode_menu"};
inline constexpr Item indexing_mode_menu{Bar::main, "indexing_mode_menu"};
inline constexpr Item ports_dialog{Bar::main, "ports_dialog"};

// stepper and DC bars: close the panel that carries the bar
constexpr Item exit_panel(Bar bar) { return {bar, "exit_2"}; }

// The items every bar carries.
constexpr std::array<Item, 19> common_items(Bar bar)
{
    return {{load_silent(bar), load(bar), load_default(bar), save_silent(bar), save(bar),
             exit_program(bar), com_settings_menu(bar, 1), com_settings_menu(bar, 2),
             com_settings_menu(bar, 3), com_settings_menu(bar, 4), direct_command(bar),
             line_monitor(bar), sample_trend(bar), disconnect(bar), reconnect_automatically(bar),
             expert_mode(bar), firmware_up_menu(bar), devices_menu(bar), about(bar)}};
}

// Every item of every bar, once: what the start-up check and the binding
// table test walk.
inline constexpr auto all_items = roles_detail::join(
    common_items(Bar::main),
    std::array{stepper_menu, dc_menu, demo, speed_mode_menu, indexing_mode_menu, ports_dialog},
    common_items(Bar::stepper), std::array{exit_panel(Bar::stepper)}, common_items(Bar::dc),
    std::array{exit_panel(Bar::dc)});
} // namespace item

// Each panel's form and what it is to the user, in the order of Panel.
inline constexpr std::array<ui::PanelForm, static_cast<std::size_t>(Panel::count)> panel_forms{{
    {"main", ui::PanelKind::main},
    {"stepper", ui::PanelKind::work},
    {"dc", ui::PanelKind::work},
    {"about", ui::PanelKind::dialog},
    {"link_failed", ui::PanelKind::notice},
    {"direct_command", ui::PanelKind::dialog},
    {"documentation", ui::PanelKind::dialog},
    {"download", ui::PanelKind::notice},
    {"line_monitor", ui::PanelKind::dialog},
    {"user_guide", ui::PanelKind::dialog},
    {"trend", ui::PanelKind::dialog},
}};
// Each menu bar's form and the panel that carries it, in the order of Bar.
inline constexpr std::array<ui::BarForm, static_cast<std::size_t>(Bar::count)> bar_forms{{
    {"main_menu", Panel::main},
    {"stepper_menu", Panel::stepper},
    {"dc_menu", Panel::dc},
}};
// The files the program writes under a fixed name; everything else of a
// fixed name it only reads, the firmware image apart, which a user who cannot
// write the program directory brings to the data folder.
inline constexpr std::array<std::string_view, 4> written_files{
    "Gyrovan.ini",
    "commands.log",
    "firmware.log",
    "Gyrovan.lock",
};
// What start-up hands the seam.
inline constexpr ui::Forms program_forms{panel_forms,     bar_forms,     ctl::all_controls,
                                         item::all_items, written_files, "stepper.s19"};
