// DC channels: lines sent by run, stop, voltage and direction, and what the panel shows.
#include "tests/support/fixture.h"

#include "dc/dc.h"
#include "platform/headless/headless.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {
using Lines = std::vector<std::string>;

// One channel's controls and state, so each behaviour is checked once for both.
struct Channel {
    // Used in test names, in failure messages and in the expected announcements, where "A" gives
    // "Channel A running".
    const char *name;
    Ctrl run, stop, direction, voltage;
    // These point at the program's own variables, so a test that reads through them after an event
    // sees what the callback stored.
    std::int32_t *dir, *volt, *running, *brake;
    // The direction and voltage words end in a space so that a number can be appended directly:
    // "dira " and "1" give "dira 1". off_line is already a complete line.
    const char *dir_word, *volt_word, *off_line;
};

// The test parameters hold the addresses of these two objects, so they need to live as long as the
// program.
const Channel channel_a{"A",           ctl::run_dc1, ctl::stop_dc1, ctl::dir_dc1,
                        ctl::voltage1, &dir1,        &voltage_dc1,  &dc_running1,
                        &brake1,       "dira ",      "dca ",        "offa"};
const Channel channel_b{"B",           ctl::run_dc2, ctl::stop_dc2, ctl::dir_dc2,
                        ctl::voltage2, &dir2,        &voltage_dc2,  &dc_running2,
                        &brake2,       "dirb ",      "dcb ",        "offb"};

// Test names and failure messages show the channel, not the bytes of the case.
void PrintTo(const Channel *c, std::ostream *os) { *os << "channel " << c->name; }

// Not the opposite of no_bar_dimmed(): with one bar dimmed and two not, both return false. Tests
// that check both therefore catch a partly dimmed state.
bool all_bars_dimmed()
{
    return headless::bar_dimmed(Bar::main) && headless::bar_dimmed(Bar::stepper) &&
           headless::bar_dimmed(Bar::dc);
}

bool no_bar_dimmed()
{
    return !headless::bar_dimmed(Bar::main) && !headless::bar_dimmed(Bar::stepper) &&
           !headless::bar_dimmed(Bar::dc);
}

bool motor_type_buttons_dimmed()
{
    return headless::control(ctl::stepper_button).dimmed &&
           headless::control(ctl::dc_button).dimmed;
}

// Starts each test with a connected board, both channels stopped and different settings for A and
// B, so a value taken from the wrong channel shows up in the lines.
class DcChannels : public GyrovanTest {
  protected:
    void SetUp() override
    {
        // The base set-up resets the program's variables, so the values below have to be written
        // after it. sent_before stays 0 here: a test that never calls clear_lines() counts on
        // connect_board() leaving no lines on record.
        GyrovanTest::SetUp();
        connect_board();
        current_dc1 = 2;
        current_dc2 = 3;
        // Written straight into the controls without firing them. The program's variables keep
        // their reset value 0 until a callback reads the panel, which is what the Run tests look
        // for.
        headless::control(ctl::dir_dc1).value = 1;
        headless::control(ctl::voltage1).value = 40;
        headless::control(ctl::dir_dc2).value = 0;
        headless::control(ctl::voltage2).value = 75;
        // as the panel first shows: both channels stopped
        headless::control(ctl::stop_dc1).dimmed = true;
        headless::control(ctl::stop_dc2).dimmed = true;
    }

    // Starts a channel and forgets the lines it sent.
    void start(const Channel &c)
    {
        ASSERT_TRUE(headless::fire(c.run));
        clear_lines();
    }

    // Erases nothing; it only moves the mark from which new_lines() counts.
    void clear_lines() { sent_before = headless::line_texts().size(); }
    // Lines the board received since the last clear_lines().
    Lines new_lines() const
    {
        // One local copy supplies both iterators. With five lines on record at the mark and "offa"
        // sent since, the result is just {"offa"}.
        Lines all = headless::line_texts();
        return {all.begin() + static_cast<std::ptrdiff_t>(sent_before), all.end()};
    }

    std::size_t sent_before = 0;
};

// Expected lines: channel A sends its duty before the limits, channel B after
// them; both send the A limit before the B limit.
struct RunCase {
    const Channel *channel;
    Lines lines;
};

void PrintTo(const RunCase &r, std::ostream *os) { *os << "channel " << r.channel->name; }

class DcRun : public DcChannels, public ::testing::WithParamInterface<RunCase> {};

TEST_P(DcRun, SendsItsLinesInOrderAndShowsTheChannelRunning)
{
    const Channel &c = *GetParam().channel;
    ASSERT_TRUE(headless::fire(c.run));

    EXPECT_EQ(new_lines(), GetParam().lines);
    EXPECT_EQ(*c.running, 1);
    // Run has to fetch direction and voltage from the panel itself: for channel A the variables go
    // from 0 to 1 and 40.
    EXPECT_EQ(*c.dir, headless::control(c.direction).value);
    EXPECT_EQ(*c.volt, headless::control(c.voltage).value);
    EXPECT_TRUE(headless::control(c.run).dimmed);
    EXPECT_FALSE(headless::control(c.stop).dimmed);
    EXPECT_TRUE(all_bars_dimmed());
    EXPECT_TRUE(motor_type_buttons_dimmed());
    // Run is dimmed by now, so focus is expected on the button that can still be used.
    EXPECT_EQ(headless::focus(), c.stop);
}

INSTANTIATE_TEST_SUITE_P(
    EachChannel, DcRun,
    ::testing::Values(RunCase{&channel_a, {"dira 1", "dca 40", "ilima 2", "ilimb 3", "ona"}},
                      RunCase{&channel_b, {"ilima 2", "ilimb 3", "dirb 0", "dcb 75", "onb"}}),
    [](const auto &info) { return std::string(info.param.channel->name); });

class DcEachChannel : public DcChannels, public ::testing::WithParamInterface<const Channel *> {};

TEST_P(DcEachChannel, StopSendsOffClearsRunningAndBrakeAndFocusesRun)
{
    const Channel &c = *GetParam();
    // The brake value is planted after the start, so the 0 checked below must come from Stop and
    // not from Run.
    start(c);
    *c.brake = 5;

    ASSERT_TRUE(headless::fire(c.stop));

    EXPECT_EQ(new_lines(), Lines{c.off_line});
    EXPECT_EQ(*c.running, 0);
    EXPECT_EQ(*c.brake, 0);
    EXPECT_FALSE(headless::control(c.run).dimmed);
    EXPECT_TRUE(headless::control(c.stop).dimmed);
    // Holds because the other channel was never started; DcStopMenuBars covers the cases where it
    // was.
    EXPECT_TRUE(no_bar_dimmed());
    // only leaving the panel gives the motor type back
    EXPECT_TRUE(motor_type_buttons_dimmed());
    EXPECT_EQ(headless::focus(), c.run);
}

// The buttons' dimming is all a sighted user sees of a run: a listener hears
// each start and stop, and a voltage change says nothing.
TEST_P(DcEachChannel, RunAndStopAreAnnouncedOnTheDcPanel)
{
    const Channel &c = *GetParam();
    const std::string channel = std::string("Channel ") + c.name;
    ASSERT_TRUE(headless::fire(c.run));
    // Fired between start and stop because the whole announcement list is compared: one extra
    // entry for the voltage would fail the test.
    ASSERT_TRUE(headless::fire(c.voltage));
    ASSERT_TRUE(headless::fire(c.stop));
    EXPECT_EQ(headless::announcements(),
              (std::vector<headless::Announcement>{{Panel::dc, channel + " running"},
                                                   {Panel::dc, channel + " stopped"}}));
}

TEST_P(DcEachChannel, VoltageSendsDirectionAndVoltageWhetherRunningOrNot)
{
    const Channel &c = *GetParam();
    // The direction control is not touched in this test, so one string serves both expectations.
    const std::string dir = std::to_string(headless::control(c.direction).value);
    headless::control(c.voltage).value = 12;

    ASSERT_TRUE(headless::fire(c.voltage));
    EXPECT_EQ(new_lines(), (Lines{c.dir_word + dir, std::string(c.volt_word) + "12"}));
    EXPECT_EQ(*c.volt, 12);

    // start() also moves the mark, which keeps the lines of the first voltage change and of Run
    // out of the second comparison.
    start(c);
    headless::control(c.voltage).value = 100;
    ASSERT_TRUE(headless::fire(c.voltage));
    EXPECT_EQ(new_lines(), (Lines{c.dir_word + dir, std::string(c.volt_word) + "100"}));
}

TEST_P(DcEachChannel, DirectionSendsOnlyWhileRunning)
{
    const Channel &c = *GetParam();
    const std::int32_t before = *c.dir;
    // Flips a control that holds 0 or 1: A goes from 1 to 0, B from 0 to 1.
    headless::control(c.direction).value = 1 - headless::control(c.direction).value;

    ASSERT_TRUE(headless::fire(c.direction));
    EXPECT_TRUE(new_lines().empty());
    EXPECT_EQ(*c.dir, before);

    // Run picks up the flipped direction, so it is flipped once more to give the event a new
    // value. For A that is 0 at the start and then 1, and the lines are "dira 1" and "dca 40".
    start(c);
    headless::control(c.direction).value = 1 - headless::control(c.direction).value;
    ASSERT_TRUE(headless::fire(c.direction));
    const std::string volt = std::to_string(headless::control(c.voltage).value);
    EXPECT_EQ(new_lines(), (Lines{c.dir_word + std::to_string(headless::control(c.direction).value),
                                  c.volt_word + volt}));
    EXPECT_EQ(*c.dir, headless::control(c.direction).value);
}

TEST_P(DcEachChannel, IgnoresEventsOtherThanCommit)
{
    const Channel &c = *GetParam();
    // Run is fired first; had it acted on the event, the lines, the running flag and its dimming
    // would all show it.
    for (const Ctrl &control : {c.run, c.voltage, c.direction, c.stop})
        headless::fire(control, Event::other);
    EXPECT_TRUE(new_lines().empty());
    EXPECT_EQ(*c.running, 0);
    EXPECT_FALSE(headless::control(c.run).dimmed);
}

INSTANTIATE_TEST_SUITE_P(EachChannel, DcEachChannel, ::testing::Values(&channel_a, &channel_b),
                         [](const auto &info) { return std::string(info.param->name); });

// A stop gives the menu bars back only when the other channel is stopped,
// or when the two are driven in parallel.
struct StopCase {
    const char *name;
    std::int32_t parallel;
    const Channel *stopped;
    const Channel *other; // running too when not null
    bool bars_dimmed_after;
};

void PrintTo(const StopCase &s, std::ostream *os) { *os << s.name; }

class DcStopMenuBars : public DcChannels, public ::testing::WithParamInterface<StopCase> {};

TEST_P(DcStopMenuBars, FollowTheOtherChannelAndParallel)
{
    const StopCase &s = GetParam();
    // Set after SetUp, whose reset puts parallel back to 0, and before either channel starts.
    parallel = s.parallel;
    start(*s.stopped);
    if (s.other != nullptr)
        start(*s.other);

    ASSERT_TRUE(headless::fire(s.stopped->stop));
    // Both predicates are checked, so a stop that gives back only some of the bars fails either
    // way.
    EXPECT_EQ(all_bars_dimmed(), s.bars_dimmed_after);
    EXPECT_EQ(no_bar_dimmed(), !s.bars_dimmed_after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DcStopMenuBars,
    ::testing::Values(StopCase{"A_alone", 0, &channel_a, nullptr, false},
                      StopCase{"B_alone", 0, &channel_b, nullptr, false},
                      StopCase{"A_while_B_runs", 0, &channel_a, &channel_b, true},
                      StopCase{"B_while_A_runs", 0, &channel_b, &channel_a, true},
                      StopCase{"A_while_B_runs_parallel", 1, &channel_a, &channel_b, false},
                      StopCase{"B_while_A_runs_parallel", 1, &channel_b, &channel_a, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DcChannels, StoppingTheSecondChannelGivesTheMenuBarsBack)
{
    start(channel_a);
    start(channel_b);
    ASSERT_TRUE(headless::fire(ctl::stop_dc1));
    // B still runs, so the bars must still be dimmed here; otherwise the check after the second
    // stop would prove nothing.
    ASSERT_TRUE(all_bars_dimmed());

    ASSERT_TRUE(headless::fire(ctl::stop_dc2));
    EXPECT_TRUE(no_bar_dimmed());
}

TEST_F(DcChannels, ExitWithBothRunningStopsBothAndLaterDirectionSendsNothing)
{
    // Shown first so that the later check sees Exit hide the panel.
    ui::display_panel(Panel::dc);
    start(channel_a);
    start(channel_b);
    // Nonzero values show that Exit, unlike a channel's own Stop, leaves the brake variables
    // alone.
    brake1 = 4;
    brake2 = 7;

    ASSERT_TRUE(headless::fire(ctl::exit_dc_driving));

    EXPECT_EQ(new_lines(), (Lines{"offa", "offb"}));
    EXPECT_EQ(dc_running1, 0);
    EXPECT_EQ(dc_running2, 0);
    EXPECT_EQ(brake1, 4);
    EXPECT_EQ(brake2, 7);
    for (const Channel *c : {&channel_a, &channel_b}) {
        EXPECT_FALSE(headless::control(c->run).dimmed) << c->name;
        EXPECT_TRUE(headless::control(c->stop).dimmed) << c->name;
    }
    EXPECT_FALSE(headless::panel_visible(Panel::dc));
    EXPECT_TRUE(no_bar_dimmed());
    EXPECT_FALSE(headless::control(ctl::stepper_button).dimmed);
    EXPECT_FALSE(headless::control(ctl::dc_button).dimmed);

    // With both running flags at 0, a direction event must send nothing, just as before the first
    // start.
    clear_lines();
    ASSERT_TRUE(headless::fire(ctl::dir_dc1));
    ASSERT_TRUE(headless::fire(ctl::dir_dc2));
    EXPECT_TRUE(new_lines().empty());
}

// The same exit as above except for the visible stepper panel: the menu bars come back, but the
// motor type buttons stay dimmed.
TEST_F(DcChannels, ExitWhileTheStepperPanelIsVisibleKeepsTheMotorTypeButtonsDimmed)
{
    ui::display_panel(Panel::stepper);
    start(channel_a);

    ASSERT_TRUE(headless::fire(ctl::exit_dc_driving));

    EXPECT_TRUE(motor_type_buttons_dimmed());
    EXPECT_TRUE(no_bar_dimmed());
    // Only A was started, yet "offb" is sent as well: Exit switches off both channels whatever
    // their state.
    EXPECT_EQ(new_lines(), (Lines{"offa", "offb"}));
}

TEST_F(DcChannels, GetAllDcControlsReadsTheFourValuesAndSendsNothing)
{
    // The variables are still 0 from the reset, so 1, 40 and 75 can only come from this call
    // reading the panel.
    get_all_dc_controls();
    EXPECT_EQ(dir1, 1);
    EXPECT_EQ(voltage_dc1, 40);
    EXPECT_EQ(dir2, 0);
    EXPECT_EQ(voltage_dc2, 75);
    EXPECT_TRUE(new_lines().empty());
}
} // namespace
