// The direct command console: opening only while connected, lines sent as typed.
#include "tests/support/fixture.h"

#include "link/link.h"
#include "shell/shell.h"

#include <string>
#include <vector>

namespace {
struct ConsoleTest : GyrovanTest {
    void type(const std::string &text) { headless::control(ctl::send_direct_command).text = text; }
    std::string box() { return headless::control(ctl::send_direct_command).text; }
};

TEST_F(ConsoleTest, RefusedOnEveryBarWhileNotConnected)
{
    for (Bar bar : {Bar::main, Bar::stepper, Bar::dc}) {
        headless::clear_popups();
        ASSERT_TRUE(headless::select(item::direct_command(bar)));

        ASSERT_EQ(headless::popups().size(), 1u);
        EXPECT_EQ(headless::popups()[0].kind, headless::Popup::message);
        EXPECT_EQ(headless::popups()[0].title, "Warning");
        EXPECT_EQ(headless::popups()[0].text, "Cannot send a command before connecting to KR4");
        EXPECT_FALSE(headless::panel_visible(Panel::direct_command));
    }
    EXPECT_TRUE(headless::wire().empty());
}

TEST_F(ConsoleTest, OpensWhileConnected)
{
    connect_board();
    ASSERT_TRUE(headless::select(item::direct_command(Bar::dc)));
    EXPECT_TRUE(headless::popups().empty());
    EXPECT_TRUE(headless::panel_visible(Panel::direct_command));
}

// Demonstration mode from start: no answer is read, so the LED never comes on.
TEST_F(ConsoleTest, RefusedAfterConnectingInDemonstrationMode)
{
    headless::select(item::demo);
    headless::clear_popups();
    headless::fire(ctl::connect);

    headless::select(item::direct_command(Bar::main));

    EXPECT_FALSE(headless::panel_visible(Panel::direct_command));
    ASSERT_EQ(headless::popups().size(), 1u);
    EXPECT_EQ(headless::popups()[0].title, "Warning");
}

TEST_F(ConsoleTest, TypedLineIsSentUnchanged)
{
    connect_board();
    headless::select(item::direct_command(Bar::main));
    // blanks, leading zeros and mixed case all stay as typed
    const std::string typed = " Speed 0012  go ";
    type(typed);

    ASSERT_TRUE(headless::fire(ctl::send_direct_command));

    EXPECT_EQ(headless::wire(), typed + "\r");
    EXPECT_EQ(sent(), (std::vector<std::string>{typed}));
    EXPECT_EQ(log_records(), (std::vector<std::string>{typed}));
    for (const auto &echo : ctl::command_echoes)
        EXPECT_EQ(ui::get_text(echo), typed);
    EXPECT_EQ(box(), "");
    EXPECT_TRUE(headless::panel_visible(Panel::direct_command));
    EXPECT_EQ(full_command[0], '\0');
}

TEST_F(ConsoleTest, EmptyLineSendsCarriageReturnAndAwaitsAcknowledgement)
{
    connect_board();
    type("");

    headless::fire(ctl::send_direct_command);

    EXPECT_EQ(headless::wire(), "\r");
    EXPECT_EQ(log_records(), (std::vector<std::string>{""}));
    EXPECT_EQ(headless::pauses(), (std::vector<double>{0.1}));
    EXPECT_EQ(ui::get_int(ctl::connected_led), 1);
}

TEST_F(ConsoleTest, UnacknowledgedLineShowsFailureAndStillEmptiesBox)
{
    connect_board();
    headless::board().silent = true;
    type("go");

    headless::fire(ctl::send_direct_command);

    EXPECT_EQ(ui::get_int(ctl::connected_led), 0);
    EXPECT_TRUE(headless::panel_visible(Panel::link_failed));
    EXPECT_EQ(com_error, 1);
    EXPECT_EQ(all_data_needed, 1);
    EXPECT_EQ(box(), "");
}

// The box holds 67 characters at most; should more ever reach the callback,
// the line is cut to what full_command can hold instead of overrunning it.
TEST_F(ConsoleTest, OverlongLineIsCutToCapacity)
{
    connect_board();
    const std::string typed(100, 'x');
    type(typed);

    headless::fire(ctl::send_direct_command);

    EXPECT_EQ(headless::wire(), std::string(67, 'x') + "\r");
}

TEST_F(ConsoleTest, CloseHidesPanelAndOtherEventsDoNothing)
{
    connect_board();
    headless::select(item::direct_command(Bar::main));
    type("go");

    headless::fire(ctl::send_direct_command, Event::other);
    headless::fire(ctl::close_direct_command, Event::other);
    EXPECT_TRUE(headless::wire().empty());
    EXPECT_EQ(box(), "go");
    EXPECT_TRUE(headless::panel_visible(Panel::direct_command));

    headless::fire(ctl::close_direct_command);
    EXPECT_FALSE(headless::panel_visible(Panel::direct_command));
}
} // namespace
