// Connecting to the board: reset, revision read and check, then the panel set-up.
#include "firmware/firmware.h"
#include "link/link.h"
#include "platform/clock.h"
#include "platform/popup.h"
#include "platform/serial.h"
#include "shell/shell.h"
#include "stepper/stepper.h"

#include <cctype>
#include <cstring>
#include <string_view>

char input[16];

namespace {
constexpr std::string_view expected_revision = " 2P1 ";
constexpr int revision_length = 5;

constexpr const char *firmware_title = "KR4 Firmware Upgrade";
constexpr const char *invalid_firmware_text =
    "Invalid KR4 firmware. \nUpdate firmware. \n"
    "If problem persists, cycle KR4 power and restart Gyrovan software";

// The reply as text: up to its first NUL, never past the buffer.
std::string_view input_text() { return {input, strnlen(input, sizeof input)}; }

void reset_then_ask_revision()
{
    tx_cmd("reset");
    clk::pause(0.4);
    serial::flush_input(com_port);
    tx_cmd("rv");
    clk::pause(0.2);
}

// Reads the revision reply into the start of `input` and shows it. A read
// that fails, or that brings nothing within the time-out, counts as a lost
// link: without a reply there is no revision to judge, and a board that
// stays silent must not be taken for one with invalid firmware.
bool read_revision()
{
    int received = serial::read(com_port, input, revision_length);
    if (received <= 0) {
        failure_display();
        com_error = 1;
        all_data_needed = 1;
        return false;
    }
    ui::set_text(ctl::revision_display, input_text());
    return true;
}

// Only an upper-case P in third place marks the stepper firmware.
bool stepper_firmware() { return input[2] == 'P'; }

bool expected_revision_found()
{
    std::string_view reply = input_text();
    if (reply.size() != expected_revision.size())
        return false;
    for (std::size_t i = 0; i < reply.size(); ++i) {
        auto a = static_cast<unsigned char>(reply[i]);
        auto b = static_cast<unsigned char>(expected_revision[i]);
        if (std::tolower(a) != std::tolower(b))
            return false;
    }
    return true;
}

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
    if (!popup::confirm(firmware_title, "Upgrade KR4 firmware to current revision?"))
        return false;
    fw_upgrade_2();
    clk::pause(0.4);
    reset_and_revision();
    clk::pause(0.5);
    return true;
}

// Brings the panels and the board in line with the stored settings.
void set_up()
{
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

int connect(Event event)
{
    if (event == Event::commit)
        connect2();
    return 0;
}

void connect2()
{
    com_port = ui::get_int(ctl::com_settings);
    open_port(0.5);
    reset_then_ask_revision();

    // With answers ignored there is nothing to check: straight to the set-up.
    if (ignore_KR4_connection == 0) {
        // The "rv" line went unacknowledged; the channel has shown it.
        if (com_error != 0)
            return;
        if (!read_revision())
            return;
        motor = 0;
        com_error = 0;

        // Invalid firmware is replaced without asking; the comparison below
        // then judges whatever reply the re-check left.
        if (!stepper_firmware()) {
            popup::message(firmware_title, invalid_firmware_text);
            fw_upgrade_2();
            reset_and_revision();
            clk::pause(0.5);
        }
        if (!expected_revision_found() && !accept_other_revision())
            return;
    }
    set_up();
}

void reset_and_revision()
{
    reset_then_ask_revision();
    if (com_error != 0)
        return;
    if (ignore_KR4_connection != 0)
        return;
    if (!read_revision())
        return;
    if (!stepper_firmware())
        popup::message(firmware_title, invalid_firmware_text);
    com_error = 0;
}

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
