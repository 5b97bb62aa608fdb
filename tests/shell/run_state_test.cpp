// What runs (a speed control run, a table, DC channel A or B) against every
// action that would hide its panel, reset or reprogram the board, reload the
// parameters or end the link: what runs is stopped first, each as its own Stop
// stops it, and no panel is left showing a run nobody can stop.
#include "tests/support/fixture.h"

#include "connection/connection.h"
#include "dc/dc.h"
#include "link/link.h"
#include "platform/files.h"
#include "platform/serial.h"
#include "settings/settings.h"
#include "shell/shell.h"
#include "stepper/stepper.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {
using Lines = std::vector<std::string>;

struct Going {
    const char *name;
    bool dc; // on the DC panel
    std::function<void()> start;
    Lines stop;   // what its own Stop button sends
    Lines off;    // what the exit and Disconnect send for it
    Lines close;  // what its panel's Close sends
    Lines reload; // what a settings load sends first after the stop
};

void start_table()
{
    headless::control(ctl::step_inputs[0]).value = 3000;
    headless::control(ctl::step_inputs[1]).value = 200;
    ASSERT_TRUE(headless::fire(ctl::speed_side_button));
    ASSERT_TRUE(headless::fire(ctl::run_index));
}

// Where the lines come from: the stop buttons of the stepper and DC panels,
// the exit's "off" (offa/offb first for running channels), the panels'
// close buttons, and the load's mode line ahead of the parameter batch.
const Going runs[] = {
    {"speed_control",
     false,
     [] { ASSERT_TRUE(headless::fire(ctl::run)); },
     {"stop"},
     {"off"},
     {"off"},
     {"vel", "accel 250"}},
    // Stop index alone leaves the move under way turning: what must stop the
    // table ends that move as Disable does.
    {"table", false, start_table, {"off"}, {"off"}, {"off"}, {"pos", "accel 250"}},
    // Stop index in the middle of a move: until its bell the motor turns.
    {"stopped_table_move",
     false,
     [] {
         start_table();
         ASSERT_TRUE(headless::fire(ctl::stop_index));
         ASSERT_EQ(ui::get_text(ctl::run_state), "STOPPING");
     },
     {"off"},
     {"off"},
     {"off"},
     {"pos", "accel 250"}},
    {"dc_channel_a",
     true,
     [] { ASSERT_TRUE(headless::fire(ctl::run_dc1)); },
     {"offa"},
     {"offa", "off"},
     {"offa", "offb"},
     {}},
    {"dc_channel_b",
     true,
     [] { ASSERT_TRUE(headless::fire(ctl::run_dc2)); },
     {"offb"},
     {"offb", "off"},
     {"offa", "offb"},
     {}},
    // Channels driven in parallel: stopping B gives the menus back while A
    // runs on, so no locked menu guards A's panel.
    {"dc_parallel_a",
     true,
     [] {
         parallel = 1;
         ASSERT_TRUE(headless::fire(ctl::run_dc1));
         ASSERT_TRUE(headless::fire(ctl::run_dc2));
         ASSERT_TRUE(headless::fire(ctl::stop_dc2));
         ASSERT_FALSE(headless::bar_dimmed(Bar::main));
     },
     {"offa"},
     {"offa", "off"},
     {"offa", "offb"},
     {}},
};

// What is left on screen after the action.
enum class After {
    panel_hidden,   // both motor panels gone (a download)
    panel_kept,     // the run's panel, linked, ready to run again
    stepper_set_up, // the stepper panel, as every connection sets it up
    other_panel,    // the other motor's panel
    panel_unlinked  // the run's panel, the board let go: nothing can start
};

struct Action {
    const char *name;
    std::function<bool(const Going &)> act;
    // the lines the board receives first, from the action on
    std::function<Lines(const Going &)> lines;
    bool whole; // the lines are all it receives (else they start it)
    After after;
    bool exits = false;
    // A menu item of the bars a run locks: not offered while they are dimmed.
    bool locked_menu = false;
};

Lines plus(Lines a, const Lines &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bar bar_of(const Going &r) { return r.dc ? Bar::dc : Bar::stepper; }
Panel panel_of(const Going &r) { return r.dc ? Panel::dc : Panel::stepper; }

// No stepper.s19 is installed: the download stops before the board hears a word.
Lines stop_only(const Going &r) { return r.stop; }
Lines stop_then_reload(const Going &r) { return plus(r.stop, r.reload); }
Lines stop_then_reset(const Going &r) { return plus(r.stop, {"reset", "rv"}); }

const Action actions[] = {
    {"firmware_button", [](const Going &) { return headless::fire(ctl::fw_upgrade); }, stop_only,
     true, After::panel_hidden},
    {"firmware_main_menu",
     [](const Going &) { return headless::select(item::firmware_up_menu(Bar::main)); }, stop_only,
     true, After::panel_hidden, false, true},
    {"firmware_own_menu",
     [](const Going &r) { return headless::select(item::firmware_up_menu(bar_of(r))); }, stop_only,
     true, After::panel_hidden, false, true},
    {"load_default_button",
     [](const Going &) { return headless::fire(ctl::load_default_settings); }, stop_then_reload,
     false, After::panel_kept},
    {"load_default_menu",
     [](const Going &r) { return headless::select(item::load_default(bar_of(r))); },
     stop_then_reload, false, After::panel_kept, false, true},
    {"load_silent_menu",
     [](const Going &r) { return headless::select(item::load_silent(bar_of(r))); },
     stop_then_reload, false, After::panel_kept, false, true},
    {"load_chooser_menu",
     [](const Going &r) {
         headless::answer_file(files::full_path("Gyrovan.ini"));
         return headless::select(item::load(bar_of(r)));
     },
     stop_then_reload, false, After::panel_kept, false, true},
    {"connect_button", [](const Going &) { return headless::fire(ctl::connect); }, stop_then_reset,
     false, After::stepper_set_up},
    {"speed_mode_menu", [](const Going &) { return headless::select(item::speed_mode_menu); },
     stop_then_reset, false, After::stepper_set_up, false, true},
    {"indexing_mode_menu", [](const Going &) { return headless::select(item::indexing_mode_menu); },
     stop_then_reset, false, After::stepper_set_up, false, true},
    {"other_motor_type",
     [](const Going &r) { return headless::select(r.dc ? item::stepper_menu : item::dc_menu); },
     stop_only, true, After::other_panel, false, true},
    {"disconnect", [](const Going &r) { return headless::select(item::disconnect(bar_of(r))); },
     [](const Going &r) { return r.off; }, true, After::panel_unlinked},
    {"exit_button", [](const Going &) { return headless::fire(ctl::exit_all); },
     [](const Going &r) { return r.off; }, true, After::panel_kept, true},
    {"exit_menu", [](const Going &r) { return headless::select(item::exit_program(bar_of(r))); },
     [](const Going &r) { return r.off; }, true, After::panel_kept, true},
    {"main_window_close", [](const Going &) { return headless::close_request(Panel::main); },
     [](const Going &r) { return r.off; }, true, After::panel_kept, true},
    {"sigterm",
     [](const Going &) {
         ui::install_exit_callback(exit_Gyrovan);
         headless::signal_exit();
         return true;
     },
     [](const Going &r) { return r.off; }, true, After::panel_kept, true},
    {"other_port_selected",
     [](const Going &) {
         headless::control(ctl::com_settings).value = 2;
         return headless::fire(ctl::com_settings);
     },
     stop_only, true, After::panel_kept},
    {"close_panel_button",
     [](const Going &r) { return headless::fire(r.dc ? ctl::exit_dc_driving : ctl::exit_running); },
     [](const Going &r) { return r.close; }, true, After::panel_hidden},
    {"close_panel_menu",
     [](const Going &r) { return headless::select(item::exit_panel(bar_of(r))); },
     [](const Going &r) { return r.close; }, true, After::panel_hidden},
    {"panel_window_close", [](const Going &r) { return headless::close_request(panel_of(r)); },
     [](const Going &r) { return r.close; }, true, After::panel_hidden},
};

struct Case {
    const Going *going;
    const Action *action;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.going->name << "_" << c.action->name; }

std::vector<Case> every_case()
{
    std::vector<Case> cases;
    for (const Going &r : runs)
        for (const Action &a : actions)
            cases.push_back({&r, &a});
    return cases;
}

struct RunStateTest : GyrovanTest, ::testing::WithParamInterface<Case> {
    const Going &going() { return *GetParam().going; }
    const Action &action() { return *GetParam().action; }

    void SetUp() override
    {
        GyrovanTest::SetUp();
        ui::set_int(ctl::com_settings, 1);
        type_stepper_parameters();
        ASSERT_TRUE(headless::fire(ctl::connect));
        ASSERT_TRUE(board_linked());
        if (going().dc) {
            // connected, Motor > DC motors shows the DC panel
            ASSERT_TRUE(headless::select(item::dc_menu));
            ASSERT_TRUE(headless::panel_visible(Panel::dc));
        }
        // the table's first move is under way for all of the action
        headless::board().bell_delay = 10.0;
        going().start();
        // the settings the loads read back: this very set-up
        save_silent_2();
        std::filesystem::copy_file(files::full_path("Gyrovan.ini"),
                                   files::full_path("Default_Gyrovan.ini"));
        ASSERT_NE(what_runs(), runs_nothing);
        headless::clear_popups();
    }
    Lines since(std::size_t first)
    {
        Lines all = sent();
        return Lines(all.begin() + static_cast<std::ptrdiff_t>(first), all.end());
    }
};

TEST_P(RunStateTest, WhatRunsIsStoppedFirstAndNoPanelShowsARunNobodyCanStop)
{
    const std::size_t first = sent().size();
    if (action().locked_menu && headless::bar_dimmed(bar_of(going()))) {
        // the run keeps the panel, and its Stop
        EXPECT_FALSE(action().act(going()));
        EXPECT_TRUE(since(first).empty());
        EXPECT_NE(what_runs(), runs_nothing);
        EXPECT_TRUE(headless::panel_visible(panel_of(going())));
        return;
    }
    ASSERT_TRUE(action().act(going()));

    const Lines expected = action().lines(going());
    const Lines got = since(first);
    if (action().whole) {
        EXPECT_EQ(got, expected);
    } else {
        ASSERT_GE(got.size(), expected.size());
        EXPECT_EQ(Lines(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(expected.size())),
                  expected);
    }
    // nothing was started again
    for (const char *start : {"go", "ona", "onb"})
        EXPECT_EQ(std::count(got.begin(), got.end(), start), 0) << start;
    EXPECT_EQ(std::count_if(got.begin(), got.end(),
                            [](const std::string &l) { return l.starts_with("m "); }),
              0);
    if (action().exits) {
        EXPECT_GE(headless::quit_count(), 1);
        EXPECT_EQ(log_records().back(), "off");
        EXPECT_FALSE(serial::is_open(1));
        return;
    }
    EXPECT_EQ(what_runs(), runs_nothing);
    EXPECT_EQ(dc_running1, 0);
    EXPECT_EQ(dc_running2, 0);

    if (going().dc) {
        EXPECT_TRUE(ui::dimmed(ctl::stop_dc1));
        EXPECT_TRUE(ui::dimmed(ctl::stop_dc2));
    } else {
        EXPECT_EQ(ui::get_text(ctl::run_state), "STOP");
        EXPECT_TRUE(ui::dimmed(ctl::stop));
        EXPECT_TRUE(ui::dimmed(ctl::stop_index));
    }
    for (Bar b : {Bar::main, Bar::stepper, Bar::dc})
        EXPECT_FALSE(headless::bar_dimmed(b)) << static_cast<int>(b);

    const bool linked = action().after != After::panel_unlinked;
    EXPECT_EQ(board_linked(), linked);
    EXPECT_EQ(ui::dimmed(ctl::run), !linked);
    EXPECT_EQ(ui::dimmed(ctl::run_dc1), !linked);
    EXPECT_EQ(ui::dimmed(ctl::run_dc2), !linked);
    // Home moves the motor too: like Run it waits for a linked board.
    EXPECT_EQ(ui::dimmed(ctl::home), !linked);
    EXPECT_EQ(ui::dimmed(ctl::disable), !linked);
    // No move is left under way for Run index to wait for.
    EXPECT_EQ(ui::dimmed(ctl::run_index), !linked);

    switch (action().after) {
    case After::panel_hidden:
        EXPECT_FALSE(headless::panel_visible(Panel::stepper));
        EXPECT_FALSE(headless::panel_visible(Panel::dc));
        break;
    case After::panel_kept:
    case After::stepper_set_up:
    case After::panel_unlinked: {
        const Panel shown =
            action().after == After::stepper_set_up ? Panel::stepper : panel_of(going());
        EXPECT_TRUE(headless::panel_visible(shown));
        EXPECT_FALSE(headless::panel_visible(shown == Panel::dc ? Panel::stepper : Panel::dc));
        break;
    }
    case After::other_panel:
        EXPECT_FALSE(headless::panel_visible(panel_of(going())));
        EXPECT_TRUE(headless::panel_visible(going().dc ? Panel::stepper : Panel::dc));
        break;
    }

    // The stopped move's bell, or its due time, gives Run index back, and
    // starts nothing.
    const std::size_t before = sent().size();
    headless::inject(headless::now() + 10.0, "\x07");
    headless::advance(40.0);
    const Lines late = since(before);
    EXPECT_EQ(std::count_if(late.begin(), late.end(),
                            [](const std::string &l) { return l.starts_with("m "); }),
              0);
    EXPECT_EQ(ui::dimmed(ctl::run_index), !linked);
}

INSTANTIATE_TEST_SUITE_P(WhatRunsByAction, RunStateTest, ::testing::ValuesIn(every_case()),
                         [](const auto &info) {
                             return std::string(info.param.going->name) + "_" +
                                    info.param.action->name;
                         });
} // namespace

namespace {
// ---- the board not linked -------------------------------------------------

struct LinkLoss {
    const char *name;
    std::function<void()> lose; // from a connected board
};

void PrintTo(const LinkLoss &c, std::ostream *os) { *os << c.name; }

// After each, nothing can drive the board: Disconnect, a connection attempt
// the board does not answer, one whose port does not open.
const LinkLoss losses[] = {
    {"disconnect", [] { ASSERT_TRUE(headless::select(item::disconnect(Bar::main))); }},
    {"silent_board_at_connect",
     [] {
         headless::board().silent = true;
         ASSERT_TRUE(headless::fire(ctl::connect));
         ui::hide_panel(Panel::link_failed);
     }},
    {"port_not_opening_at_connect",
     [] {
         headless::fail_open("busy");
         ASSERT_TRUE(headless::fire(ctl::connect));
         ui::hide_panel(Panel::link_failed);
     }},
};

struct NotLinkedTest : GyrovanTest, ::testing::WithParamInterface<LinkLoss> {
    void SetUp() override
    {
        GyrovanTest::SetUp();
        ui::set_int(ctl::com_settings, 1);
        type_stepper_parameters();
        ASSERT_TRUE(headless::fire(ctl::connect));
        ASSERT_TRUE(headless::fire(ctl::run));
    }
};

TEST_P(NotLinkedTest, RunControlsAreDimmedThePanelShowsStopAndCloseSendsNothing)
{
    GetParam().lose();
    EXPECT_FALSE(board_linked());
    EXPECT_EQ(ui::get_text(ctl::run_state), "STOP");
    for (const Ctrl &c : {ctl::run, ctl::run_index, ctl::stop, ctl::stop_index, ctl::home,
                          ctl::disable, ctl::run_dc1, ctl::run_dc2, ctl::stop_dc1, ctl::stop_dc2})
        EXPECT_TRUE(ui::dimmed(c)) << c.name;
    EXPECT_TRUE(headless::panel_visible(Panel::stepper));

    // where no port is open, closing the panel sends nothing and raises nothing
    if (serial::is_open(1))
        return;
    const std::size_t lines = sent().size();
    const std::size_t records = log_records().size();
    ASSERT_TRUE(headless::select(item::exit_panel(Bar::stepper)));
    EXPECT_FALSE(headless::panel_visible(Panel::stepper));
    EXPECT_EQ(sent().size(), lines);
    EXPECT_EQ(log_records().size(), records);
    EXPECT_FALSE(headless::panel_visible(Panel::link_failed));
    EXPECT_FALSE(ui::dimmed(ctl::stepper_button));

    dc_2();
    ui::display_panel(Panel::dc);
    ASSERT_TRUE(headless::fire(ctl::exit_dc_driving));
    EXPECT_EQ(sent().size(), lines);
    EXPECT_FALSE(headless::panel_visible(Panel::link_failed));
}

TEST_P(NotLinkedTest, ConnectingAgainGivesTheRunControlsBack)
{
    GetParam().lose();
    headless::board().silent = false;
    headless::allow_open();
    ASSERT_TRUE(headless::fire(ctl::connect));
    EXPECT_TRUE(board_linked());
    for (const Ctrl &c :
         {ctl::run, ctl::run_index, ctl::home, ctl::disable, ctl::run_dc1, ctl::run_dc2})
        EXPECT_FALSE(ui::dimmed(c)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Losses, NotLinkedTest, ::testing::ValuesIn(losses),
                         [](const auto &info) { return std::string(info.param.name); });

// In indexing mode too nothing can start or be pressed in vain: the speed
// Stop, Disable and Home wait for a linked board like Run and Run index.
TEST_F(GyrovanTest, AfterDisconnectInIndexingModeNoRunControlIsLive)
{
    ui::set_int(ctl::com_settings, 1);
    type_stepper_parameters();
    ASSERT_TRUE(headless::fire(ctl::connect));
    ASSERT_TRUE(headless::fire(ctl::speed_side_button));
    headless::control(ctl::step_inputs[0]).value = 200;
    ASSERT_TRUE(headless::fire(ctl::run_index));
    ASSERT_TRUE(headless::select(item::disconnect(Bar::stepper)));
    for (const Ctrl &c :
         {ctl::run, ctl::stop, ctl::run_index, ctl::stop_index, ctl::home, ctl::disable})
        EXPECT_TRUE(ui::dimmed(c)) << c.name;
    EXPECT_EQ(ui::get_text(ctl::run_state), "STOP");
    EXPECT_TRUE(headless::popups().empty());
}

// With the board's answers ignored there is no acknowledge to go by: the
// set-up itself links it, and the panels can be tried without a board.
TEST_F(GyrovanTest, IgnoringTheBoardsAnswersTheSetUpLinksIt)
{
    ignore_KR4_connection = 1;
    headless::fail_open("no such device");
    ui::set_int(ctl::com_settings, 1);
    ASSERT_TRUE(headless::fire(ctl::connect));
    EXPECT_TRUE(board_linked());
    EXPECT_TRUE(headless::panel_visible(Panel::stepper));
    EXPECT_FALSE(ui::dimmed(ctl::run));
}

// ---- the stopped move's bell ----------------------------------------------

struct MoveEnd {
    const char *name;
    std::function<void()> act;
};

void PrintTo(const MoveEnd &c, std::ostream *os) { *os << c.name; }

// Each of these ends the board's move, so no bell is to come.
const MoveEnd move_ends[] = {
    {"home", [] { ASSERT_TRUE(headless::fire(ctl::home)); }},
    {"disable", [] { ASSERT_TRUE(headless::fire(ctl::disable)); }},
    {"connect", [] { ASSERT_TRUE(headless::fire(ctl::connect)); }},
    {"close_and_reopen",
     [] {
         ASSERT_TRUE(headless::fire(ctl::exit_running));
         ASSERT_TRUE(headless::select(item::stepper_menu));
     }},
    {"typed_reset",
     [] {
         ui::set_text(ctl::send_direct_command, "reset");
         ASSERT_TRUE(headless::fire(ctl::send_direct_command));
     }},
};

struct StoppedMoveTest : GyrovanTest, ::testing::WithParamInterface<MoveEnd> {};

TEST_P(StoppedMoveTest, RunIndexWaitsOnlyUntilTheBoardEndsTheMove)
{
    ui::set_int(ctl::com_settings, 1);
    type_stepper_parameters();
    ASSERT_TRUE(headless::fire(ctl::connect));
    headless::board().bell_delay = 30.0;
    headless::control(ctl::step_inputs[0]).value = 3000;
    ASSERT_TRUE(headless::fire(ctl::speed_side_button));
    ASSERT_TRUE(headless::fire(ctl::run_index));
    ASSERT_TRUE(headless::fire(ctl::stop_index));
    // the move goes on at the board: a stale bell must not start the next run
    EXPECT_TRUE(ui::dimmed(ctl::run_index));

    GetParam().act();
    EXPECT_FALSE(ui::dimmed(ctl::run_index));
    EXPECT_EQ(ui::get_text(ctl::stopped_move_note), "");
}

INSTANTIATE_TEST_SUITE_P(MoveEnds, StoppedMoveTest, ::testing::ValuesIn(move_ends),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- the motor type choice while connected --------------------------------

TEST_F(GyrovanTest, WhileConnectedAMotorTypeChoiceShowsItsPanelEvenWhenNoneShows)
{
    ui::set_int(ctl::com_settings, 1);
    ASSERT_TRUE(headless::fire(ctl::connect));
    ASSERT_TRUE(headless::fire(ctl::exit_running));
    ASSERT_FALSE(headless::panel_visible(Panel::stepper));

    ASSERT_FALSE(ui::dimmed(ctl::dc_button));
    ASSERT_TRUE(headless::fire(ctl::dc_button));
    EXPECT_TRUE(headless::panel_visible(Panel::dc));
    EXPECT_FALSE(headless::panel_visible(Panel::stepper));

    ASSERT_TRUE(headless::fire(ctl::exit_dc_driving));
    ASSERT_TRUE(headless::select(item::stepper_menu));
    EXPECT_TRUE(headless::panel_visible(Panel::stepper));
    EXPECT_FALSE(headless::panel_visible(Panel::dc));

    // a download hid it: the choice brings it back without a new connection
    ASSERT_TRUE(headless::fire(ctl::fw_upgrade));
    ASSERT_FALSE(headless::panel_visible(Panel::stepper));
    const std::size_t lines = sent().size();
    ASSERT_TRUE(headless::select(item::stepper_menu));
    EXPECT_TRUE(headless::panel_visible(Panel::stepper));
    EXPECT_EQ(sent().size(), lines);

    // not connected: a choice shows no panel, as after start-up
    ASSERT_TRUE(headless::select(item::disconnect(Bar::main)));
    ASSERT_TRUE(headless::fire(ctl::exit_running));
    ASSERT_TRUE(headless::select(item::dc_menu));
    EXPECT_FALSE(headless::panel_visible(Panel::dc));
    EXPECT_FALSE(headless::panel_visible(Panel::stepper));
}

// ---- nothing after the exit -----------------------------------------------

// The main window and the stepper window asked to close together (a logout):
// the stepper's request comes while the exit's "off" waits for its answer.
TEST_F(GyrovanTest, WhatWasHeldBehindTheExitIsDropped)
{
    ui::set_int(ctl::com_settings, 1);
    ASSERT_TRUE(headless::fire(ctl::connect));
    ASSERT_TRUE(headless::fire(ctl::run));
    headless::at_time(headless::now() + 0.01, [] {
        EXPECT_TRUE(headless::close_request(Panel::stepper));
        headless::fire(ctl::run);
        headless::escape();
        headless::inject(headless::now(), "\x07");
    });
    ASSERT_TRUE(headless::close_request(Panel::main));
    headless::advance(5.0);

    const Lines lines = sent();
    const Lines records = log_records();
    EXPECT_EQ(lines.back(), "off");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "off"), 1);
    EXPECT_EQ(records, lines);
    EXPECT_FALSE(headless::fire(ctl::run)) << "nothing runs once the exit began";
}
} // namespace
