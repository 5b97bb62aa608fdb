// What runs on the board and whether the board is linked, in one place: every
// action that would hide a running motor's panel, reset or reprogram the
// board, reload its parameters or end the link asks here first, and what runs
// is stopped first, each motor exactly as its own Stop button stops it.
#include "connection/connection.h"

#include "dc/dc.h"
#include "firmware/firmware.h"
#include "link/link.h"
#include "platform/serial.h"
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
    if (stopped_move_pending())
        running |= runs_stopping_move;
    return running;
}

void stop_what_runs(unsigned which)
{
    const unsigned running = what_runs() & which;
    if (running & runs_speed)
        stop(Event::commit);
    if (running & (runs_table | runs_stopping_move))
        disable(Event::commit);
    if (running & runs_dc_a)
        stop_dc1(Event::commit);
    if (running & runs_dc_b)
        stop_dc2(Event::commit);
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

namespace {
constexpr const char *unknown_state = "UNKNOWN";
constexpr const char *unknown_stepper_note =
    "The adapter was unplugged: whether the motor turns is not known until the board is set up "
    "again";
constexpr const char *unknown_dc_note =
    "The adapter was unplugged: whether the channels run is not known until the board is set up "
    "again";

// What ran when the link went without a word to the board, until a set-up.
unsigned unseen_runs = runs_nothing;
bool state_unknown = false;
} // namespace

void link_made()
{
    set_board_linked(true);
    if (state_unknown) {
        state_unknown = false;
        unseen_runs = runs_nothing;
        ui::set_text(ctl::run_state, "STOP");
        ui::set_text(ctl::stopped_move_note, "");
        ui::set_text(ctl::dc_state_note, "");
    }
    show_run_buttons();
    show_dc_run_buttons();
}

void link_lost_unseen()
{
    unseen_runs |= what_runs();
    state_unknown = true;
    link_lost();
    ui::set_text(ctl::run_state, unknown_state);
    ui::set_text(ctl::stopped_move_note, unknown_stepper_note);
    ui::set_text(ctl::dc_state_note, unknown_dc_note);
}

void stop_what_ran_unseen()
{
    if (!serial::is_open(com_port))
        return;
    // Each motor's own stop word; a table's move ends with "off" as Disable
    // ends it.
    if (unseen_runs & runs_speed)
        tx_cmd("stop");
    if (unseen_runs & (runs_table | runs_stopping_move))
        tx_cmd("off");
    if (unseen_runs & runs_dc_a)
        tx_cmd("offa");
    if (unseen_runs & runs_dc_b)
        tx_cmd("offb");
}

namespace {
void stop_before_download() { stop_what_runs(); }
} // namespace

void run_state_bind() { set_before_download_hook(stop_before_download); }
