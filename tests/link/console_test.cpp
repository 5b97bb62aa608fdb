// The direct command console: opening only while connected, lines sent as typed.
#include "tests/support/fixture.h"

#include "link/console_history.h"
#include "link/link.h"

#include <fstream>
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
// Cutting would send a line the user never wrote ("speed 10000" cut short
// is another speed): a line beyond the buffer's 67 characters is refused
// whole and stays in the box; 67 itself goes out.
TEST_F(ConsoleTest, OverlongLineIsRefusedNotCut)
{
    connect_board();
    const std::string typed(68, 'x');
    type(typed);

    headless::fire(ctl::send_direct_command);

    EXPECT_EQ(headless::wire(), "");
    EXPECT_EQ(box(), typed);
    EXPECT_EQ(ui::get_text(ctl::console_answers),
              "Not sent: a command line holds at most 67 characters; one has 68.");

    type(std::string(67, 'x'));
    headless::fire(ctl::send_direct_command);
    EXPECT_EQ(headless::wire(), std::string(67, 'x') + "\r");
}

// A control byte would end or cut the line on the wire, so the board would
// get another line than the one shown and logged: refused whole, NUL and
// ESC and DEL alike. TAB is text and goes out.
TEST_F(ConsoleTest, ControlBytesButTabAreRefused)
{
    connect_board();
    const struct {
        std::string typed;
        const char *code;
    } refused[] = {
        {std::string("p\0q", 3), "0x00"},
        {"speed 10\x1b", "0x1B"},
        {"\x08go", "0x08"},
        {"go\x7f", "0x7F"},
    };
    for (const auto &r : refused) {
        type(r.typed);
        headless::fire(ctl::send_direct_command);
        EXPECT_EQ(headless::wire(), "") << r.code;
        EXPECT_EQ(box(), r.typed) << r.code;
        const std::string answers = ui::get_text(ctl::console_answers);
        EXPECT_EQ(answers.substr(answers.rfind('\n') + 1),
                  std::string("Not sent: the text holds the control byte ") + r.code +
                      "; only printable characters and TAB go out.");
    }
    EXPECT_TRUE(log_records().empty());

    type("w\t10");
    headless::fire(ctl::send_direct_command);
    EXPECT_EQ(headless::wire(), "w\t10\r");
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

namespace {
constexpr int key_escape = 0x1000;
constexpr int key_up = 0x1013;
constexpr int key_down = 0x1015;

struct ConsoleAnswersTest : ConsoleTest {
    std::string answers() { return ui::get_text(ctl::console_answers); }
    void send(const std::string &text)
    {
        type(text);
        headless::fire(ctl::send_direct_command);
    }
};

// What the board answered, under the input: outcome, latency (the simulated
// board's 2 ms) and the bytes that followed, the revision reply here.
TEST_F(ConsoleAnswersTest, EachLineShowsItsAnswer)
{
    connect_board();
    send("rv");
    EXPECT_EQ(answers(), "rv: acknowledged in 2.00 ms, then \" 2P1 \"");

    headless::board().silent = true;
    send("go");
    EXPECT_EQ(answers(), "rv: acknowledged in 2.00 ms, then \" 2P1 \"\n"
                         "go: no answer within the time-out");
}

// A reply that comes after the line's exchange ended still joins its answer.
TEST_F(ConsoleAnswersTest, LateReplyJoinsTheAnswer)
{
    connect_board();
    headless::board().revision = "";
    send("rv");
    headless::inject(headless::now() + 0.2, "late");
    headless::advance(0.3);
    EXPECT_EQ(answers(), "rv: acknowledged in 2.00 ms, then \"late\"");
    // past the time-out it is the line's no longer
    headless::inject(headless::now() + 0.6, "x");
    headless::advance(0.7);
    EXPECT_EQ(answers(), "rv: acknowledged in 2.00 ms, then \"late\"");
}

// Each pasted line is its own exchange and log record; blank lines are skipped.
TEST_F(ConsoleAnswersTest, PastedLinesGoOutOneByOne)
{
    connect_board();
    send("half\r\nfor\n\nspeed 100\r");

    EXPECT_EQ(headless::wire(), "half\rfor\rspeed 100\r");
    EXPECT_EQ(log_records(), (std::vector<std::string>{"half", "for", "speed 100"}));
    EXPECT_EQ(answers(), "half: acknowledged in 2.00 ms\n"
                         "for: acknowledged in 2.00 ms\n"
                         "speed 100: acknowledged in 2.00 ms");
    EXPECT_EQ(box(), "");
}

// The board reads ASCII: nothing of a text with other characters goes out,
// not even the lines before them, and the text stays to be mended.
TEST_F(ConsoleAnswersTest, NonAsciiIsRefusedWhole)
{
    connect_board();
    for (const std::string text : {"speed 1\xc3\xa9", "go\nst\xe2\x80\x8bop", "\x80"}) {
        send(text);
        EXPECT_EQ(headless::wire(), "") << text;
        EXPECT_EQ(box(), text);
        const std::string last = answers().substr(answers().rfind('\n') + 1);
        EXPECT_EQ(last,
                  "Not sent: the board reads 7-bit ASCII only; the text holds other characters.");
    }
    EXPECT_TRUE(log_records().empty());
}

TEST_F(ConsoleAnswersTest, HistoryWalksWithUpAndDownAndKeepsTheDraft)
{
    connect_board();
    send("half");
    send("for");
    send("for"); // not twice in a row
    type("spe");

    auto key = [](int k) { return headless::key(Panel::direct_command, k); };
    ASSERT_TRUE(key(key_up));
    EXPECT_EQ(box(), "for");
    key(key_up);
    EXPECT_EQ(box(), "half");
    key(key_up); // oldest: stays
    EXPECT_EQ(box(), "half");
    key(key_down);
    EXPECT_EQ(box(), "for");
    key(key_down);
    EXPECT_EQ(box(), "spe");
    key(key_down);
    EXPECT_EQ(box(), "spe");
}

// Kept in the user's configuration folder: a new run finds the last 100.
TEST_F(ConsoleAnswersTest, HistoryOutlivesTheRunAndKeepsTheLastHundred)
{
    connect_board();
    for (int i = 0; i < 105; ++i)
        send("w " + std::to_string(i));

    std::ifstream in(console_history::file());
    std::vector<std::string> kept;
    for (std::string line; std::getline(in, line);)
        kept.push_back(line);
    ASSERT_EQ(kept.size(), 100u);
    EXPECT_EQ(kept.front(), "w 5");
    EXPECT_EQ(kept.back(), "w 104");

    // a new run: the history is read again from the file
    console_history::reset();
    headless::key(Panel::direct_command, key_up);
    EXPECT_EQ(box(), "w 104");
    EXPECT_EQ(console_history::entries().size(), 100u);
}

// Esc closes the console, unless a motor runs: then it stops the motor first.
TEST_F(ConsoleAnswersTest, EscapeCloses)
{
    connect_board();
    headless::select(item::direct_command(Bar::main));
    ASSERT_TRUE(headless::panel_visible(Panel::direct_command));
    headless::key(Panel::direct_command, key_escape);
    EXPECT_FALSE(headless::panel_visible(Panel::direct_command));
}
} // namespace
