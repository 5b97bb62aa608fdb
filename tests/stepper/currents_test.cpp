// Phase current levels: the sixteen level buttons, setTorq's groups and the level lines.
#include "tests/support/fixture.h"

#include "link/link.h"
#include "stepper/stepper.h"

#include <algorithm>
#include <array>
#include <string>
#include <tuple>
#include <vector>

namespace {

using headless::control;

struct Phase {
    char letter;
    const char *word;
    std::int32_t *variable;
};

// Phase index order: acceleration, running, deceleration, holding.
const std::array<Phase, 4> phases{{
    {'A', "atork ", &accel_torque},
    {'R', "rtork ", &running_torque},
    {'D', "dtork ", &decel_torque},
    {'H', "htork ", &holding_torque},
}};

// Heights of levels 0..3 on the speed scale, as the plots draw them.
constexpr std::array<double, 4> heights{0, 3300, 6600, 10000};

struct CurrentsTest : GyrovanTest {
    void SetUp() override
    {
        GyrovanTest::SetUp();
        connect_board();
        control(ctl::running_speed).value = 300;
        control(ctl::acceleration_rate).value = 600;
        control(ctl::deceleration_rate).value = 200;
    }

    // Every button of every group, in [phase][level] order.
    static std::vector<int> all_buttons()
    {
        std::vector<int> values;
        for (const auto &group : ctl::torque_buttons)
            for (const Ctrl &button : group)
                values.push_back(control(button).value);
        return values;
    }

    // A recognisable pattern that no setTorq leaves behind.
    static void scramble_buttons()
    {
        for (const auto &group : ctl::torque_buttons)
            for (std::size_t l = 0; l < group.size(); ++l)
                control(group[l]).value = l % 2 == 0 ? 1 : 0;
    }

    static std::vector<int> group_values(std::size_t phase)
    {
        std::vector<int> values;
        for (const Ctrl &button : ctl::torque_buttons[phase])
            values.push_back(control(button).value);
        return values;
    }

    static std::vector<int> only_on(std::size_t level)
    {
        std::vector<int> values(4, 0);
        values[level] = 1;
        return values;
    }
};

// ---- the sixteen buttons ---------------------------------------------------

struct ButtonTest : CurrentsTest, ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(ButtonTest, StoresShowsSendsAndRedraws)
{
    const auto phase = static_cast<std::size_t>(std::get<0>(GetParam()));
    const auto level = static_cast<std::size_t>(std::get<1>(GetParam()));
    scramble_buttons();
    std::vector<int> expected = all_buttons();
    for (std::size_t l = 0; l < 4; ++l)
        expected[phase * 4 + l] = l == level ? 1 : 0;
    // the variable starts elsewhere so that storing is visible
    *phases[phase].variable = level == 3 ? 1 : 3;

    ASSERT_TRUE(headless::fire(ctl::torque_buttons[phase][level]));

    EXPECT_EQ(*phases[phase].variable, static_cast<int>(level));
    // the pressed group shows the new level; the other groups are untouched
    EXPECT_EQ(all_buttons(), expected);
    EXPECT_EQ(sent(), (std::vector<std::string>{phases[phase].word + std::to_string(level)}));

    // redrawn: two curves on each graph, the current curve second
    const auto &accel = headless::curves(ctl::accel_graph);
    const auto &decel = headless::curves(ctl::decel_graph);
    ASSERT_EQ(accel.size(), 2u);
    ASSERT_EQ(decel.size(), 2u);
    // accel 0.5 s and decel 1.5 s: point 0 is in the acceleration ramp,
    // point 99 on the flat part; every deceleration point is in its ramp
    if (phase == 0) {
        EXPECT_EQ(accel[1].values[0], heights[level]);
    }
    if (phase == 1) {
        EXPECT_EQ(accel[1].values[99], heights[level]);
    }
    if (phase == 2) {
        EXPECT_EQ(decel[1].values[0], heights[level]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Currents, ButtonTest, ::testing::Combine(::testing::Range(0, 4), ::testing::Range(0, 4)),
    [](const auto &info) {
        return std::string(1, phases[static_cast<std::size_t>(std::get<0>(info.param))].letter) +
               "_level_" + std::to_string(std::get<1>(info.param));
    });

TEST_F(CurrentsTest, PressingTheButtonThatIsOnSendsAgain)
{
    headless::fire(ctl::torque_buttons[1][2]);
    headless::fire(ctl::torque_buttons[1][2]);

    EXPECT_EQ(group_values(1), only_on(2));
    EXPECT_EQ(sent(), (std::vector<std::string>{"rtork 2", "rtork 2"}));
}

TEST_F(CurrentsTest, OnlyCommitActs)
{
    scramble_buttons();
    const std::vector<int> before = all_buttons();

    for (const auto &group : ctl::torque_buttons)
        for (const Ctrl &button : group)
            headless::fire(button, Event::other);

    EXPECT_EQ(all_buttons(), before);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(headless::curves(ctl::accel_graph).empty());
}

// Without a board the level is still stored, shown and drawn; the channel
// reports the missing acknowledgement.
TEST_F(CurrentsTest, UnacknowledgedLevelStaysChosen)
{
    headless::board().silent = true;

    headless::fire(ctl::torque_buttons[3][3]);

    EXPECT_EQ(holding_torque, 3);
    EXPECT_EQ(group_values(3), only_on(3));
    EXPECT_EQ(sent(), (std::vector<std::string>{"htork 3"}));
    EXPECT_EQ(com_error, 1);
    EXPECT_EQ(all_data_needed, 1);
    EXPECT_EQ(headless::curves(ctl::accel_graph).size(), 2u);
    EXPECT_EQ(headless::curves(ctl::decel_graph).size(), 2u);
}

// ---- setTorq ---------------------------------------------------------------

struct SetTorqCase {
    std::int32_t stored;
    std::int32_t after;
};

void PrintTo(const SetTorqCase &c, std::ostream *os)
{
    *os << (c.stored < 0 ? "minus_" : "") << (c.stored < 0 ? -c.stored : c.stored);
}

// 0..3 are shown as they are; anything else (from a settings file) becomes 0.
const SetTorqCase set_torq_cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {7, 0}, {-1, 0}, {4, 0}};

struct SetTorqTest : CurrentsTest, ::testing::WithParamInterface<SetTorqCase> {};

TEST_P(SetTorqTest, ShowsEachPhaseAndCorrectsStrayLevels)
{
    for (std::size_t phase = 0; phase < phases.size(); ++phase) {
        SCOPED_TRACE(phases[phase].letter);
        scramble_buttons();
        std::vector<int> expected = all_buttons();
        const std::vector<int> on = only_on(static_cast<std::size_t>(GetParam().after));
        std::copy(on.begin(), on.end(), expected.begin() + static_cast<long>(phase * 4));
        for (const Phase &p : phases)
            *p.variable = 2;
        *phases[phase].variable = GetParam().stored;

        setTorq(phases[phase].letter);

        EXPECT_EQ(*phases[phase].variable, GetParam().after);
        EXPECT_EQ(all_buttons(), expected);
        for (std::size_t other = 0; other < phases.size(); ++other) {
            if (other != phase) {
                EXPECT_EQ(*phases[other].variable, 2);
            }
        }
    }
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(headless::curves(ctl::accel_graph).empty());
}

INSTANTIATE_TEST_SUITE_P(Currents, SetTorqTest, ::testing::ValuesIn(set_torq_cases),
                         [](const auto &info) {
                             const int v = info.param.stored;
                             return (v < 0 ? "minus_" : "") + std::to_string(v < 0 ? -v : v);
                         });

TEST_F(CurrentsTest, SetTorqIgnoresOtherLetters)
{
    scramble_buttons();
    const std::vector<int> before = all_buttons();
    for (const Phase &p : phases)
        *p.variable = 7;

    // lower case and the letters of nearby words are not phases
    for (char letter : {'S', 'a', 'r', 'B', '\0', '0'})
        setTorq(letter);

    EXPECT_EQ(all_buttons(), before);
    for (const Phase &p : phases)
        EXPECT_EQ(*p.variable, 7);
}

// ---- send_tork -------------------------------------------------------------

TEST_F(CurrentsTest, SendTorkPassesTheLevelOnUnchecked)
{
    send_tork(0, 3);
    send_tork(1, 0);
    send_tork(2, 7);
    send_tork(3, -1);

    EXPECT_EQ(sent(), (std::vector<std::string>{"atork 3", "rtork 0", "dtork 7", "htork -1"}));
    EXPECT_EQ(headless::curves(ctl::accel_graph).size(), 2u);
}

// An index without a command word sends nothing (it would read past the
// word table) but still redraws.
TEST_F(CurrentsTest, SendTorkWithoutAWordSendsNothing)
{
    send_tork(4, 1);
    send_tork(-1, 1);

    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(headless::curves(ctl::accel_graph).size(), 2u);
}

} // namespace
