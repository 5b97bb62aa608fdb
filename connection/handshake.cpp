// Connecting to the board: reset, revision read and check, then the panel set-up.
#include "connection/connection.h"
#include "firmware/firmware.h"
#include "link/link.h"
#include "platform/clock.h"
#include "platform/popup.h"
#include "shared/shared.h"
#include "stepper/stepper.h"

namespace {
ConnectResult connect_result = ConnectResult::none;

// Another revision: the user may go on with it, have it replaced, or give up.
// Returns false when the user gives up.
bool accept_other_revision()
{
    if (popup::confirm("Warning",
                       "KR4 Firmware revision is different from the User Interface Software "
                       "revision \nand needs to be upgraded. Do you want to continue anyway?")) {
        popup::message(
            "Warning",
            "Working with an incorrect firmware revision\nmay have unpredictable results");
        return true;
    }
    // No is the default: Yes puts the board into its loader, and Enter alone
    // must not start that.
    if (!popup::confirm(FIRMWARE_TITLE, "Upgrade KR4 firmware to current revision?",
                        popup::Default::no))
        return false;
    fw_upgrade_2();
    clk::pause(0.4);
    reset_and_revision();
    clk::pause(0.5);
    return true;
}

void show_connected_for_stepper()
{
    ui::set_text(
        ctl::connect_note,
        "Connected with the board set up for the stepper; the DC panel: Motor › DC motors");
    ui::set_visible(ctl::connect_note, true);
}

// Brings the panels and the board in line with the stored settings.
void set_up()
{
    link_made();
    dim_motor_type_buttons(true);
    // Sampling starts with the first connection: ticks before it would only
    // raise the link failure panel every few seconds.
    ui::set_timer_enabled(ctl::timer, true);
    load_remaining_ini_file();
    get_all_controls();
    refresh_graph();
    if (motor == 0) {
        ui::display_panel(Panel::stepper);
        send_all_data();
        refresh_graph();
    } else if (motor == 2) {
        ui::display_panel(Panel::dc);
        ui::set_focus(ctl::run_dc1);
    }
}
} // namespace

int ignore_KR4(Event event)
{
    if (event == Event::commit)
        ignore_KR4_connection = ui::get_int(ctl::ignore_KR4) != 0 ? 1 : 0;
    return 0;
}

int connect(Event event)
{
    if (event == Event::commit)
        connect2();
    return 0;
}

void connect2()
{
    // A board left in its loader answers no command: the image it waits for
    // is offered first.
    if (board_waits_in_loader() &&
        popup::confirm(FIRMWARE_TITLE,
                       "The board is waiting for a firmware image. Download it now?"))
        fw_upgrade_2();
    // The reset below would end a run behind its panel's back: it is stopped
    // first, and until the set-up the board is not linked.
    stop_what_runs();
    link_lost();
    // The handshake sets the board up for the stepper whatever was chosen;
    // someone who chose the DC motors is told where their panel is.
    const bool dc_chosen = motor == 2;
    connect_result = ConnectResult::no_answer;
    com_port = ui::get_int(ctl::com_settings);
    open_port(0.5);
    // A board back after its adapter was pulled may still run what ran then.
    stop_what_ran_unseen();
    reset_then_ask_revision();

    // With answers ignored there is nothing to check: straight to the set-up.
    if (ignore_KR4_connection == 0) {
        // The "rv" line went unacknowledged; the channel has shown it.
        if (com_error != 0)
            return;
        if (!read_revision())
            return;
        board_left_loader();
        motor = 0;
        com_error = 0;

        // Invalid firmware is replaced without asking; the comparison below
        // then judges whatever reply the re-check left.
        if (!stepper_firmware()) {
            warn_invalid_firmware();
            fw_upgrade_2();
            reset_and_revision();
            clk::pause(0.5);
        }
        if (!expected_revision_found() && !accept_other_revision()) {
            connect_result = ConnectResult::revision_declined;
            return;
        }
    }
    connect_result = ConnectResult::set_up;
    set_up();
    if (dc_chosen && motor == 0)
        show_connected_for_stepper();
}

ConnectResult last_connect_result() { return connect_result; }

void load_remaining_ini_file()
{
    // A loaded loop flag is not kept: every connection starts unlooped.
    index_looped = 0;
    ui::set_int(ctl::index_loop, 0);
    index_loop_2();

    if (motor == 0)
        stepper_2();
    else if (motor == 2)
        dc_2();

    if (motor == 0) {
        if (mode == 1)
            indexing_m();
        else
            speed_m();
    }
}
