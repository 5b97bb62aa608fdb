// Firmware downloads into the simulated board's loader: one started from the
// menu, and one the connection forces on a board with invalid firmware.
#include "e2e.h"

#include "platform/clock.h"
#include "platform/qt/qt_app.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
using e2e::lines_of;
using e2e::without_samples;
using Lines = std::vector<std::string>;

constexpr const char *firmware_title = "KR4 Firmware Upgrade";

Lines split(const std::string &text)
{
    Lines lines;
    std::size_t from = 0;
    for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(text.substr(from, end - from));
    return lines;
}

class Firmware : public e2e::ProgramRun {};

// Unpaced, and at 9600 baud as a real line carries it (a smaller image).
struct Pace {
    const char *name;
    const char *baud;
    std::size_t image_bytes;
};
void PrintTo(const Pace &c, std::ostream *os) { *os << c.name; }

class FirmwarePace : public e2e::ProgramRun, public ::testing::WithParamInterface<Pace> {};

TEST_P(FirmwarePace, TheMenuDownloadPutsTheImageIntoTheBoardLineForLine)
{
    const std::string image = e2e::srecord_image(GetParam().image_bytes);
    e2e::write_file(program_file("stepper.s19"), image);
    ASSERT_TRUE(board_.start({"--baud", GetParam().baud}));

    e2e::Script s;
    s.choose(item::firmware_up_menu(Bar::main))
        .answer(firmware_title, "OK to Proceed?", QMessageBox::Yes)
        .answer(firmware_title, "Firmware Downloading Completed")
        .wait_for("download panel closed", [] { return !ui::panel_visible(Panel::download); })
        .step("look at the panels", {},
              [] {
                  EXPECT_EQ(ui::get_int(ctl::progress_bar), 0);
                  // every image line was acknowledged
                  EXPECT_EQ(ui::get_int(ctl::connected_led), 1);
                  EXPECT_FALSE(ui::panel_visible(Panel::link_failed));
              })
        .exit_program();
    EXPECT_EQ(run(s), 0);

    EXPECT_EQ(e2e::read_file(board_.image()), image);
    EXPECT_EQ(e2e::read_file(program_file("firmware.log")), image);
    // the lone CR that ends the image reaches the board as an empty line;
    // the exit switches the motor off as the link is up
    Lines expected = {"reset", "ud"};
    const Lines image_lines = split(image);
    expected.insert(expected.end(), image_lines.begin(), image_lines.end());
    expected.insert(expected.end(), {"", "off"});
    EXPECT_EQ(without_samples(lines_of(board_.log())), expected);
    EXPECT_EQ(without_samples(lines_of(program_file("commands.log"))),
              (Lines{"reset", "ud", "off"}));
    auto state = e2e::state_of(board_.state());
    EXPECT_EQ(state["firmware.loads_completed"], "1");
    EXPECT_EQ(state["firmware.end_record"], "1");
    EXPECT_EQ(state["firmware.refused_lines"], "0");
}

INSTANTIATE_TEST_SUITE_P(Paces, FirmwarePace,
                         ::testing::Values(Pace{"unpaced", "0", 20 * 1024},
                                           Pace{"at_9600_baud", "9600", 2 * 1024}),
                         [](const auto &info) { return std::string(info.param.name); });

// No to "OK to Proceed?" sends nothing: the board stays in its firmware and
// the next Connect finds it answering.
TEST_F(Firmware, NoToTheQuestionLeavesTheBoardInItsFirmware)
{
    e2e::write_file(program_file("stepper.s19"), e2e::srecord_image(2 * 1024));
    ASSERT_TRUE(board_.start({"--baud", "9600"}));

    e2e::Script s;
    s.choose(item::firmware_up_menu(Bar::main))
        .answer(firmware_title, "OK to Proceed?", QMessageBox::No)
        .answer("Warning", "Download Aborted")
        .step("nothing went out", {},
              [this] { EXPECT_TRUE(without_samples(lines_of(board_.log())).empty()); })
        .connect_stepper()
        .exit_program();
    EXPECT_EQ(run(s), 0);

    const Lines received = without_samples(lines_of(board_.log()));
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[0], "reset");
    EXPECT_EQ(received[1], "rv");
    EXPECT_EQ(std::count(received.begin(), received.end(), "ud"), 0);
    EXPECT_EQ(e2e::state_of(board_.state())["firmware.loading"], "0");
}

TEST_F(Firmware, InvalidFirmwareIsReplacedWhileConnectingAndCheckedAgain)
{
    e2e::write_file(program_file("Gyrovan.ini"), e2e::settings_text(e2e::stored_setup));
    const std::string image = e2e::srecord_image(2 * 1024);
    e2e::write_file(program_file("stepper.s19"), image);
    ASSERT_TRUE(
        board_.start({"--baud", "0", "--revision", " 2X1 ", "--revision-after-download", " 2P1 "}));

    e2e::Script s;
    s.click(ctl::stepper_button)
        .click(ctl::connect)
        .answer(firmware_title, "Invalid KR4 firmware. \nUpdate firmware.")
        .answer(firmware_title, "OK to Proceed?", QMessageBox::Yes)
        .answer(firmware_title, "Firmware Downloading Completed")
        .wait_for("connected, stepper panel shown",
                  [] {
                      return ui::get_int(ctl::connected_led) == 1 &&
                             ui::panel_visible(Panel::stepper);
                  })
        .step("look at the revision", {},
              [] { EXPECT_EQ(ui::get_text(ctl::revision_display), " 2P1 "); })
        .exit_program();
    EXPECT_EQ(run(s), 0);

    Lines expected = {"reset", "rv", "reset", "ud"};
    const Lines image_lines = split(image);
    expected.insert(expected.end(), image_lines.begin(), image_lines.end());
    expected.insert(expected.end(), {"", "reset", "rv", "vel"});
    expected.insert(expected.end(), e2e::stored_batch.begin(), e2e::stored_batch.end());
    expected.push_back("off");
    EXPECT_EQ(without_samples(lines_of(board_.log())), expected);
    EXPECT_EQ(e2e::read_file(board_.image()), image);

    Lines logged = {"reset", "rv", "reset", "ud", "reset", "rv", "vel"};
    logged.insert(logged.end(), e2e::stored_batch.begin(), e2e::stored_batch.end());
    logged.push_back("off");
    EXPECT_EQ(without_samples(lines_of(program_file("commands.log"))), logged);
}

// A board whose receiver stops in the middle of the image: it reads and
// answers nothing more. The download ends by itself within its time-out as
// not completed, and the program then knows the board waits in its loader.
TEST_F(Firmware, ALoaderThatStopsReadingEndsTheDownloadAsNotCompleted)
{
    const std::string image = e2e::srecord_image(100 * 1024);
    e2e::write_file(program_file("stepper.s19"), image);
    ASSERT_TRUE(board_.start({"--baud", "0", "--loader-stall-after", "20"}));

    double started = 0;
    double ended = 0;
    e2e::Script s;
    s.step("note the time", {}, [&] { started = clk::now(); })
        .choose(item::firmware_up_menu(Bar::main))
        .answer(firmware_title, "OK to Proceed?", QMessageBox::Yes)
        .answer("Warning", "Download is not completed")
        .wait_for("download panel closed", [] { return !ui::panel_visible(Panel::download); })
        .step("look at the link", {},
              [&] {
                  ended = clk::now();
                  EXPECT_EQ(ui::get_int(ctl::connected_led), 0);
                  EXPECT_TRUE(ui::panel_visible(Panel::link_failed));
                  EXPECT_EQ(ui::get_text(ctl::failure_reason).rfind("no answer from the board", 0),
                            0u)
                      << ui::get_text(ctl::failure_reason);
                  // the panel tells what to do instead of sending the user to the cable
                  EXPECT_EQ(ui::get_text(ctl::failure_text),
                            "The board is waiting for a firmware image: Firmware upgrade finishes "
                            "it");
                  EXPECT_EQ(ui::get_text(ctl::connect_note),
                            "The board is waiting for a firmware image: Firmware upgrade finishes "
                            "it");
                  EXPECT_TRUE(qt_app::widget(ctl::connect_note)->isVisible());
              })
        .exit_program();
    EXPECT_EQ(run(s), 0);

    // one time-out of 4 s for the unanswered line; the bound is generous
    EXPECT_LT(ended - started, 20.0);
    const Lines stored = lines_of(board_.image());
    const Lines image_lines = split(image);
    ASSERT_EQ(stored.size(), 20u);
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), image_lines.begin()));
    auto state = e2e::state_of(board_.state());
    EXPECT_EQ(state["firmware.loads_completed"], "0");
}
// A loader that jams after a few lines but still sends acknowledges (256 of
// them, more than this image has lines), or one that keeps sending one a
// millisecond: an acknowledge counts only for the line just sent, so the
// download fails at the line the loader answered more than once, at 9600
// baud's pace as well as unpaced, and says where in the log.
struct Babble {
    const char *name;
    const char *baud;
    const char *option;
    int after; // the line answered more than once
};
void PrintTo(const Babble &c, std::ostream *os) { *os << c.name; }

class FirmwareBabble : public e2e::ProgramRun, public ::testing::WithParamInterface<Babble> {};

TEST_P(FirmwareBabble, ALoaderThatTalksOutOfTurnFailsTheDownload)
{
    const Babble &c = GetParam();
    const std::string image = e2e::srecord_image(4700);
    const Lines image_lines = split(image);
    ASSERT_GT(image_lines.size(), 60u);
    e2e::write_file(program_file("stepper.s19"), image);
    ASSERT_TRUE(board_.start({"--baud", c.baud, c.option, std::to_string(c.after)}));

    e2e::Script s;
    s.choose(item::firmware_up_menu(Bar::main))
        .answer(firmware_title, "OK to Proceed?", QMessageBox::Yes)
        .answer("Warning", "Download is not completed")
        .wait_for("download panel closed", [] { return !ui::panel_visible(Panel::download); })
        .step("look at the link", {},
              [] {
                  EXPECT_EQ(ui::get_int(ctl::connected_led), 0);
                  EXPECT_TRUE(ui::panel_visible(Panel::link_failed));
              })
        .exit_program();
    EXPECT_EQ(run(s), 0);

    const Lines stored = lines_of(board_.image());
    ASSERT_EQ(stored.size(), static_cast<std::size_t>(c.after));
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), image_lines.begin()));
    // the log: the lines up to the one answered twice, then where and why
    const Lines logged = split(e2e::read_file(program_file("firmware.log")));
    ASSERT_EQ(logged.size(), static_cast<std::size_t>(c.after) + 1);
    EXPECT_EQ(logged.back().rfind("-- download not completed: line " + std::to_string(c.after) +
                                      " was answered by more than one byte (0x06, then 0x06)",
                                  0),
              0u)
        << logged.back();
    auto state = e2e::state_of(board_.state());
    EXPECT_EQ(state["firmware.loads_completed"], "0");
}

INSTANTIATE_TEST_SUITE_P(
    Loaders, FirmwareBabble,
    ::testing::Values(Babble{"stray_acks_paced", "9600", "--loader-stray-acks", 5},
                      Babble{"stray_acks_unpaced", "0", "--loader-stray-acks", 5},
                      Babble{"jammed_paced", "9600", "--loader-jam-after", 3},
                      Babble{"jammed_unpaced", "0", "--loader-jam-after", 3}),
    [](const auto &info) { return std::string(info.param.name); });

// Images as users have them, against the simulator's loader: what is refused
// reaches the board not at all, and what is accepted reaches it as records
// the loader takes, whatever the file had around them or became meanwhile.
struct ImageCase {
    const char *name;
    std::function<std::string(const std::string &clean)> file; // from a clean image
    bool accepted;
    // while "OK to Proceed?" is open (the file is changed after its check)
    std::function<void(const std::string &path)> meanwhile;
    // what the board stores, when not the clean image
    std::function<std::string(const std::string &clean)> stored = {};
};
void PrintTo(const ImageCase &c, std::ostream *os) { *os << c.name; }

std::string each_line(const std::string &image, const std::string &end)
{
    std::string out;
    for (const std::string &line : split(image))
        out += line + end;
    return out;
}

// The image with its end record replaced by an S5 that counts its data records.
std::string with_count_record_last(const std::string &clean)
{
    const std::string body = clean.substr(0, clean.rfind("S9"));
    unsigned count = 0;
    for (const std::string &line : split(body))
        if (line.size() > 1 && line[0] == 'S' && line[1] >= '1' && line[1] <= '3')
            ++count;
    const unsigned sum = 3 + ((count >> 8) & 0xFF) + (count & 0xFF);
    char record[16];
    std::snprintf(record, sizeof record, "S503%04X%02X\n", count & 0xFFFF, ~sum & 0xFF);
    return body + record;
}

const ImageCase image_cases[] = {
    {"no_end_record",
     [](const std::string &clean) { return clean.substr(0, clean.rfind("S9")); },
     false,
     {}},
    {"wrong_record_count",
     [](const std::string &clean) {
         return clean.substr(0, clean.rfind("S9")) + "S5030001FB\n" +
                clean.substr(clean.rfind("S9"));
     },
     false,
     {}},
    // a converter given no start address ends with the record count
    {"count_record_instead_of_the_end_record",
     [](const std::string &clean) { return with_count_record_last(clean); },
     true,
     {},
     [](const std::string &clean) { return with_count_record_last(clean); }},
    {"ctrl_z_and_line_end_at_the_end",
     [](const std::string &clean) { return each_line(clean, "\r\n") + "\x1a\r\n"; },
     true,
     {}},
    {"several_ctrl_z_at_the_end",
     [](const std::string &clean) { return clean + "\x1a\x1a\x1a"; },
     true,
     {}},
    {"trailing_blanks_and_tabs",
     [](const std::string &clean) { return each_line(clean, " \t\n"); },
     true,
     {}},
    {"cut_after_the_check", [](const std::string &clean) { return clean; }, true,
     [](const std::string &path) {
         const Lines lines = split(e2e::read_file(path));
         std::string first_ten;
         for (std::size_t k = 0; k < 10; ++k)
             first_ten += lines[k] + "\n";
         e2e::write_file(path, first_ten);
     }},
};

class FirmwareImage : public e2e::ProgramRun, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(FirmwareImage, TheVerdictAndWhatReachesTheBoard)
{
    const ImageCase &c = GetParam();
    const std::string clean = e2e::srecord_image(2 * 1024);
    ASSERT_GT(split(clean).size(), 20u);
    const std::string path = program_file("stepper.s19");
    e2e::write_file(path, c.file(clean));
    ASSERT_TRUE(board_.start({"--baud", "0"}));

    e2e::Script s;
    s.choose(item::firmware_up_menu(Bar::main));
    if (c.accepted) {
        if (c.meanwhile)
            s.at_popup(firmware_title, "OK to Proceed?", [&] { c.meanwhile(path); });
        s.answer(firmware_title, "OK to Proceed?", QMessageBox::Yes)
            .answer(firmware_title, "Firmware Downloading Completed");
    } else {
        s.answer("Warning", "File program.s19 may be missing or corrupted");
    }
    s.wait_for("download over", [] { return !ui::panel_visible(Panel::download); }).exit_program();
    EXPECT_EQ(run(s), 0);

    const Lines received = without_samples(lines_of(board_.log()));
    if (!c.accepted) {
        // refused before the board was touched: not even "reset"
        EXPECT_TRUE(received.empty()) << received.size();
        return;
    }
    if (c.meanwhile) {
        EXPECT_EQ(split(e2e::read_file(path)).size(), 10u) << "the file was not changed";
    }
    EXPECT_EQ(e2e::read_file(board_.image()), c.stored ? c.stored(clean) : clean);
    auto state = e2e::state_of(board_.state());
    EXPECT_EQ(state["firmware.refused_lines"], "0");
    EXPECT_EQ(state["firmware.loads_completed"], "1");
}

INSTANTIATE_TEST_SUITE_P(Images, FirmwareImage, ::testing::ValuesIn(image_cases),
                         [](const auto &info) { return std::string(info.param.name); });
// The main window's close button, or File > Exit (its Ctrl+Q included),
// during a download: the program asks; No lets the image go on to the end,
// Yes aborts it as Abort does and exits.
struct CloseCase {
    const char *name;
    bool yes;
    bool by_menu;
};

void PrintTo(const CloseCase &c, std::ostream *os) { *os << c.name; }
const CloseCase close_cases[] = {
    {"WindowYes", true, false},
    {"WindowNo", false, false},
    {"ExitMenuYes", true, true},
    {"ExitMenuNo", false, true},
};

class FirmwareClose : public e2e::ProgramRun, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(FirmwareClose, ClosingTheWindowDuringADownloadAsksFirst)
{
    const bool yes = GetParam().yes;
    const bool by_menu = GetParam().by_menu;
    const std::string image = e2e::srecord_image(3 * 1024);
    e2e::write_file(program_file("stepper.s19"), image);
    ASSERT_TRUE(board_.start({"--baud", "9600"}));
    e2e::Script s;
    s.choose(item::firmware_up_menu(Bar::main))
        .answer(firmware_title, "OK to Proceed?", QMessageBox::Yes)
        .step_any_time(
            "close the main window during the transfer",
            [] { return ui::panel_visible(Panel::download); },
            [by_menu] {
                if (by_menu)
                    qt_app::action(item::exit_program(Bar::main))->trigger();
                else
                    qt_app::panel_widget(Panel::main)->windowHandle()->close();
            })
        .answer(firmware_title,
                "Abort the download? The board stays in its loader until a download completes.",
                yes ? QMessageBox::Yes : QMessageBox::No);
    if (yes) {
        // the result is said; then the program ends by itself
        s.answer("Warning", "Download Aborted");
    } else {
        s.answer(firmware_title, "Firmware Downloading Completed")
            .wait_for("download panel closed", [] { return !ui::panel_visible(Panel::download); })
            .step("the program is still there", {},
                  [] { EXPECT_TRUE(ui::panel_visible(Panel::main)); })
            .exit_program();
    }
    EXPECT_EQ(run(s), 0);
    auto state = e2e::state_of(board_.state());
    EXPECT_EQ(state["firmware.loads_completed"], yes ? "0" : "1");
    if (!yes) {
        EXPECT_EQ(e2e::read_file(board_.image()), image);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, FirmwareClose, ::testing::ValuesIn(close_cases),
                         [](const auto &info) { return std::string(info.param.name); });
} // namespace
