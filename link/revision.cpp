// The reset and revision read, and the judgement of the revision reply.
#include "link/link.h"
#include "platform/clock.h"
#include "platform/popup.h"
#include "platform/serial.h"

#include <cctype>
#include <cstring>
#include <string_view>

char input[16];

namespace {
constexpr std::string_view expected_revision = " 2P1 ";
constexpr int revision_length = 5;
RevisionCheck revision_check = RevisionCheck::none;

// The reply as text: up to its first NUL, never past the buffer.
std::string_view input_text() { return {input, strnlen(input, sizeof input)}; }
} // namespace

void reset_then_ask_revision()
{
    // A reply read before this reset says nothing of what the board runs now.
    revision_check = RevisionCheck::none;
    tx_cmd("reset");
    clk::pause(0.4);
    serial::flush_input(com_port);
    tx_cmd("rv");
    clk::pause(0.2);
}

// A read that fails, or that brings nothing within the time-out, counts as a
// lost link: without a reply there is no revision to judge, and a board that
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
    revision_check = !stepper_firmware()         ? RevisionCheck::invalid_firmware
                     : expected_revision_found() ? RevisionCheck::expected
                                                 : RevisionCheck::other_revision;
    return true;
}

RevisionCheck last_revision_check() { return revision_check; }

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

void warn_invalid_firmware()
{
    popup::message(FIRMWARE_TITLE,
                   "Invalid KR4 firmware. \nUpdate firmware. \n"
                   "If problem persists, cycle KR4 power and restart Gyrovan software");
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
        warn_invalid_firmware();
    com_error = 0;
}
