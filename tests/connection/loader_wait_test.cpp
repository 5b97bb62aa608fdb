// A board left in its loader by a download that did not complete: the
// program knows it, says so where the cable advice stood, and Connect offers
// the download first. A completed download ends that.
#include "tests/firmware/firmware_fixture.h"

#include "connection/connection.h"
#include "link/link.h"
#include "platform/clock.h"
#include "shared/shared.h"

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {
using namespace fw_test;

// expect_waiting() compares both the failure text and the note beside Connect with this whole
// string, so a change of wording in the program has to be made here too.
const std::string waiting =
    "The board is waiting for a firmware image: Firmware upgrade finishes it";
// offered() matches the popup's full text. If the wording drifted apart, the test that expects no
// offer would still pass, and only OfferTest would show it.
const std::string offer = "The board is waiting for a firmware image. Download it now?";

// Adds a 60-record image and the waiting checks to the firmware fixture. The image is put in place
// during set-up, so a test only has to call download().
struct LoaderWaitTest : FirmwareTest {
    const std::string image = joined(records(60), "\n");
    // The text shown before any download, read from the control rather than spelled out, so
    // expect_waiting(false) checks that the earlier advice has come back.
    std::string cable_advice;

    void SetUp() override
    {
        FirmwareTest::SetUp();
        cable_advice = ui::get_text(ctl::failure_text);
        put_image(image);
    }

    // Searches every popup on record, not just the last one. A test that downloads first has to
    // call clear_popups() to tie the answer to its own Connect.
    bool offered()
    {
        for (const auto &p : headless::popups())
            if (p.kind == headless::Popup::confirm && p.text == offer)
                return true;
        return false;
    }

    // Checks that the flag, the failure text and the note's visibility agree. The note's text is
    // compared only while it shows; when hidden, its content does not matter.
    void expect_waiting(bool waits)
    {
        EXPECT_EQ(board_waits_in_loader(), waits);
        EXPECT_EQ(ui::get_text(ctl::failure_text), waits ? waiting : cable_advice);
        EXPECT_EQ(ui::visible(ctl::connect_note), waits);
        if (waits) {
            EXPECT_EQ(ui::get_text(ctl::connect_note), waiting);
        }
    }
};

struct Cut {
    const char *name;
    // Sets up the failure, and runs before download() so that the fault is in place when the
    // transfer begins.
    std::function<void()> arrange;
    std::string result;
};
void PrintTo(const Cut &c, std::ostream *os) { *os << c.name; }

struct CutDownloadTest : LoaderWaitTest, ::testing::WithParamInterface<Cut> {};

TEST_P(CutDownloadTest, LeavesTheBoardWaitingUntilADownloadCompletes)
{
    GetParam().arrange();
    // download() is expected to return true even for a cut transfer; how it ended is read from
    // result_text().
    ASSERT_TRUE(download());
    ASSERT_EQ(result_text(), result(GetParam().result));
    expect_waiting(true);

    // Undoes what any of the cases arranged: the poll hook goes, and a default Board drops
    // loader_fail_after and ack_delay. One recovery path then serves all three.
    headless::on_poll_input(nullptr);
    headless::board() = headless::Board{};
    headless::allow_open();
    headless::replug(headless::now());
    clk::pause(0.01);
    ASSERT_TRUE(download());
    ASSERT_EQ(result_text(), result(completed));
    expect_waiting(false);
}

INSTANTIATE_TEST_SUITE_P(Downloads, CutDownloadTest,
                         ::testing::Values(Cut{"not_acknowledged",
                                               [] { headless::board().loader_fail_after = 3; },
                                               not_completed},
                                           Cut{"aborted",
                                               [] {
                                                   headless::on_poll_input([](int poll) {
                                                       // Equality rather than >= presses Abort at a single
                                                       // poll count instead of at each later one.
                                                       if (poll == 4)
                                                           headless::fire(ctl::abort_download);
                                                   });
                                               },
                                               aborted},
                                           Cut{"link_lost_mid_image",
                                               [] {
                                                   // Slower acknowledgements stretch the transfer so
                                                   // that the unplugging falls inside the image.
                                                   headless::board().ack_delay = 0.01;
                                                   headless::unplug(0.8);
                                               },
                                               not_completed}),
                         [](const auto &info) { return std::string(info.param.name); });

// The counterpart of OfferTest: with no earlier download, the first line sent is already Connect's
// own "reset".
TEST_F(LoaderWaitTest, NothingIsOfferedToABoardThatIsNotWaiting)
{
    headless::fire(ctl::connect);
    EXPECT_FALSE(offered());
    EXPECT_EQ(sent().front(), "reset");
}

// Connect to a waiting board asks first; Yes runs the download and then
// connects, No connects as ever.
struct Offer {
    const char *name;
    bool yes;
};
void PrintTo(const Offer &c, std::ostream *os) { *os << c.name; }

struct OfferTest : LoaderWaitTest, ::testing::WithParamInterface<Offer> {};

TEST_P(OfferTest, ConnectOffersTheDownloadFirst)
{
    headless::board().loader_fail_after = 2;
    ASSERT_TRUE(download());
    ASSERT_TRUE(board_waits_in_loader());
    // A fresh board lets an accepted download complete. The offer still has to appear, so the
    // waiting state must be the program's own record and not something this Board holds.
    headless::board() = headless::Board{};
    const std::size_t before = sent().size();
    headless::clear_popups();
    // The answers are queued in the order the questions come. After No the download does not run,
    // so its own question is not reached.
    headless::answer_confirm(GetParam().yes); // the offer
    headless::answer_confirm(true);           // OK to Proceed?

    ASSERT_TRUE(headless::fire(ctl::connect));

    EXPECT_TRUE(offered());
    const auto all = sent();
    const std::vector<std::string> after(all.begin() + static_cast<std::ptrdiff_t>(before),
                                         all.end());
    // Stops the test before after[0] and after[1] are read from a list that is too short.
    ASSERT_GE(after.size(), 2u);
    // Both paths open with "reset", so the second line tells them apart: "ud" for the download,
    // "rv" for a plain connect.
    if (GetParam().yes) {
        EXPECT_EQ(after[0], "reset");
        EXPECT_EQ(after[1], "ud");
        EXPECT_FALSE(board_waits_in_loader());
    } else {
        EXPECT_EQ(after[0], "reset");
        EXPECT_EQ(after[1], "rv");
        EXPECT_TRUE(board_waits_in_loader());
    }
    // Connect goes on after the download: the board is asked for its revision
    EXPECT_NE(std::find(after.begin(), after.end(), "rv"), after.end());
}

INSTANTIATE_TEST_SUITE_P(Answers, OfferTest,
                         ::testing::Values(Offer{"yes", true}, Offer{"no", false}),
                         [](const auto &info) { return std::string(info.param.name); });
} // namespace
