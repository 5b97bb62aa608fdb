// Connecting: line order and pauses, the revision checks and their popups, the set-up.
#include "tests/support/fixture.h"

#include "connection/connection.h"
#include "link/link.h"
#include "shared/shared.h"
#include "stepper/stepper.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {
const std::string invalid_firmware = "Invalid KR4 firmware. \nUpdate firmware. \nIf problem "
                                     "persists, cycle KR4 power and restart Gyrovan software";
const std::string other_revision = "KR4 Firmware revision is different from the User Interface "
                                   "Software revision \nand needs to be upgraded. Do you want to "
                                   "continue anyway?";
const std::string incorrect_revision =
    "Working with an incorrect firmware revision\nmay have unpredictable results";
const std::string upgrade_question = "Upgrade KR4 firmware to current revision?";

struct Shown {
    headless::Popup::Kind kind;
    std::string title;
    std::string text;
    bool operator==(const Shown &) const = default;
};

void PrintTo(const Shown &s, std::ostream *os)
{
    *os << (s.kind == headless::Popup::confirm ? "confirm " : "message ") << s.title << ": "
        << s.text;
}

const Shown invalid_message{headless::Popup::message, "KR4 Firmware Upgrade", invalid_firmware};
const Shown revision_question{headless::Popup::confirm, "Warning", other_revision};
const Shown revision_warning{headless::Popup::message, "Warning", incorrect_revision};
const Shown upgrade_confirm{headless::Popup::confirm, "KR4 Firmware Upgrade", upgrade_question};

// The handshake's own popups, in order; the firmware download shows its own
// in between, which are not the handshake's business.
std::vector<Shown> handshake_popups()
{
    std::vector<Shown> mine;
    for (const auto &p : headless::popups()) {
        Shown s{p.kind, p.title, p.text};
        if (s == invalid_message || s == revision_question || s == revision_warning ||
            s == upgrade_confirm)
            mine.push_back(s);
    }
    return mine;
}

struct HandshakeTest : GyrovanTest {
    void SetUp() override
    {
        GyrovanTest::SetUp();
        ui::set_int(ctl::com_settings, 2);
        // a small image, so that a download the handshake starts completes
        write_file("stepper.s19", "S00600004844521B\nS9030000FC\n");
    }

    long count_sent(const std::string &text)
    {
        auto all = sent();
        return std::count(all.begin(), all.end(), text);
    }

    bool set_up_ran() { return ui::dimmed(ctl::stepper_button) && ui::dimmed(ctl::dc_button); }
};

TEST_F(HandshakeTest, ExpectedRevisionConnectsInStoredModeWithoutPopup)
{
    mode = 1;
    index_looped = 1;
    ui::set_int(ctl::index_loop, 1);

    ASSERT_TRUE(headless::fire(ctl::connect));

    EXPECT_TRUE(headless::popups().empty());
    EXPECT_EQ(com_port, 2);
    EXPECT_EQ(headless::opened_port(), 2);
    EXPECT_DOUBLE_EQ(headless::timeout(), 0.5);
    EXPECT_EQ(ui::get_text(ctl::revision_display), " 2P1 ");
    EXPECT_EQ(ui::get_int(ctl::connected_led), 1);
    EXPECT_TRUE(set_up_ran());
    EXPECT_TRUE(ui::timer_enabled(ctl::timer));
    EXPECT_EQ(index_looped, 0);
    EXPECT_EQ(ui::get_int(ctl::index_loop), 0);
    EXPECT_TRUE(headless::panel_visible(Panel::stepper));
    EXPECT_FALSE(headless::panel_visible(Panel::dc));
    EXPECT_EQ(ui::get_text(ctl::mode_title), "Indexing Mode");
    // the mode line, then the full batch, which clears the re-initialisation need
    auto lines = sent();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[2], "pos");
    // the acceleration rate input's start value, as its form gives it
    EXPECT_EQ(lines[3], "accel 100");
    EXPECT_EQ(count_sent("htork 0"), 1);
    EXPECT_EQ(all_data_needed, 0);
}

TEST_F(HandshakeTest, ResetAndRevisionGoOutInOrderWithTheirPauses)
{
    headless::fire(ctl::connect);

    auto lines = sent();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "reset");
    EXPECT_EQ(lines[1], "rv");
    // each line waits 0.1 s before its acknowledge byte is read
    const auto &pauses = headless::pauses();
    ASSERT_GE(pauses.size(), 4u);
    EXPECT_EQ(std::vector<double>(pauses.begin(), pauses.begin() + 4),
              (std::vector<double>{0.1, 0.4, 0.1, 0.2}));
}

// Replies and answers to the popups, and what the handshake shows and does.
struct ReplyCase {
    const char *name;
    std::string revision;
    std::string after_download; // the board's reply once an image is loaded ("" = the same)
    std::vector<bool> answers;  // confirm answers, in order
    std::vector<Shown> popups;
    bool connects;
    bool downloads;
};

void PrintTo(const ReplyCase &c, std::ostream *os) { *os << c.name; }

struct RevisionReplies : HandshakeTest, ::testing::WithParamInterface<ReplyCase> {};

TEST_P(RevisionReplies, PopupsAndOutcome)
{
    const ReplyCase &c = GetParam();
    headless::board().revision = c.revision;
    if (!c.after_download.empty())
        headless::board().revision_after_download = c.after_download;
    for (bool yes : c.answers)
        headless::answer_confirm(yes);
    // a DC choice before connecting: every revision read selects the stepper
    headless::fire(ctl::dc_button);

    headless::fire(ctl::connect);

    EXPECT_EQ(handshake_popups(), c.popups);
    EXPECT_EQ(set_up_ran(), c.connects);
    EXPECT_EQ(headless::panel_visible(Panel::stepper), c.connects);
    EXPECT_FALSE(headless::panel_visible(Panel::dc));
    EXPECT_EQ(motor, 0);
    EXPECT_EQ(headless::board_image_loaded(), c.downloads);
    // one revision read, and one more after a download
    EXPECT_EQ(count_sent("rv"), c.downloads ? 2 : 1);
    std::string last_reply =
        c.downloads && !c.after_download.empty() ? c.after_download : c.revision;
    EXPECT_EQ(ui::get_text(ctl::revision_display), last_reply);
    if (!c.connects) {
        EXPECT_EQ(sent(), (std::vector<std::string>{"reset", "rv"}));
    }
    // after a download and re-check: 0.1 s acknowledge wait, 0.2 s after "rv",
    // 0.5 s settling, then the set-up's first line
    if (c.downloads) {
        const auto &all = headless::lines();
        auto last_rv =
            std::find_if(all.rbegin(), all.rend(), [](const auto &l) { return l.text == "rv"; });
        ASSERT_NE(last_rv, all.rend());
        ASSERT_NE(last_rv, all.rbegin());
        EXPECT_NEAR(std::prev(last_rv)->time - last_rv->time, 0.8, 1e-9);
    }
}

// Replies and branches of the revision check of the connection sequence.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Handshake, RevisionReplies,
    ::testing::Values(
        // invalid firmware is replaced without asking; the re-read reply is then compared
        ReplyCase{"InvalidFirmwareReplaced", " 2X1 ", " 2P1 ", {}, {invalid_message}, true, true},
        // (an unscripted confirm answers Yes: go on with the other revision)
        ReplyCase{"InvalidReplacedByOtherRevision", "?????", " 2P0 ", {},
                  {invalid_message, revision_question, revision_warning}, true, true},
        // lower-case p fails the third-byte test although the comparison would pass
        ReplyCase{"LowerCaseP", " 2p1 ", "", {}, {invalid_message, invalid_message}, true, true},
        ReplyCase{"OtherRevisionAccepted", " 2P0 ", "", {true},
                  {revision_question, revision_warning}, true, false},
        // after the upgrade the reply is not compared again
        ReplyCase{"OtherRevisionUpgraded", " 2P0 ", " 2P0 ", {false, true},
                  {revision_question, upgrade_confirm}, true, true},
        ReplyCase{"OtherRevisionDeclined", " 2P0 ", "", {false, false},
                  {revision_question, upgrade_confirm}, false, false},
        // a short reply on a fresh buffer: " 2P1" is not " 2P1 "
        ReplyCase{"ShortReply", " 2P1", "", {false, false},
                  {revision_question, upgrade_confirm}, false, false}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

TEST_F(HandshakeTest, ShortReplyKeepsEarlierBytesBehindIt)
{
    headless::fire(ctl::connect);
    headless::clear_popups();
    headless::board().revision = " 3";
    headless::answer_confirm(false);
    headless::answer_confirm(false);

    headless::fire(ctl::connect);

    EXPECT_EQ(std::string(input, 5), " 3P1 ");
    EXPECT_EQ(ui::get_text(ctl::revision_display), " 3P1 ");
    EXPECT_EQ(handshake_popups(), (std::vector<Shown>{revision_question, upgrade_confirm}));
}

// Enter alone must not start a reflash: the upgrade question's Yes puts the
// board into its loader, so No is its default, as for "OK to Proceed?".
TEST_F(HandshakeTest, TheUpgradeQuestionDefaultsToNo)
{
    headless::board().revision = " 2P0 ";
    headless::answer_confirm(false);
    headless::answer_confirm(false);

    headless::fire(ctl::connect);

    bool asked = false;
    for (const auto &p : headless::popups())
        if (p.kind == headless::Popup::confirm && p.text == upgrade_question) {
            asked = true;
            EXPECT_TRUE(p.default_no);
        }
    EXPECT_TRUE(asked);
}

// A board that sends more than five bytes, or bytes that are not text: only
// five are taken, the rest of the buffer stays as it was.
TEST_F(HandshakeTest, LongOrGarbageReplyIsReadFiveBytesAtMost)
{
    const std::vector<std::string> replies{
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
        std::string("\xff\x01\0P \x7f\x80\x90 2P1 2P1 2P1 2P1 ", 21),
    };
    for (const auto &reply : replies) {
        SCOPED_TRACE(reply);
        std::fill(std::begin(input), std::end(input), '\0');
        headless::board().revision = reply;

        connect2();

        EXPECT_EQ(std::string(input, 5), reply.substr(0, 5));
        EXPECT_TRUE(std::all_of(input + 5, input + 16, [](char b) { return b == '\0'; }));
        std::string shown = ui::get_text(ctl::revision_display);
        EXPECT_EQ(shown, reply.substr(0, std::min<std::size_t>(5, reply.find('\0'))));
        ASSERT_FALSE(handshake_popups().empty());
        EXPECT_EQ(handshake_popups().front(), invalid_message);
        headless::clear_popups();
    }
}

TEST_F(HandshakeTest, ReplyMissingAfterAcknowledgedRvIsALinkFailure)
{
    headless::board().revision_silent = true;

    headless::fire(ctl::connect);

    EXPECT_TRUE(headless::popups().empty());
    EXPECT_EQ(ui::get_int(ctl::connected_led), 0);
    EXPECT_TRUE(headless::panel_visible(Panel::link_failed));
    EXPECT_EQ(ui::get_text(ctl::main_status), "KR4 Not Connected");
    EXPECT_EQ(com_error, 1);
    EXPECT_EQ(all_data_needed, 1);
    EXPECT_FALSE(set_up_ran());
    EXPECT_EQ(sent(), (std::vector<std::string>{"reset", "rv"}));
}

// No board on the line, or a port that does not open: the channel's failure
// display is all there is.
struct NoBoard : HandshakeTest, ::testing::WithParamInterface<bool> {};

TEST_P(NoBoard, StopsWithoutRevisionPopup)
{
    headless::board().silent = true;
    if (GetParam())
        headless::fail_open("no such device");

    headless::fire(ctl::connect);

    EXPECT_TRUE(headless::popups().empty());
    EXPECT_EQ(ui::get_int(ctl::connected_led), 0);
    EXPECT_TRUE(headless::panel_visible(Panel::link_failed));
    EXPECT_EQ(com_error, 1);
    EXPECT_EQ(all_data_needed, 1);
    EXPECT_EQ(ui::get_text(ctl::revision_display), "");
    EXPECT_FALSE(set_up_ran());
    EXPECT_FALSE(ui::timer_enabled(ctl::timer));
    EXPECT_FALSE(headless::panel_visible(Panel::stepper));
}

INSTANTIATE_TEST_SUITE_P(Handshake, NoBoard, ::testing::Bool(), [](const auto &info) {
    return std::string(info.param ? "PortNotOpenable" : "SilentBoard");
});

// With board answers ignored nothing is read: the chosen motor type is kept
// and its panel shown.
struct IgnoredCase {
    const char *name;
    Ctrl choice;
    Panel shown;
    Panel hidden;
    Ctrl focus;
};

void PrintTo(const IgnoredCase &c, std::ostream *os) { *os << c.name; }

struct AnswersIgnored : HandshakeTest, ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(AnswersIgnored, SetUpWithChosenMotorType)
{
    const IgnoredCase &c = GetParam();
    headless::fire(c.choice);
    ui::set_int(ctl::ignore_KR4, 1);
    headless::fire(ctl::ignore_KR4);
    headless::board().revision = "xxxxx";

    headless::fire(ctl::connect);

    EXPECT_TRUE(headless::popups().empty());
    EXPECT_EQ(ui::get_text(ctl::revision_display), "");
    EXPECT_EQ(ui::get_int(ctl::connected_led), 0);
    EXPECT_TRUE(set_up_ran());
    EXPECT_TRUE(headless::panel_visible(c.shown));
    EXPECT_FALSE(headless::panel_visible(c.hidden));
    EXPECT_EQ(headless::focus(), c.focus);
    auto lines = sent();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "reset");
    EXPECT_EQ(lines[1], "rv");
}

INSTANTIATE_TEST_SUITE_P(
    Handshake, AnswersIgnored,
    ::testing::Values(
        // speed control mode leaves the focus on the run button
        IgnoredCase{"Stepper", ctl::stepper_button, Panel::stepper, Panel::dc, ctl::run},
        IgnoredCase{"Dc", ctl::dc_button, Panel::dc, Panel::stepper, ctl::run_dc1}),
    [](const auto &info) { return std::string(info.param.name); });

// The board answers: it is set up for the stepper, whatever was chosen, and
// the line beside Connect says so and where the DC panel is. A stepper chosen,
// or answers ignored (the DC panel then opens), leave the line alone.
TEST_F(HandshakeTest, DcChosenThenConnectedSaysTheBoardIsSetUpForTheStepper)
{
    headless::fire(ctl::dc_button);
    EXPECT_FALSE(ui::visible(ctl::connect_note));
    headless::fire(ctl::connect);
    EXPECT_EQ(motor, 0);
    EXPECT_TRUE(headless::panel_visible(Panel::stepper));
    EXPECT_TRUE(ui::visible(ctl::connect_note));
    EXPECT_EQ(ui::get_text(ctl::connect_note),
              "Connected with the board set up for the stepper; the DC panel: Motor › DC motors");
    // choosing DC motors then puts the note away
    headless::select(item::dc_menu);
    EXPECT_FALSE(ui::visible(ctl::connect_note));

    ui::set_text(ctl::connect_note, "");
    headless::fire(ctl::stepper_button);
    headless::fire(ctl::connect);
    EXPECT_FALSE(ui::visible(ctl::connect_note));
}

TEST_F(HandshakeTest, DcChosenWithAnswersIgnoredSendsNoStepperBatch)
{
    headless::fire(ctl::dc_button);
    ignore_KR4_connection = 1;

    connect2();

    EXPECT_EQ(motor, 2);
    EXPECT_EQ(sent(), (std::vector<std::string>{"reset", "rv"}));
}

TEST_F(HandshakeTest, ResetAndRevisionRereadsWithoutComparingOrChoosingMotor)
{
    connect_board();
    motor = 2;
    all_data_needed = 1;
    headless::board().revision = " 9P9 ";

    reset_and_revision();

    EXPECT_EQ(sent(), (std::vector<std::string>{"reset", "rv"}));
    EXPECT_EQ(ui::get_text(ctl::revision_display), " 9P9 ");
    EXPECT_TRUE(headless::popups().empty());
    EXPECT_EQ(motor, 2);
    EXPECT_EQ(com_error, 0);
    EXPECT_EQ(all_data_needed, 1);

    headless::board().revision = " 2Q1 ";
    reset_and_revision();
    EXPECT_EQ(handshake_popups(), (std::vector<Shown>{invalid_message}));
}

TEST_F(HandshakeTest, ResetAndRevisionWithAnswersIgnoredOnlySends)
{
    connect_board();
    ignore_KR4_connection = 1;
    std::copy_n("prev", 5, input);
    ui::set_text(ctl::revision_display, "prev");

    reset_and_revision();

    EXPECT_EQ(sent(), (std::vector<std::string>{"reset", "rv"}));
    EXPECT_EQ(std::string(input), "prev");
    EXPECT_EQ(ui::get_text(ctl::revision_display), "prev");
    EXPECT_EQ(com_error, 0);
    EXPECT_TRUE(headless::popups().empty());
}

TEST_F(HandshakeTest, ResetAndRevisionFailedReadSetsFlags)
{
    connect_board();
    headless::board().revision_silent = true;

    reset_and_revision();

    EXPECT_EQ(com_error, 1);
    EXPECT_EQ(all_data_needed, 1);
    EXPECT_EQ(ui::get_int(ctl::connected_led), 0);
    EXPECT_TRUE(headless::panel_visible(Panel::link_failed));
}

TEST_F(HandshakeTest, ConnectIgnoresEventsOtherThanCommit)
{
    headless::fire(ctl::connect, Event::other);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(headless::opened_port(), 0);
}
} // namespace
