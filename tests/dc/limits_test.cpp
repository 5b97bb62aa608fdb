// DC current limits: the button groups, level correction and the limit lines.
#include "tests/support/fixture.h"

#include "dc/dc.h"
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace {
using Lines = std::vector<std::string>;

// Which of a channel's low, medium and high buttons are on.
std::array<int, 3> buttons_on(int channel)
{
    // Index 0 is low, 1 medium and 2 high, one less than the stored level. Returning all three
    // lets a test catch a second button left on.
    std::array<int, 3> on{};
    for (std::size_t level = 0; level < 3; ++level)
        on[level] = headless::control(ctl::dc_current_buttons[channel][level]).value;
    return on;
}

class DcLimits : public GyrovanTest {
  protected:
    void SetUp() override
    {
        GyrovanTest::SetUp();
        connect_board();
    }
};

// Each button stores its level, shows only itself and sends its channel's word.
struct ButtonCase {
    // 0 is channel A and 1 is channel B, the first index into dc_current_buttons.
    int channel;
    int level; // 1 low, 2 medium, 3 high
    std::string line;
};

void PrintTo(const ButtonCase &b, std::ostream *os)
{
    *os << (b.channel == 0 ? "A" : "B") << " level " << b.level;
}

class DcLimitButton : public DcLimits, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(DcLimitButton, StoresShowsAndSendsTheLevelEvenWhenClickedAgain)
{
    const ButtonCase &b = GetParam();
    // A reference, so the check after the clicks reads the program's current value; other_before
    // is a copy, to show that the other channel did not change.
    std::int32_t &variable = b.channel == 0 ? current_dc1 : current_dc2;
    const std::int32_t other_before = b.channel == 0 ? current_dc2 : current_dc1;
    // Levels run from 1 to 3 and the array from 0 to 2, so level 3 is the button at index 2.
    const Ctrl &button = ctl::dc_current_buttons[b.channel][b.level - 1];
    std::array<int, 3> expected{};
    expected[b.level - 1] = 1;

    ASSERT_TRUE(headless::fire(button));
    // The second click must neither switch the button off nor be dropped as no change: it stays on
    // and the same line goes out again.
    ASSERT_TRUE(headless::fire(button));

    EXPECT_EQ(variable, b.level);
    EXPECT_EQ(b.channel == 0 ? current_dc2 : current_dc1, other_before);
    EXPECT_EQ(buttons_on(b.channel), expected);
    EXPECT_EQ(headless::line_texts(), (Lines{b.line, b.line}));
}

INSTANTIATE_TEST_SUITE_P(AllSix, DcLimitButton,
                         ::testing::Values(ButtonCase{0, 1, "ilima 1"}, ButtonCase{0, 2, "ilima 2"},
                                           ButtonCase{0, 3, "ilima 3"}, ButtonCase{1, 1, "ilimb 1"},
                                           ButtonCase{1, 2, "ilimb 2"},
                                           ButtonCase{1, 3, "ilimb 3"}),
                         [](const auto &info) {
                             return std::string(info.param.channel == 0 ? "A" : "B") +
                                    std::to_string(info.param.level);
                         });

TEST_F(DcLimits, ButtonsIgnoreEventsOtherThanCommit)
{
    for (const auto &group : ctl::dc_current_buttons)
        for (const Ctrl &button : group)
            headless::fire(button, Event::other);
    // 1 is the start value set by the fixture's reset, so it means that no button stored its
    // level.
    EXPECT_EQ(current_dc1, 1);
    EXPECT_EQ(current_dc2, 1);
    EXPECT_TRUE(headless::line_texts().empty());
}

// Values a settings file may hold; anything but 2 and 3 shows and stores low.
struct ShowCase {
    std::int32_t stored;
    // The level the variable holds after the call; a stored 4, 0 or -1 becomes 1.
    std::int32_t after;
    std::array<int, 3> on;
};

void PrintTo(const ShowCase &s, std::ostream *os) { *os << "stored " << s.stored; }

class DcLimitShow : public DcLimits, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(DcLimitShow, ShowsOneButtonCorrectsTheLevelAndSendsNothing)
{
    const ShowCase &s = GetParam();
    // start from every button on, so a button left on by mistake shows
    for (const auto &group : ctl::dc_current_buttons)
        for (const Ctrl &button : group)
            headless::control(button).value = 1;
    // Both channels get the same stored value because each has its own function, and the two must
    // correct it alike.
    current_dc1 = s.stored;
    current_dc2 = s.stored;

    setDcm1Cur();
    setDcm2Cur();

    EXPECT_EQ(current_dc1, s.after);
    EXPECT_EQ(current_dc2, s.after);
    EXPECT_EQ(buttons_on(0), s.on);
    EXPECT_EQ(buttons_on(1), s.on);
    EXPECT_TRUE(headless::line_texts().empty());
}

INSTANTIATE_TEST_SUITE_P(Levels, DcLimitShow,
                         ::testing::Values(ShowCase{1, 1, {1, 0, 0}}, ShowCase{2, 2, {0, 1, 0}},
                                           ShowCase{3, 3, {0, 0, 1}}, ShowCase{0, 1, {1, 0, 0}},
                                           ShowCase{4, 1, {1, 0, 0}}, ShowCase{-1, 1, {1, 0, 0}}));

// Here the correction applies only to the line sent, whereas setDcm1Cur() and setDcm2Cur() also
// write it back. The variables start at 9 and 0, so a write-back of 1 would be seen.
TEST_F(DcLimits, SendDcmCurSendsOutOfRangeLevelsAsOneWithoutChangingTheVariable)
{
    current_dc1 = 9;
    current_dc2 = 0;
    struct Case {
        int channel;
        std::int32_t level;
    };
    // The cases are in the order of the expected lines: 0, 9 and -7 all go out as 1, while 2 and 3
    // pass unchanged.
    for (const Case c :
         {Case{0, 0}, Case{0, 9}, Case{0, -7}, Case{1, 0}, Case{1, 9}, Case{0, 2}, Case{1, 3}})
        send_dcm_cur(c.channel, c.level);
    // a channel without a word sends nothing
    send_dcm_cur(2, 1);
    // Checks below the valid channels as well as above; neither call adds to the seven lines
    // expected.
    send_dcm_cur(-1, 1);

    EXPECT_EQ(headless::line_texts(),
              (Lines{"ilima 1", "ilima 1", "ilima 1", "ilimb 1", "ilimb 1", "ilima 2", "ilimb 3"}));
    EXPECT_EQ(current_dc1, 9);
    EXPECT_EQ(current_dc2, 0);
}

TEST_F(DcLimits, SendIlimSendsChannelABeforeChannelB)
{
    // Different levels, so that swapped channels would show as well as a swapped order.
    current_dc1 = 3;
    current_dc2 = 2;
    send_ilim();
    EXPECT_EQ(headless::line_texts(), (Lines{"ilima 3", "ilimb 2"}));
}

TEST_F(DcLimits, StartOfEitherChannelSendsTheChosenLimitsABeforeB)
{
    // Index 2 of channel A is level 3 and index 1 of channel B is level 2, hence "ilima 3" and
    // "ilimb 2" below.
    ASSERT_TRUE(headless::fire(ctl::dc_current_buttons[0][2]));
    ASSERT_TRUE(headless::fire(ctl::dc_current_buttons[1][1]));
    // B is started first and A while B runs, so the limits are also checked for a start with the
    // other channel already on.
    for (const Ctrl &run : {ctl::run_dc2, ctl::run_dc1}) {
        // Marks the end of the record, so the limit lines sent by the button clicks or by the
        // previous start are not counted again.
        const std::size_t before = headless::line_texts().size();
        ASSERT_TRUE(headless::fire(run));
        Lines limits;
        const Lines all = headless::line_texts();
        // Keeps only lines that begin with "ilim"; direction, duty and "on" lines differ in place
        // between the channels and are checked in the channel tests.
        for (std::size_t i = before; i < all.size(); ++i)
            if (all[i].rfind("ilim", 0) == 0)
                limits.push_back(all[i]);
        EXPECT_EQ(limits, (Lines{"ilima 3", "ilimb 2"})) << run.name;
    }
}
} // namespace
