// Motion parameters: panel reads, derived ramp values, parameter callbacks and the speed limit.
#include "tests/support/fixture.h"

#include "link/link.h"
#include "stepper/stepper.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using headless::control;

// Each test starts with a connected board. Tests that expect no lines rely on connecting leaving
// none in sent(), and those that expect 0 in a global rely on the stepper variables starting at 0.
struct ParametersTest : GyrovanTest {
    void SetUp() override
    {
        GyrovanTest::SetUp();
        connect_board();
    }

    // The user having typed these into the stepper panel.
    static void type(int running_speed, int accel, int decel)
    {
        // Writing the value field goes round the clamping that ui::set_int does, so a test can
        // place a 0 or 2000000000 that the input would not accept. The globals follow only when
        // the test calls a routine or fires a control.
        control(ctl::running_speed).value = running_speed;
        control(ctl::acceleration_rate).value = accel;
        control(ctl::deceleration_rate).value = decel;
    }
};

// ---- derived values --------------------------------------------------------

struct Derived {
    const char *name;
    int input_speed, accel, decel;
    // The speed the program works with, which differs from the typed one only for 0. That counts
    // as 1, so at rate 4 the time is 1 / 4 = 0.25 s and the steps are 1 × 0.25 / 2 = 0.125, cut to
    // 0.
    int speed;
    double accel_time;
    // Cut, not rounded: speed 500 at rate 300 takes 1.667 s, and 500 × 1.667 / 2 = 416.67 gives
    // 416.
    int acc_steps;
    double decel_time;
    int dec_steps;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name on a failure
// instead of the raw bytes of the struct.
void PrintTo(const Derived &c, std::ostream *os) { *os << c.name; }

// A positive double divided by 0 gives this, so a rate of 0 means an infinite time. The steps for
// such a ramp are expected to be 0, while a finite but huge product goes to the largest int.
constexpr double inf = std::numeric_limits<double>::infinity();

// Times are the IEEE quotients; steps are speed × time / 2 truncated. The
// first three rows are the worked examples of the motion parameter design.
const Derived derived_cases[] = {
    {"worked_300_600_200", 300, 600, 200, 300, 0.5, 75, 1.5, 225},
    {"truncates_416_67", 500, 300, 300, 500, 1.6666666666666667, 416, 1.6666666666666667, 416},
    // 6 / 9 = 0.6666666666666666 and 6 × that is exactly 4.0 in doubles
    {"speed_6_rate_9_gives_2", 6, 9, 9, 6, 0.6666666666666666, 2, 0.6666666666666666, 2},
    {"half_a_step_truncates_to_0", 1, 1, 1, 1, 1.0, 0, 1.0, 0},
    {"speed_0_counts_as_1", 0, 4, 2, 1, 0.25, 0, 0.5, 0},
    {"accel_rate_0_is_infinite", 300, 0, 200, 300, inf, 0, 1.5, 225},
    {"decel_rate_0_is_infinite", 300, 600, 0, 300, 0.5, 75, inf, 0},
    {"negative_rate_negative_time", 300, -600, 600, 300, -0.5, -75, 0.5, 75},
    // only a settings file can put this in the input; steps saturate
    {"huge_speed_saturates_steps", 2000000000, 1, 1, 2000000000, 2e9,
     std::numeric_limits<int>::max(), 2e9, std::numeric_limits<int>::max()},
};

struct DerivedTest : ParametersTest, ::testing::WithParamInterface<Derived> {};

// Calls get_all_controls directly and checks the globals before the displays, so a failure tells a
// wrong calculation from a right value that was not shown.
TEST_P(DerivedTest, ComputedAndShown)
{
    const Derived &d = GetParam();
    type(d.input_speed, d.accel, d.decel);

    get_all_controls();

    EXPECT_EQ(speed, d.speed);
    EXPECT_EQ(accel_rate, d.accel);
    EXPECT_EQ(decel_rate, d.decel);
    // exact comparisons: the values must be the plain double results
    EXPECT_EQ(accel_time, d.accel_time);
    EXPECT_EQ(decel_time, d.decel_time);
    EXPECT_EQ(acc_steps, d.acc_steps);
    EXPECT_EQ(dec_steps, d.dec_steps);

    // The time displays hold a double in number, the step displays an int in value.
    EXPECT_EQ(control(ctl::accel_time_display).number, d.accel_time);
    EXPECT_EQ(control(ctl::decel_time_display).number, d.decel_time);
    EXPECT_EQ(control(ctl::accel_steps_display).value, d.acc_steps);
    EXPECT_EQ(control(ctl::decel_steps_display).value, d.dec_steps);

    // the input keeps what the user typed, even 0
    EXPECT_EQ(control(ctl::running_speed).value, d.input_speed);
    EXPECT_TRUE(sent().empty());
}

// GoogleTest builds the test names from these, so each row's name must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Parameters, DerivedTest, ::testing::ValuesIn(derived_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// The test backend's inputs hold what the window's hold: the forms' ranges
// (running speed 1 to 10000, steps 0 to 65535, rates from 1), so a value the
// program writes is clamped as a spin box clamps it.
TEST_F(ParametersTest, InputsHoldTheirFormsRangesAsInTheWindow)
{
    const struct {
        Ctrl input;
        int written;
        int read;
    } cases[] = {
        {ctl::running_speed, 20000, 10000},  {ctl::running_speed, 0, 1},
        {ctl::step_inputs[0], 70000, 65535}, {ctl::wait_inputs[11], -5, 0},
        {ctl::acceleration_rate, 0, 1},      {ctl::deceleration_rate, 250, 250},
    };
    for (const auto &c : cases) {
        // Goes through ui::set_int on purpose, since a direct write to the value field would skip
        // the clamp. For example, 70000 in a step input reads back as 65535, and -5 in a wait
        // input as 0.
        ui::set_int(c.input, c.written);
        EXPECT_EQ(ui::get_int(c.input), c.read) << c.input.name << " " << c.written;
    }
    EXPECT_EQ(ui::maximum(ctl::running_speed), 10000);
}

TEST_F(ParametersTest, ReadsDirectionTableAndLoopBox)
{
    // A 2 rather than 0 or 1 shows that the selection is copied as it is and not reduced to
    // forward or reverse.
    control(ctl::direction_selection).value = 2;
    // Every cell gets its own number, so a swapped row or column shows up. The inputs count from 0
    // and the tables from 1: row 1 is step_inputs[0] with 101 and must arrive in steps[1].
    for (std::size_t row = 1; row <= 12; ++row) {
        control(ctl::step_inputs[row - 1]).value = static_cast<int>(100 + row);
        control(ctl::wait_inputs[row - 1]).value = static_cast<int>(200 + row);
    }
    control(ctl::index_loop).value = 1;
    type(300, 600, 200);

    get_all_controls();

    EXPECT_EQ(direction, 2);
    // row numbers are the table indexes; index 0 is not a row
    EXPECT_EQ(steps[0], 0);
    EXPECT_EQ(wait[0], 0);
    for (std::size_t row = 1; row <= 12; ++row) {
        EXPECT_EQ(steps[row], static_cast<int>(100 + row)) << "row " << row;
        EXPECT_EQ(wait[row], static_cast<int>(200 + row)) << "row " << row;
    }
    // The element after the last row must stay 0, which catches a read loop that runs one row too
    // far.
    EXPECT_EQ(steps[13], 0);
    EXPECT_EQ(wait[13], 0);
    EXPECT_EQ(index_looped, 1);
    EXPECT_TRUE(sent().empty());
}

// ---- callbacks -------------------------------------------------------------

struct CallbackCase {
    const char *name;
    Ctrl control;
    int direction;
    // The complete list in sending order; an empty list means the callback must send nothing.
    std::vector<std::string> lines;
    bool rereads; // derived values follow the panel
    bool redraws;
};

void PrintTo(const CallbackCase &c, std::ostream *os) { *os << c.name; }

// Panel: speed 300, accel 600, decel 200.
const CallbackCase callback_cases[] = {
    {"half_step", ctl::half_step_sel, 1, {"half"}, false, false},
    {"full_step", ctl::full_step_sel, 1, {"full"}, false, false},
    {"forward", ctl::direction_selection, 1, {"for"}, true, false},
    {"reverse_0", ctl::direction_selection, 0, {"rev"}, true, false},
    {"reverse_2", ctl::direction_selection, 2, {"rev"}, true, false},
    {"accel_rate", ctl::acceleration_rate, 1, {"accel 600"}, true, true},
    // all three even when only the speed changed
    {"running_speed", ctl::running_speed, 1, {"accel 600", "decel 200", "speed 300"}, true, true},
    {"decel_rate", ctl::deceleration_rate, 1, {"decel 200"}, true, true},
    {"step_input", ctl::step_inputs[4], 1, {}, true, false},
    {"wait_input", ctl::wait_inputs[11], 1, {}, true, false},
};

struct CallbackTest : ParametersTest, ::testing::WithParamInterface<CallbackCase> {};

// Fires one control with a commit and checks its lines, the command log, the derived values and
// the graphs. The derived values start at 0, so they tell whether the callback read the panel at
// all.
TEST_P(CallbackTest, SendsItsLinesInOrder)
{
    const CallbackCase &c = GetParam();
    type(300, 600, 200);
    control(ctl::direction_selection).value = c.direction;

    ASSERT_TRUE(headless::fire(c.control));

    EXPECT_EQ(sent(), c.lines);
    EXPECT_EQ(log_records(), c.lines);
    // From the panel values, 300 / 600 = 0.5 s and 300 × 0.5 / 2 = 75 steps; for the deceleration,
    // 300 / 200 = 1.5 s and 225 steps.
    EXPECT_EQ(acc_steps, c.rereads ? 75 : 0);
    EXPECT_EQ(dec_steps, c.rereads ? 225 : 0);
    // A redraw leaves two curves on each graph. Without one both stay empty, as no test step
    // before this draws.
    const std::size_t curves = c.redraws ? 2 : 0;
    EXPECT_EQ(headless::curves(ctl::accel_graph).size(), curves);
    EXPECT_EQ(headless::curves(ctl::decel_graph).size(), curves);
}

TEST_P(CallbackTest, IgnoresEventsOtherThanCommit)
{
    const CallbackCase &c = GetParam();
    type(300, 600, 200);
    // Both buttons start off, so a handler that wrongly acted on the event would be seen switching
    // one on.
    control(ctl::half_step_sel).value = 0;
    control(ctl::full_step_sel).value = 0;

    headless::fire(c.control, Event::other);
    headless::fire(c.control, Event::key_press);

    EXPECT_TRUE(sent().empty());
    // The panel holds 300, so a 0 here proves that the panel was not read.
    EXPECT_EQ(speed, 0);
    EXPECT_EQ(stepping_mode, 0);
    EXPECT_EQ(control(ctl::half_step_sel).value, 0);
    EXPECT_TRUE(headless::curves(ctl::accel_graph).empty());
}

INSTANTIATE_TEST_SUITE_P(Parameters, CallbackTest, ::testing::ValuesIn(callback_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ParametersTest, SpeedZeroGoesOutAsOne)
{
    type(0, 600, 200);

    headless::fire(ctl::running_speed);

    // The extra parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces. The typed 0 becomes 1 only in the variable and
    // the line; the input keeps it.
    EXPECT_EQ(sent(), (std::vector<std::string>{"accel 600", "decel 200", "speed 1"}));
    EXPECT_EQ(control(ctl::running_speed).value, 0);
}

// A rate of 0 cannot be typed (the inputs start at 1) but a settings file can
// hold it: the line still goes out with 0.
TEST_F(ParametersTest, RateZeroIsStillSent)
{
    type(300, 0, 200);

    headless::fire(ctl::acceleration_rate);

    EXPECT_EQ(sent(), (std::vector<std::string>{"accel 0"}));
    EXPECT_TRUE(std::isinf(accel_time));
    // Converting an infinite double to int is undefined in C++, so the infinite time has to be
    // caught before the step count is converted.
    EXPECT_EQ(acc_steps, 0);
}

// Unacknowledged lines do not stop a callback: every line goes out.
TEST_F(ParametersTest, SendsEveryLineWhenTheBoardIsSilent)
{
    headless::board().silent = true;
    type(300, 600, 200);

    headless::fire(ctl::running_speed);

    EXPECT_EQ(sent(), (std::vector<std::string>{"accel 600", "decel 200", "speed 300"}));
    // Three lines failed, yet the value is 1: com_error is a flag here, not a count.
    EXPECT_EQ(com_error, 1);
    EXPECT_EQ(headless::curves(ctl::accel_graph).size(), 2u);
}

// ---- step mode and speed limit ---------------------------------------------

struct LimitCase {
    int typed;
    int shown;
};

void PrintTo(const LimitCase &c, std::ostream *os) { *os << "typed_" << c.typed; }

// The ceiling is 10000 steps per second in both step modes.
const LimitCase limit_cases[] = {{9999, 9999}, {10000, 10000}, {10001, 10000}, {50000, 10000}};

// Each row runs through both step mode buttons, as the limit must not depend on which one is
// pressed.
struct StepModeTest : ParametersTest, ::testing::WithParamInterface<LimitCase> {};

TEST_P(StepModeTest, HalfAndFullApplyTheSpeedLimit)
{
    struct Button {
        Ctrl pressed, other;
        int mode;
    };
    // The second pass starts with stepping_mode at 2 from the first, so the 0 it expects must come
    // from the full step handler.
    for (const Button &b : {Button{ctl::half_step_sel, ctl::full_step_sel, 2},
                            Button{ctl::full_step_sel, ctl::half_step_sel, 0}}) {
        SCOPED_TRACE(std::string(b.pressed.name));
        control(ctl::running_speed).value = GetParam().typed;
        // Raised above the ceiling so that the 10000 expected below must have been set by the
        // handler, not left over from before.
        control(ctl::running_speed).maximum = 99999;
        control(b.pressed).value = 0;
        control(b.other).value = 1;
        // A marker that equals none of the typed or shown speeds, so any write to the variable
        // would be noticed.
        speed = 1234;

        headless::fire(b.pressed);

        EXPECT_EQ(control(ctl::running_speed).value, GetParam().shown);
        EXPECT_EQ(control(ctl::running_speed).maximum, 10000);
        EXPECT_EQ(control(b.pressed).value, 1);
        EXPECT_EQ(control(b.other).value, 0);
        EXPECT_EQ(stepping_mode, b.mode);
        // the global follows only at the next panel read
        EXPECT_EQ(speed, 1234);
    }
    // sent() gathers the lines of both passes; each button sends one line and the speed limit adds
    // none.
    EXPECT_EQ(sent(), (std::vector<std::string>{"half", "full"}));
}

INSTANTIATE_TEST_SUITE_P(Parameters, StepModeTest, ::testing::ValuesIn(limit_cases),
                         [](const auto &info) {
                             return "typed_" + std::to_string(info.param.typed);
                         });

// Mode 0 stays 0 and lights the full step button. Any other tested value, such as 3 or -1, ends as
// 2 with the half step button lit.
TEST_F(ParametersTest, SetStepModeShowsTheModeAndOnlyEverLeaves0Or2)
{
    struct Case {
        int before, after, half, full;
    };
    for (const Case &c : {Case{0, 0, 0, 1}, Case{2, 2, 1, 0}, Case{3, 2, 1, 0}, Case{-1, 2, 1, 0},
                          Case{1, 2, 1, 0}}) {
        SCOPED_TRACE(c.before);
        stepping_mode = c.before;
        // Both buttons start at the opposite of what is expected, so each of them has to be
        // written for the test to pass.
        control(ctl::half_step_sel).value = 1 - c.half;
        control(ctl::full_step_sel).value = 1 - c.full;

        setStepMode();

        EXPECT_EQ(stepping_mode, c.after);
        EXPECT_EQ(control(ctl::half_step_sel).value, c.half);
        EXPECT_EQ(control(ctl::full_step_sel).value, c.full);
    }
    EXPECT_TRUE(sent().empty());
}

// Modes 0 and 2 bring a speed of 20000 down to 10000, in the input as well as in the variable.
// Mode 1 is neither of them, and the 20000 passes through.
TEST_F(ParametersTest, CrossLockLimitsOnlyKnownStepModes)
{
    struct Case {
        int mode, speed;
    };
    for (const Case &c : {Case{0, 10000}, Case{2, 10000}, Case{1, 20000}}) {
        SCOPED_TRACE(c.mode);
        stepping_mode = c.mode;
        // Typed again for every case, because the one before may have lowered the input to 10000.
        type(20000, 600, 200);

        get_cross_lock_selectors();

        EXPECT_EQ(speed, c.speed);
        EXPECT_EQ(control(ctl::running_speed).value, c.speed);
    }
    EXPECT_TRUE(sent().empty());
}

TEST_F(ParametersTest, EveryParameterControlIsBound)
{
    for (const Ctrl &c : {ctl::half_step_sel, ctl::full_step_sel, ctl::direction_selection,
                          ctl::acceleration_rate, ctl::running_speed, ctl::deceleration_rate})
        EXPECT_TRUE(headless::is_bound(c)) << c.name;
    // Walks the whole arrays, so an input added to the table is checked without a change here.
    for (const Ctrl &c : ctl::step_inputs)
        EXPECT_TRUE(headless::is_bound(c)) << c.name;
    for (const Ctrl &c : ctl::wait_inputs)
        EXPECT_TRUE(headless::is_bound(c)) << c.name;
}

} // namespace
