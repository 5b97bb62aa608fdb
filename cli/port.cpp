// What every command does with its port: the step's lines and outcome taken
// from the link's record and the parts' own results, the settings file and
// image checked, the connection, and the ending that leaves no motor running.
#include "cli/commands.h"

#include "connection/connection.h"
#include "firmware/firmware.h"
#include "link/link.h"
#include "link/monitor.h"
#include "platform/cli/cli_backend.h"
#include "platform/clock.h"
#include "platform/dispatch.h"
#include "platform/serial.h"
#include "settings/flows.h"
#include "shared/shared.h"
#include "stepper/stepper.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace cli {
namespace {
namespace fs = std::filesystem;

constexpr double handshake_timeout = 0.5;

// Every sent line of the record after `after`, oldest first.
template <typename Fn> void each_sent_line(std::uint64_t after, Fn fn)
{
    for (std::uint64_t s = after + 1; s <= monitor::last_line(); ++s)
        if (const monitor::Row *row = monitor::row_at(s);
            row && row->direction == monitor::Direction::sent)
            fn(*row);
}

bool failed_line(const monitor::Row &row)
{
    return row.outcome == monitor::Outcome::no_answer ||
           row.outcome == monitor::Outcome::wrong_byte || row.outcome == monitor::Outcome::not_open;
}
} // namespace

void Port::begin_step(const Step &s)
{
    ++step_number_;
    step = StepResult{};
    step.line = s.line;
    step.command = s.command;
    first_line_ = monitor::last_line();
    switched_off_ = false;
}

int Port::step_lines() const
{
    int n = 0;
    each_sent_line(first_line_, [&n](const monitor::Row &row) {
        if (row.outcome != monitor::Outcome::not_open)
            ++n;
    });
    return n;
}

int Port::step_moves() const
{
    int n = 0;
    each_sent_line(first_line_, [&n](const monitor::Row &row) {
        if (row.length >= 2 && row.bytes[0] == 'm' && row.bytes[1] == ' ')
            ++n;
    });
    return n;
}

bool Port::first_reset_unanswered() const
{
    const monitor::Row *first = nullptr;
    each_sent_line(first_line_, [&first](const monitor::Row &row) {
        if (!first)
            first = &row;
    });
    return first && monitor::text_of(*first) == "reset" &&
           first->outcome == monitor::Outcome::no_answer;
}

bool Port::interrupted() const { return cli_backend::signal_caught() != 0; }

void Port::fail(int status, const std::string &reason)
{
    step.exit = status;
    step.reason = reason;
}

int Port::link_status()
{
    if (cli_backend::open_failed()) {
        // The window's words without its port number and its menu.
        std::string why = serial::open_failure(com_port);
        const std::size_t at = why.find("): ");
        if (why.starts_with("COM") && at != std::string::npos)
            why.erase(0, at + 3);
        if (cli_backend::last_open_error() == ports::OpenError::no_device)
            why = "no such device";
        const std::string device = device_of(r.port);
        step.reason = r.port + (device != r.port ? " (" + device + ")" : "") + ": " + why;
        return cli_backend::last_open_error() == ports::OpenError::busy ? busy : cannot_open;
    }
    if (cli_backend::device_lost()) {
        step.reason = serial::open_failure(com_port);
        return link_lost;
    }
    const monitor::Row *failed = nullptr;
    each_sent_line(first_line_, [&failed](const monitor::Row &row) {
        if (!failed && failed_line(row))
            failed = &row;
    });
    if (!failed)
        return done;
    std::string line = "\"";
    line += monitor::text_of(*failed);
    line += "\": ";
    if (failed->outcome == monitor::Outcome::wrong_byte) {
        step.reason = line + link_failure_reason(failed->answer);
        return wrong_byte;
    }
    step.reason = line + link_failure_reason(-1);
    return failed->outcome == monitor::Outcome::not_open ? link_lost : no_answer;
}

void Port::take_revision()
{
    const std::size_t n = strnlen(input, sizeof input);
    if (n == 0 || last_revision_check() == RevisionCheck::none)
        return;
    r.has_revision = true;
    r.revision.assign(input, n);
}

bool Port::check_revision_again(RevisionCheck &check)
{
    dispatch::run(reset_and_revision);
    take_revision();
    if (const int s = link_status(); s != done) {
        step.exit = s;
        return false;
    }
    check = last_revision_check();
    return true;
}

bool Port::load_settings(const std::string &file)
{
    const std::string full = fs::absolute(file).string();
    settings_flow::Outcome outcome;
    dispatch::run([&] { outcome = settings_flow::load_named(full); });
    if (outcome.kind == settings_flow::Outcome::applied)
        return true;
    fail(input_refused, file + (outcome.kind == settings_flow::Outcome::missing
                                    ? ": no such file"
                                    : " was not loaded: " + outcome.why.text()));
    return false;
}

bool Port::check_image(const std::string &file, std::string *sendable)
{
    std::string why;
    std::size_t size = 0;
    const auto image = firmware_read_image(fs::absolute(file).string(), &why, &size);
    if (!image) {
        fail(input_refused, file + ": " + why);
        return false;
    }
    // An end record alone would put the board in its loader for nothing.
    bool data = false;
    for (std::size_t at = 0; at < image->size() && !data;) {
        data = image->compare(at, 2, "S1") == 0 || image->compare(at, 2, "S2") == 0 ||
               image->compare(at, 2, "S3") == 0;
        const std::size_t end = image->find('\n', at);
        at = end == std::string::npos ? image->size() : end + 1;
    }
    if (!data) {
        fail(input_refused, file + ": the image has no data record (S1, S2 or S3)");
        return false;
    }
    if (sendable)
        *sendable = *image;
    return true;
}

bool Port::connect_board(int chosen_mode)
{
    dispatch::run([chosen_mode] {
        if (chosen_mode >= 0)
            choose_mode_for_connection(chosen_mode);
        stepper_2();
        connect2();
    });
    take_revision();
    if (interrupted())
        return false;
    if (const int s = link_status(); s != done) {
        step.exit = s;
        return false;
    }
    switch (last_connect_result()) {
    case ConnectResult::set_up:
        return true;
    case ConnectResult::revision_declined:
        if (last_revision_check() == RevisionCheck::invalid_firmware)
            fail(revision_refused, "invalid firmware (revision " + quoted_bytes(r.revision) + ")");
        else
            fail(revision_refused, "another revision: " + quoted_bytes(r.revision) +
                                       " is not the one this program works with");
        return false;
    default:
        fail(no_answer, r.has_revision ? "the board was not set up" : no_revision_reason);
        return false;
    }
}

bool Port::open_only()
{
    dispatch::run([] {
        com_port = ui::get_int(ctl::com_settings);
        open_port(handshake_timeout);
    });
    if (!cli_backend::open_failed())
        return true;
    step.exit = link_status();
    return false;
}

void Port::motors_off(bool hurry)
{
    switched_off_ = true;
    // Its loader runs no motor, and would take a line for a record.
    if (!serial::is_open(com_port) || cli_backend::device_lost() || board_waits_in_loader()) {
        dispatch::run(::link_lost);
        return;
    }
    // Each motor as its own Stop sends it, without the re-initialisation a
    // failed line would call for: a board that stopped answering is switched
    // off, not set up again.
    // In a hurry (a signal, a time limit) "off" alone, as the window's exit.
    if (!hurry && (what_runs() & runs_speed)) {
        dispatch::run([] { tx_cmd("stop"); });
        const double ramp = std::isfinite(decel_time) && decel_time > 0 ? decel_time : 0.0;
        cli_backend::wait_until(clk::now() + ramp, [this] { return interrupted(); });
    }
    dispatch::run([] {
        switch_board_off();
        ::link_lost();
    });
}

void Port::progress(int percent)
{
    std::printf("progress %d %d\n", step_number_, percent);
    std::fflush(stdout);
}
} // namespace cli
