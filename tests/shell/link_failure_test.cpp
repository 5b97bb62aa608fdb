// The link failure panel when a connected board goes silent: the sampling
// tick shows it without taking the focus and, once the user closed it, leaves
// it closed while the link stays down; what the user starts shows it again.
#include "tests/support/fixture.h"

#include "link/link.h"
#include "stepper/stepper.h"

#include <functional>
#include <string>

namespace {
bool tick() { return headless::fire(ctl::timer, Event::timer_tick); }

struct LinkFailureTest : GyrovanTest {
    void SetUp() override
    {
        GyrovanTest::SetUp();
        ui::set_int(ctl::com_settings, 1);
        type_stepper_parameters();
        ASSERT_TRUE(headless::fire(ctl::connect));
        ASSERT_EQ(ui::get_int(ctl::connected_led), 1);
        ASSERT_TRUE(headless::control(ctl::timer).timer_enabled);
        // the user works on the stepper panel when the board goes silent
        headless::set_active_panel(Panel::stepper);
        headless::board().silent = true;
    }
    void expect_link_down()
    {
        EXPECT_EQ(ui::get_int(ctl::connected_led), 0);
        for (const auto &status : ctl::status_texts)
            EXPECT_EQ(ui::get_text(status), "KR4 Not Connected") << status.name;
        EXPECT_EQ(ui::get_text(ctl::failure_reason), "no answer from the board on headless:COM1");
    }
    // The user closes the panel and a few more ticks fail.
    void close_then_ticks_fail()
    {
        ASSERT_TRUE(headless::fire(ctl::close_com_failed));
        headless::set_active_panel(Panel::stepper);
        for (int i = 0; i < 3; ++i) {
            ui::set_text(ctl::failure_reason, "");
            ASSERT_TRUE(tick());
            expect_link_down();
            EXPECT_FALSE(headless::panel_visible(Panel::link_failed)) << "tick " << i;
        }
        EXPECT_EQ(headless::active_panel_value(), Panel::stepper);
    }
};

TEST_F(LinkFailureTest, AFailingTickShowsThePanelWithoutTakingTheFocus)
{
    ASSERT_TRUE(tick());
    expect_link_down();
    EXPECT_TRUE(headless::panel_visible(Panel::link_failed));
    EXPECT_EQ(headless::active_panel_value(), Panel::stepper);
    // the next one leaves the panel where it is
    ASSERT_TRUE(tick());
    EXPECT_EQ(headless::active_panel_value(), Panel::stepper);
}

// What brings the closed panel back: anything the user starts, not the tick.
struct Reraise {
    const char *name;
    std::function<void()> act;
};

void PrintTo(const Reraise &c, std::ostream *os) { *os << c.name; }

const Reraise reraises[] = {
    {"a_line_the_user_started", [] { ASSERT_TRUE(headless::fire(ctl::run)); }},
    {"a_connection_attempt", [] { ASSERT_TRUE(headless::fire(ctl::connect)); }},
    {"the_window_close_request_then_a_run",
     [] {
         // closed by the title bar this time: the same as its Close button
         ui::display_panel(Panel::link_failed);
         ASSERT_TRUE(headless::close_request(Panel::link_failed));
         ASSERT_TRUE(tick());
         ASSERT_FALSE(headless::panel_visible(Panel::link_failed));
         ASSERT_TRUE(headless::fire(ctl::run));
     }},
};

struct LinkFailureReraise : LinkFailureTest, ::testing::WithParamInterface<Reraise> {};

TEST_P(LinkFailureReraise, AfterTheUserClosedItOnlyTheirOwnActionShowsItAgain)
{
    ASSERT_TRUE(tick());
    close_then_ticks_fail();

    GetParam().act();
    EXPECT_TRUE(headless::panel_visible(Panel::link_failed));
    EXPECT_EQ(headless::active_panel_value(), Panel::link_failed)
        << "the user asked: the panel comes up in front";

    // and the rule starts over
    close_then_ticks_fail();
}

INSTANTIATE_TEST_SUITE_P(Ways, LinkFailureReraise, ::testing::ValuesIn(reraises),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(LinkFailureTest, ALinkThatCameBackShowsTheNextFailureAgain)
{
    ASSERT_TRUE(tick());
    close_then_ticks_fail();

    headless::board().silent = false;
    ASSERT_TRUE(tick());
    EXPECT_EQ(ui::get_int(ctl::connected_led), 1);

    headless::board().silent = true;
    ASSERT_TRUE(tick());
    EXPECT_TRUE(headless::panel_visible(Panel::link_failed));
    EXPECT_EQ(headless::active_panel_value(), Panel::stepper);
}

// The reason line says what the board did instead of acknowledging.
TEST_F(LinkFailureTest, ABoardThatAnswersAnotherByteSaysWhich)
{
    headless::board().silent = false;
    headless::board().wrong_byte = true;
    ASSERT_TRUE(headless::fire(ctl::run));
    EXPECT_EQ(ui::get_text(ctl::failure_reason),
              "the board on headless:COM1 answered 0x15 instead of the acknowledge");
}
} // namespace
