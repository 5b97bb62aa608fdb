// DC channels A and B: run, stop, duty (direction and voltage) and leaving the DC panel.
#include "dc/dc.h"

#include "link/link.h"
#include "platform/serial.h"
#include "platform/ui.h"
#include "shared/shared.h"

#include <string>

std::int32_t dir1, dir2;
std::int32_t voltage_dc1, voltage_dc2;
std::int32_t dc_running1, dc_running2;
std::int32_t brake1, brake2;
std::int32_t parallel;

namespace {
// A channel's run and stop buttons show its state: only one of them is
// usable, and Run only while the board is linked.
void show_running(const Ctrl &run_button, const Ctrl &stop_button, bool running)
{
    ui::set_dimmed(run_button, running || !board_linked());
    ui::set_dimmed(stop_button, !running);
}

// A listener hears what the dimmed and usable buttons show a sighted user.
void say_running(char channel, bool running)
{
    ui::announce(Panel::dc,
                 std::string("Channel ") + channel + (running ? " running" : " stopped"));
}

// Run dims every menu bar and the motor type buttons, so nothing else can
// take the board while a channel turns.
void begin_run(const Ctrl &run_button, const Ctrl &stop_button)
{
    dim_menu_bars(true);
    dim_motor_type_buttons(true);
    show_running(run_button, stop_button, true);
}

// The menu bars come back only when the other channel is stopped too, unless
// the two channels are driven as one. Its running flag tells: its Run button
// is dimmed also while the board is not linked.
void end_run(bool other_running, const Ctrl &run_button, const Ctrl &stop_button)
{
    if (!other_running || parallel == 1)
        dim_menu_bars(false);
    show_running(run_button, stop_button, false);
}
} // namespace

void set_duty1()
{
    dir1 = ui::get_int(ctl::dir_dc1);
    voltage_dc1 = ui::get_int(ctl::voltage1);
    tx_cmd_arg("dira ", dir1);
    tx_cmd_arg("dca ", voltage_dc1);
}

void set_duty2()
{
    dir2 = ui::get_int(ctl::dir_dc2);
    voltage_dc2 = ui::get_int(ctl::voltage2);
    tx_cmd_arg("dirb ", dir2);
    tx_cmd_arg("dcb ", voltage_dc2);
}

void get_all_dc_controls()
{
    dir1 = ui::get_int(ctl::dir_dc1);
    dir2 = ui::get_int(ctl::dir_dc2);
    voltage_dc1 = ui::get_int(ctl::voltage1);
    voltage_dc2 = ui::get_int(ctl::voltage2);
}

int run_dc1(Event event)
{
    if (event != Event::commit)
        return 0;
    begin_run(ctl::run_dc1, ctl::stop_dc1);
    set_duty1();
    send_ilim();
    dc_running1 = 1;
    say_running('A', true);
    tx_cmd("ona");
    ui::set_focus(ctl::stop_dc1);
    return 0;
}

// Channel B sends its current limits before its duty, unlike channel A.
int run_dc2(Event event)
{
    if (event != Event::commit)
        return 0;
    begin_run(ctl::run_dc2, ctl::stop_dc2);
    send_ilim();
    set_duty2();
    dc_running2 = 1;
    say_running('B', true);
    tx_cmd("onb");
    ui::set_focus(ctl::stop_dc2);
    return 0;
}

int stop_dc1(Event event)
{
    if (event != Event::commit)
        return 0;
    end_run(dc_running2 != 0, ctl::run_dc1, ctl::stop_dc1);
    dc_running1 = 0;
    brake1 = 0;
    say_running('A', false);
    tx_cmd("offa");
    ui::set_focus(ctl::run_dc1);
    return 0;
}

int stop_dc2(Event event)
{
    if (event != Event::commit)
        return 0;
    end_run(dc_running1 != 0, ctl::run_dc2, ctl::stop_dc2);
    dc_running2 = 0;
    brake2 = 0;
    say_running('B', false);
    tx_cmd("offb");
    ui::set_focus(ctl::run_dc2);
    return 0;
}

// A new voltage reaches the board at once, running or not.
int voltage1(Event event)
{
    if (event == Event::commit)
        set_duty1();
    return 0;
}

int voltage2(Event event)
{
    if (event == Event::commit)
        set_duty2();
    return 0;
}

// A direction change of a stopped channel waits for the next run.
int dir_dc1(Event event)
{
    if (event == Event::commit && dc_running1 != 0)
        set_duty1();
    return 0;
}

int dir_dc2(Event event)
{
    if (event == Event::commit && dc_running2 != 0)
        set_duty2();
    return 0;
}

int exit_dc_driving(Event event)
{
    if (event != Event::commit)
        return 0;
    dim_menu_bars(false);
    show_running(ctl::run_dc1, ctl::stop_dc1, false);
    show_running(ctl::run_dc2, ctl::stop_dc2, false);
    ui::hide_panel(Panel::dc);
    // With the stepper panel up, the stepper side decides about the motor type buttons.
    if (!ui::panel_visible(Panel::stepper))
        dim_motor_type_buttons(false);
    dc_running1 = 0;
    dc_running2 = 0;
    // A port that is not open (after Disconnect) takes no line and raises no
    // failure: the panel just closes.
    if (!serial::is_open(com_port))
        return 0;
    tx_cmd("offa");
    tx_cmd("offb");
    return 0;
}

void show_dc_stopped()
{
    if (dc_running1 != 0)
        say_running('A', false);
    if (dc_running2 != 0)
        say_running('B', false);
    dim_menu_bars(false);
    show_running(ctl::run_dc1, ctl::stop_dc1, false);
    show_running(ctl::run_dc2, ctl::stop_dc2, false);
    dc_running1 = 0;
    dc_running2 = 0;
}

void show_dc_run_buttons()
{
    show_running(ctl::run_dc1, ctl::stop_dc1, dc_running1 != 0);
    show_running(ctl::run_dc2, ctl::stop_dc2, dc_running2 != 0);
}
