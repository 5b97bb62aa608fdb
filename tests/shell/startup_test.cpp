// Start-up order, start-up failures, and the orderly exit.
#include "tests/support/fixture.h"

#include "help/help.h"
#include "link/link.h"
#include "platform/files.h"
#include "platform/serial.h"
#include "platform/ui.h"
#include "settings/settings.h"
#include "shell/shell.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {
using Strings = std::vector<std::string>;

// The order in which start-up loads the panels. It serves as the expected record of a good run
// and, by position, to choose the panel that fails in MissingPanel, so a change in the program's
// load order must be repeated here.
const std::vector<Panel> panel_order{
    Panel::stepper,      Panel::about,          Panel::main,     Panel::documentation,
    Panel::link_failed,  Panel::direct_command, Panel::download, Panel::dc,
    Panel::line_monitor, Panel::user_guide,     Panel::trend,
};

// Returns the raw bytes; a file that cannot be opened also gives an empty string.
std::string file_text(const std::string &name)
{
    std::ifstream in(files::full_path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Splits at line feeds and drops them. The last line feed adds no empty record: "go\noff\n" gives
// two records, and an empty text gives none.
Strings records_of(const std::string &text)
{
    Strings records;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        records.push_back(line);
    return records;
}

// Relies on the Panel values running from 0 without gaps up to count, which is not a panel itself.
bool any_panel_visible()
{
    for (int p = 0; p < static_cast<int>(Panel::count); ++p)
        if (headless::panel_visible(static_cast<Panel>(p)))
            return true;
    return false;
}

// These tests call run_program themselves, so start-up, event loop and exit all happen inside the
// test body.
struct Startup : BareTest {};

TEST_F(Startup, PreparesEverythingBeforeTheEventLoop)
{
    // The checks in the callback mean something only if it ran, so this flag is tested after
    // run_program returns.
    bool looped = false;
    headless::on_event_loop([&] {
        looped = true;
        EXPECT_TRUE(headless::init_called());
        EXPECT_EQ(headless::panel_loads_seen(), panel_order);
        EXPECT_EQ(headless::bar_loads_seen(), (std::vector<Bar>{Bar::main, Bar::stepper, Bar::dc}));
        EXPECT_EQ(headless::main_callback(), &MainCallBack);
        EXPECT_EQ(ui::get_text(ctl::main_version), "2.0");
        EXPECT_EQ(ui::get_text(ctl::about_version), "2.0");
        // only the main panel is shown
        for (int p = 0; p < static_cast<int>(Panel::count); ++p)
            EXPECT_EQ(headless::panel_visible(static_cast<Panel>(p)),
                      p == static_cast<int>(Panel::main))
                << p;
        // callbacks of several subsystems are in place
        EXPECT_TRUE(headless::is_bound(ctl::exit_all));
        EXPECT_TRUE(headless::is_bound(ctl::run));
        EXPECT_TRUE(headless::is_bound(ctl::run_dc1));
        EXPECT_TRUE(headless::is_bound(ctl::timer));
        EXPECT_EQ(std::string(commands_log_path), headless::program_dir() + "/commands.log");
        EXPECT_EQ(std::string(web_bat_path), headless::program_dir() + "/web.bat");
        // The log is open while the loop runs, and the pointer is null again after run_program, so
        // the exit path both closes the file and clears the pointer.
        EXPECT_NE(commands_log_file, nullptr);
        EXPECT_EQ(std::string(path), headless::program_dir() + "/Gyrovan.ini");
        // the start-up load asks nothing
        EXPECT_TRUE(headless::popups().empty());
        EXPECT_FALSE(headless::wait_cursor());
    });

    EXPECT_EQ(run_program(), 0);
    EXPECT_TRUE(looped);
    // The cursor was off inside the loop, so it is the way out that switches it on, and it stays
    // on.
    EXPECT_TRUE(headless::wait_cursor());
    EXPECT_EQ(commands_log_file, nullptr);
    EXPECT_EQ(std::string(path), headless::program_dir() + "/Gyrovan.ini");
}

TEST_F(Startup, FailedInitialisationEndsWithMinusOneBeforeLoadingAnything)
{
    headless::fail_init();
    bool looped = false;
    headless::on_event_loop([&] { looped = true; });

    EXPECT_EQ(run_program(), -1);
    EXPECT_FALSE(looped);
    // An empty record shows that initialisation is checked before the first panel load is even
    // tried.
    EXPECT_TRUE(headless::panel_loads_seen().empty());
    EXPECT_FALSE(any_panel_visible());
    EXPECT_EQ(commands_log_file, nullptr);
}

// The parameter is a position in panel_order, not a Panel value.
class MissingPanel : public BareTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(MissingPanel, EndsWithMinusOneWithoutLoadingTheRest)
{
    std::size_t failing = GetParam();
    headless::fail_panel_load(panel_order[failing]);
    bool looped = false;
    headless::on_event_loop([&] { looped = true; });

    EXPECT_EQ(run_program(), -1);
    EXPECT_FALSE(looped);
    // The failing load is itself recorded as tried, hence the + 1: with failing = 2 the expected
    // record is stepper, about, main. Anything longer would mean that loading went on after the
    // failure.
    std::vector<Panel> tried(panel_order.begin(),
                             panel_order.begin() + static_cast<long>(failing) + 1);
    EXPECT_EQ(headless::panel_loads_seen(), tried);
    EXPECT_TRUE(headless::bar_loads_seen().empty());
    EXPECT_EQ(headless::main_callback(), nullptr);
    EXPECT_FALSE(any_panel_visible());
    EXPECT_TRUE(headless::popups().empty());
    EXPECT_EQ(commands_log_file, nullptr);
}

INSTANTIATE_TEST_SUITE_P(EachPanel, MissingPanel, ::testing::Range<std::size_t>(0, 8));

TEST_F(Startup, CommandLogOfAnEarlierRunIsEmptied)
{
    {
        // The inner block closes this stream, so the old lines are on disk before the program
        // opens the same file.
        std::ofstream old(files::full_path("commands.log"));
        old << "go\nstop\n";
    }
    headless::on_event_loop([] {});
    EXPECT_EQ(run_program(), 0);
    EXPECT_EQ(file_text("commands.log"), "");
}

TEST_F(Startup, ExitWithLedOffSendsNothingAndClosesThePorts)
{
    headless::on_event_loop([] {
        com_port = 2;
        // Opening the port sends nothing and leaves the LED off, so the exit has no "off" to send
        // and the wire stays empty to the end.
        open_port(0.5);
        // Switched on by hand so that the check after the exit shows the exit turning it off.
        ui::set_timer_enabled(ctl::timer, true);
        ASSERT_TRUE(headless::fire(ctl::exit_all));
        // Checked inside the callback: the port is closed and the timer stopped by the time
        // exit_all returns, not later when the loop ends.
        EXPECT_FALSE(serial::is_open(2));
        EXPECT_FALSE(ui::timer_enabled(ctl::timer));
        EXPECT_EQ(headless::quit_count(), 1);
    });

    EXPECT_EQ(run_program(), 0);
    EXPECT_EQ(headless::wire(), "");
    EXPECT_EQ(file_text("commands.log"), "");
}

TEST_F(Startup, ExitWithLedOnSendsOffAsTheLastLine)
{
    headless::on_event_loop([] {
        com_port = 1;
        open_port(0.5);
        // Sending a command is what brings the LED to 1 here, and a lit LED makes the exit send
        // "off" before it closes the port.
        tx_cmd("go");
        ASSERT_EQ(ui::get_int(ctl::connected_led), 1);
        ASSERT_TRUE(headless::select(item::exit_program(Bar::stepper)));
        EXPECT_FALSE(serial::is_open(1));
    });

    EXPECT_EQ(run_program(), 0);
    EXPECT_EQ(headless::line_texts(), (Strings{"go", "off"}));
    // The log must match the wire line for line, including the "off" sent during the exit, so it
    // has to stay open until that line is written.
    EXPECT_EQ(records_of(file_text("commands.log")), (Strings{"go", "off"}));
    // exit_all_2 asks the loop to end a second time
    EXPECT_EQ(headless::quit_count(), 2);
}

// Here the exit functions are called directly on the fixture, without run_program, so quit_count
// shows the request to end and not a finished run.
struct Exit : GyrovanTest {};

TEST_F(Exit, UnacknowledgedOffStillEndsTheProgram)
{
    connect_board();
    // Set after connect_board, which needs a board that answers; only the "off" then goes
    // unacknowledged.
    headless::board().silent = true;
    exit_Gyrovan();

    // A single entry means that "off" is not sent again when no answer comes. The failure panel is
    // shown, yet the quit request and the closing of the port still follow.
    EXPECT_EQ(sent(), Strings{"off"});
    EXPECT_EQ(log_records(), Strings{"off"});
    EXPECT_TRUE(headless::panel_visible(Panel::link_failed));
    EXPECT_EQ(headless::quit_count(), 1);
    EXPECT_FALSE(serial::is_open(1));
}

TEST_F(Exit, ExitAllActsOnCommitOnly)
{
    // These events come first because quit_count adds up; after the commit below it could no
    // longer be 0.
    for (Event e : {Event::timer_tick, Event::key_press, Event::other}) {
        EXPECT_EQ(exit_all(e), 0);
        EXPECT_EQ(headless::quit_count(), 0);
    }
    EXPECT_EQ(exit_all(Event::commit), 0);
    EXPECT_EQ(headless::quit_count(), 1);
}

TEST_F(Exit, ClosingAPanelFromItsMenuHidesThatPanelOnly)
{
    // All three are shown first, since a panel that was never visible would pass the hidden check
    // without proving anything.
    for (Panel p : {Panel::main, Panel::stepper, Panel::dc})
        ui::display_panel(p);
    ASSERT_TRUE(headless::select(item::exit_panel(Bar::dc)));

    EXPECT_FALSE(headless::panel_visible(Panel::dc));
    EXPECT_TRUE(headless::panel_visible(Panel::main));
    EXPECT_TRUE(headless::panel_visible(Panel::stepper));
    EXPECT_EQ(headless::quit_count(), 0);

    // The same effect by direct call: the panel passed in is hidden, and main stays visible.
    exit_2(Panel::stepper);
    EXPECT_FALSE(headless::panel_visible(Panel::stepper));
    EXPECT_TRUE(headless::panel_visible(Panel::main));
}
} // namespace
