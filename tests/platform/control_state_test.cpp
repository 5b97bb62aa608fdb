// One write path: what the program writes to a control reads back the same
// whether its panel was made before the writes, is made after them, or is
// not made at all, and holds what the window's widget of that kind holds.
#include "platform/common/control_state.h"
#include "platform/headless/headless.h"
#include "platform/ui.h"
#include "tests/support/control_reading.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
// Panels of no program: the seam knows panels only as numbers.
constexpr Panel made_first = static_cast<Panel>(0);
constexpr Panel made_after = static_cast<Panel>(1);
constexpr Panel never_made = static_cast<Panel>(2);

struct Case {
    const char *name;
    Kind kind;
    std::function<void(const Ctrl &)> writes;
    Reading expected; // as the window's widget of that kind holds it
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// The expected readings are the toolkit's: a spin box clamps to the maximum
// it has when a value comes and when its maximum drops, a number display
// shows six significant digits, text reads as a number only when it is one.
const Case cases[] = {
    {"spin_maximum_dropped_and_raised",
     Kind::spin,
     [](const Ctrl &c) {
         ui::set_int(c, 777);
         ui::set_maximum(c, 750);
         ui::set_maximum(c, 900);
     },
     {750, 750, "750", false, true, 900}},
    {"spin_value_above_its_maximum",
     Kind::spin,
     [](const Ctrl &c) {
         ui::set_maximum(c, 100);
         ui::set_int(c, 250);
     },
     {100, 100, "100", false, true, 100}},
    {"toggle_holds_one_for_any_nonzero",
     Kind::toggle,
     [](const Ctrl &c) { ui::set_int(c, 7); },
     {1, 1, "", false, true, INT_MAX}},
    {"progress_within_a_lowered_range",
     Kind::progress,
     [](const Ctrl &c) {
         ui::set_maximum(c, 50);
         ui::set_int(c, 40);
     },
     {40, 40, "", false, true, 50}},
    {"number_display_of_a_fraction",
     Kind::number,
     [](const Ctrl &c) { ui::set_double(c, 0.8333333333333334); },
     {0, 0.8333333333333334, "0.833333", false, true, INT_MAX}},
    {"number_display_of_a_whole_number",
     Kind::number,
     [](const Ctrl &c) { ui::set_int(c, -12); },
     {-12, -12, "-12", false, true, INT_MAX}},
    {"number_display_given_text",
     Kind::number,
     [](const Ctrl &c) {
         ui::set_double(c, 2.5);
         ui::set_text(c, "n/a");
     },
     {0, 0, "n/a", false, true, INT_MAX}},
    {"line_with_blanks_around_a_number",
     Kind::line,
     [](const Ctrl &c) { ui::set_text(c, " 42 "); },
     {42, 42, " 42 ", false, true, INT_MAX}},
    {"line_with_a_number_and_more",
     Kind::line,
     [](const Ctrl &c) { ui::set_text(c, "12abc"); },
     {0, 0, "12abc", false, true, INT_MAX}},
    {"label_given_a_number",
     Kind::text,
     [](const Ctrl &c) { ui::set_int(c, 5); },
     {5, 5, "5", false, true, INT_MAX}},
    {"choice_keeps_a_value_with_no_item",
     Kind::choice,
     [](const Ctrl &c) { ui::set_int(c, 9); },
     {9, 9, "", false, true, INT_MAX}},
    {"button_dimmed_hidden_and_shown_again",
     Kind::button,
     [](const Ctrl &c) {
         ui::set_text(c, "STOP");
         ui::set_dimmed(c, true);
         ui::set_visible(c, false);
         ui::set_visible(c, true);
     },
     {0, 0, "STOP", true, true, INT_MAX}},
};

class OneWritePath : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override { headless::reset(); }
};

TEST_P(OneWritePath, ReadsTheSameMadeBeforeAfterOrNever)
{
    const Case &c = GetParam();
    const Ctrl first{made_first, "control", c.kind};
    const Ctrl after{made_after, "control", c.kind};
    const Ctrl never{never_made, "control", c.kind};
    ui::display_panel(made_first);
    c.writes(first);
    c.writes(after);
    c.writes(never);
    EXPECT_FALSE(headless::panel_made(made_after)) << "a write makes no panel";
    EXPECT_EQ(read_control(first), c.expected) << "written to a made panel";
    EXPECT_EQ(read_control(after), c.expected) << "read before its panel is made";
    EXPECT_FALSE(headless::panel_made(made_after)) << "a read makes no panel";
    ui::display_panel(made_after);
    EXPECT_EQ(read_control(after), c.expected) << "made after the writes";
    EXPECT_EQ(read_control(never), c.expected) << "never made";
}

INSTANTIATE_TEST_SUITE_P(Writes, OneWritePath, ::testing::ValuesIn(cases),
                         [](const auto &info) { return std::string(info.param.name); });

// A timer of a panel not made yet has not run: stopping it is kept, starting
// it makes its panel so it ticks.
TEST(OneWritePathTimers, StartingATimerMakesItsPanelStoppingOneDoesNot)
{
    headless::reset();
    const Ctrl timer{made_after, "timer", Kind::timer};
    ui::set_timer_enabled(timer, false);
    EXPECT_FALSE(headless::panel_made(made_after));
    EXPECT_FALSE(ui::timer_enabled(timer));
    ui::set_timer_enabled(timer, true);
    EXPECT_TRUE(headless::panel_made(made_after));
    EXPECT_TRUE(ui::timer_enabled(timer));
}

// A user's edit lives in the made widget: the program reads it back, and a
// later write of the program replaces it, as in the window.
TEST(OneWritePathUser, TheUsersEditIsReadUntilTheProgramWritesAgain)
{
    headless::reset();
    const Ctrl spin{made_first, "spin", Kind::spin};
    ui::set_int(spin, 10);
    headless::control(spin).value = 25;
    EXPECT_EQ(ui::get_int(spin), 25);
    ui::set_int(spin, 30);
    EXPECT_EQ(ui::get_int(spin), 30);
    EXPECT_EQ(headless::control(spin).value, 30);
}

// Start values: a control made from its form starts as the form has it.
TEST(OneWritePathStart, AControlMadeFromItsFormStartsAsTheFormHasIt)
{
    control_state::Start start;
    start.minimum = 1;
    start.maximum = 10000;
    start.value = 100;
    start.suffix = " %";
    control_state::Record r;
    EXPECT_EQ(control_state::int_of(control_state::made_from(start, r, Kind::spin), Kind::spin),
              100);
    EXPECT_EQ(control_state::text_of(control_state::made_from(start, r, Kind::spin), Kind::spin),
              "100 %");
    control_state::write_int(r, Kind::spin, 0, nullptr);
    EXPECT_EQ(control_state::int_of(control_state::made_from(start, r, Kind::spin), Kind::spin), 1)
        << "its minimum holds";

    control_state::Start choice;
    choice.items = {"COM1", "COM2"};
    choice.base = 1;
    choice.value = 1; // the second item
    const control_state::Memory made =
        control_state::made_from(choice, control_state::Record(), Kind::choice);
    EXPECT_EQ(control_state::int_of(made, Kind::choice), 2);
    EXPECT_EQ(control_state::text_of(made, Kind::choice), "COM2");
}
} // namespace
