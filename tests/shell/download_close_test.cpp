// A close during a firmware download (Esc or the download window's close,
// the main window's close, File > Exit): the user is asked, No lets the
// download go on (and the program stays), Yes aborts it as Abort does, and
// after a main window's close the program then exits. Abort itself asks nothing.
#include "tests/firmware/firmware_fixture.h"

#include "link/link.h"
#include "shell/shell.h"

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {
using namespace fw_test;

const std::string question =
    "Abort the download? The board stays in its loader until a download completes.";

struct DownloadCloseTest : FirmwareTest {
    void SetUp() override
    {
        FirmwareTest::SetUp();
        // the orderly exit, as start-up installs it
        ui::install_exit_callback(exit_Gyrovan);
    }
    const std::string image = joined(data_records(60), "\n") + end_record + "\n";
    // window close requests at these polls of the transfer
    void close_at(
        std::vector<int> polls, int times = 1,
        std::function<void()> request = [] { headless::close_request(Panel::main); })
    {
        headless::on_poll_input([polls, times, request](int poll) {
            for (int p : polls)
                if (p == poll)
                    for (int k = 0; k < times; ++k)
                        request();
        });
    }
    std::vector<headless::Popup> questions()
    {
        std::vector<headless::Popup> found;
        for (const auto &p : headless::popups())
            if (p.kind == headless::Popup::confirm && p.text == question)
                found.push_back(p);
        return found;
    }
};

TEST_F(DownloadCloseTest, NoLetsTheDownloadGoOnAndTheProgramStays)
{
    put_image(image);
    // twice at one step: asked once, and neither request exits later
    close_at({3}, 2);
    headless::answer_confirm(true); // OK to Proceed?
    headless::answer_confirm(false);

    ASSERT_TRUE(download());

    const auto asked = questions();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "KR4 Firmware Upgrade");
    EXPECT_TRUE(asked[0].default_no);
    EXPECT_EQ(result_text(), result(completed));
    EXPECT_EQ(image_on_wire(), joined(data_records(60), "\r") + end_record + "\r\r");
    EXPECT_EQ(headless::quit_count(), 0);
}

TEST_F(DownloadCloseTest, YesAbortsAsAbortDoesAndThenExits)
{
    put_image(image);
    close_at({3});
    headless::answer_confirm(true);
    headless::answer_confirm(true);

    ASSERT_TRUE(download());

    ASSERT_EQ(questions().size(), 1u);
    // the result is said, then the exit runs: the board gets "off" last
    const auto &shown = headless::popups();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[2].title + " / " + shown[2].text, result(aborted));
    EXPECT_GE(headless::quit_count(), 1);
    // cut at the third step (byte 154) and closed with a line end, as Abort does
    const std::string body = image_on_wire();
    std::string sent_part = image.substr(0, 154);
    std::replace(sent_part.begin(), sent_part.end(), '\n', '\r');
    EXPECT_EQ(body.substr(0, 154), sent_part);
    EXPECT_EQ(body.substr(154, 1), "\r");
    EXPECT_EQ(sent().back(), "off");
}

TEST_F(DownloadCloseTest, ALaterCloseAsksAgain)
{
    put_image(image);
    close_at({2, 10});
    headless::answer_confirm(true);
    headless::answer_confirm(false);
    headless::answer_confirm(true);

    ASSERT_TRUE(download());

    EXPECT_EQ(questions().size(), 2u);
    // the first answer let it go on; the second stopped it at the tenth step
    EXPECT_NE(firmware_log().find("-- download aborted after 511 bytes, in line 12"),
              std::string::npos)
        << firmware_log();
    EXPECT_GE(headless::quit_count(), 1);
}
// Every way of asking to stop but Abort asks the one question; only a close
// of the main window goes on to the exit.
struct Request {
    const char *name;
    std::function<void()> make;
    bool exits;
};
void PrintTo(const Request &c, std::ostream *os) { *os << c.name; }

struct CloseRequestTest : DownloadCloseTest, ::testing::WithParamInterface<Request> {};

TEST_P(CloseRequestTest, AsksOnceAndYesAborts)
{
    const Request &c = GetParam();
    put_image(image);
    close_at({3}, 1, c.make);
    headless::answer_confirm(true);
    headless::answer_confirm(true);

    ASSERT_TRUE(download());

    const auto asked = questions();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "KR4 Firmware Upgrade");
    EXPECT_TRUE(asked[0].default_no);
    EXPECT_EQ(result_text(), result(aborted));
    EXPECT_NE(firmware_log().find("-- download aborted after 154 bytes, in line 4"),
              std::string::npos)
        << firmware_log();
    EXPECT_TRUE(board_waits_in_loader());
    EXPECT_EQ(headless::quit_count() > 0, c.exits);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, CloseRequestTest,
    ::testing::Values(Request{"main_window", [] { headless::close_request(Panel::main); }, true},
                      Request{"exit_menu", [] { headless::select(item::exit_program(Bar::main)); },
                              true},
                      // Esc on the download window is its close request
                      Request{"download_window_or_its_esc",
                              [] { headless::close_request(Panel::download); }, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DownloadCloseTest, EscClosesTheDownloadWindowAndAbortAsksNothing)
{
    EXPECT_TRUE(headless::closes_on_escape(Panel::download));
    put_image(image);
    headless::on_poll_input([](int poll) {
        if (poll == 3)
            headless::fire(ctl::abort_download);
    });

    ASSERT_TRUE(download());

    EXPECT_TRUE(questions().empty());
    EXPECT_EQ(headless::popups().size(), 2u);
    EXPECT_EQ(result_text(), result(aborted));
    EXPECT_EQ(headless::quit_count(), 0);
}
} // namespace
