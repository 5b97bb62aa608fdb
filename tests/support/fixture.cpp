// The shared test fixture: start values, panels, bindings and the command log.
#include "tests/support/fixture.h"

#include "link/link.h"
#include "platform/files.h"
#include "platform/serial.h"
#include "platform/ui.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

void BareTest::SetUp()
{
    fixture::close_command_log();
    headless::reset();
    fixture::reset_globals();
}

void BareTest::TearDown() { fixture::close_command_log(); }

void GyrovanTest::SetUp()
{
    fixture::close_command_log();
    headless::reset();
    fixture::reset_globals();
    fixture::load_and_bind();
    // Opened last, because reset_globals() closes the log.
    fixture::open_command_log();
}

void GyrovanTest::TearDown() { fixture::close_command_log(); }

std::vector<std::string> GyrovanTest::log_records()
{
    // Records may still sit in the stdio buffer; without the flush, the separate stream that reads
    // the file below would miss them.
    if (commands_log_file)
        std::fflush(commands_log_file);
    std::vector<std::string> records;
    std::istringstream in(read_file("commands.log"));
    for (std::string line; std::getline(in, line);)
        records.push_back(line);
    return records;
}

void GyrovanTest::connect_board()
{
    // The global itself is changed, so 0 or 5 becomes 1 and the panel, the port and later readers
    // of com_port agree.
    if (com_port < 1 || com_port > 4)
        com_port = 1;
    ui::set_int(ctl::com_settings, com_port);
    serial::open(com_port);
    serial::set_timeout(com_port, 0.5);
    ui::set_int(ctl::connected_led, 1);
    set_board_linked(true);
}

void GyrovanTest::type_stepper_parameters()
{
    // The values go straight into the controls and no callback is fired here; a test that needs
    // one to run fires the control itself.
    headless::control(ctl::acceleration_rate).value = 250;
    headless::control(ctl::running_speed).value = 1000;
    headless::control(ctl::deceleration_rate).value = 300;
    headless::control(ctl::direction_selection).value = 1;
}

std::string GyrovanTest::read_file(const std::string &name)
{
    // A file that cannot be opened reads as an empty string, just like an empty file.
    std::ifstream in(files::full_path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void GyrovanTest::write_file(const std::string &name, const std::string &contents)
{
    std::ofstream out(files::full_path(name), std::ios::binary | std::ios::trunc);
    out << contents;
}
