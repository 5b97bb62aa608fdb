// What runs on the board and whether the board is linked, in one place: every
// action that would hide a running motor's panel, reset or reprogram the
// board, reload its parameters or end the link asks here first, and what runs
// is stopped first, each motor exactly as its own Stop button stops it.
#include "connection/connection.h"

#include "dc/dc.h"
#include "firmware/firmware.h"
#include "link/link.h"
#include "stepper/stepper.h"

unsigned what_runs()
{
    unsigned running = runs_nothing;
    if (speed_run_going())
        running |= runs_speed;
    if (table_run_going())
        running |= runs_table;
    if (dc_running1 != 0)
        running |= runs_dc_a;
    if (dc_running2 != 0)
        running |= runs_dc_b;
    return running;
}

void stop_what_runs(unsigned which)
{
    const unsigned running = what_runs() & which;
    if (running & runs_speed)
        stop(Event::commit);
    if (running & runs_table)
        stop_index(Event::commit);
    if (running & runs_dc_a)
        stop_dc1(Event::commit);
    if (running & runs_dc_b)
        stop_dc2(Event::commit);
}

void stop_what_runs_before_reset()
{
    hold_reinitialisation(true);
    stop_what_runs();
    hold_reinitialisation(false);
}

void switch_board_off()
{
    // "off" is the stepper's word; channels that run get their own lines, so
    // no motor is left turning on a board nobody talks to any more.
    if (dc_running1 != 0)
        tx_cmd("offa");
    if (dc_running2 != 0)
        tx_cmd("offb");
    tx_cmd("off");
}

void link_lost()
{
    set_board_linked(false);
    // The panels follow without a word to the board: the stop routines would
    // set the board up again first.
    if (what_runs() & runs_stepper)
        show_stopped();
    if (what_runs() & runs_dc)
        show_dc_stopped();
    show_run_buttons();
    show_dc_run_buttons();
}

void link_made()
{
    set_board_linked(true);
    show_run_buttons();
    show_dc_run_buttons();
}

namespace {
void stop_before_download() { stop_what_runs(); }
} // namespace

void run_state_bind() { set_before_download_hook(stop_before_download); }
