// Document and help launcher: existence check, what is started, and its messages.
#include "tests/support/fixture.h"
#include "tests/support/hostile_files.h"

#include "help/help.h"
#include "platform/headless/headless.h"
#include "platform/ui.h"
#include "shared/shared.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {
// Fires controls and menu items against the headless platform, then checks what was recorded:
// programs started, popups shown, panels visible, and the shared path and document values. A test
// first puts files in the program directory, then fires a control or calls launch_file, and where
// the viewer's fate matters it reports an exit status with end_launch. The expect_ helpers of the
// Launcher fixture state whole outcomes: opened, missing, no viewer, or guide shown in the
// program. Launches add up over a test and end_launch takes their index, so the order of steps
// within a test matters.
const char *const missing_text =
    "Cannot find this file.\nInstall it in the same directory as Gyrovan software.";

// Joined as plain text, not normalized, because the tests compare whole strings with the paths the
// launcher builds.
std::string in_program_dir(const std::string &name) { return headless::program_dir() + "/" + name; }

// The temporary stream closes at the end of the statement, so the file is complete on return. The
// directory must already exist: a failed open is silent and would only show later as a missing
// file.
void create(const std::string &full_path) { std::ofstream(full_path) << "x"; }

class Launcher : public GyrovanTest {
  protected:
    // Only what the viewer was asked to open counts here; it is watched, so
    // a viewer that fails can be answered.
    static void expect_opened(const std::string &full_path)
    {
        // Exactly one launch since the test began, so this helper suits only a test's first
        // launch. The ASSERT also guards the [0] below; it leaves this helper, not the calling
        // test.
        ASSERT_EQ(headless::launches().size(), 1U);
        EXPECT_EQ(headless::launches()[0].program, "xdg-open");
        EXPECT_EQ(headless::launches()[0].args, std::vector<std::string>{full_path});
        // Set although nothing has gone wrong yet: it marks the launch as watched, and the empty
        // popup list on the next line shows that no failure was reported.
        EXPECT_TRUE(headless::launches()[0].failed);
        EXPECT_TRUE(headless::popups().empty());
        EXPECT_STREQ(path, full_path.c_str());
    }

    // The text stays the one users know; the detail says where it was looked for.
    static void expect_missing(const std::string &name,
                               const std::string &detail = "Looked for it in " +
                                                           headless::program_dir())
    {
        EXPECT_TRUE(headless::launches().empty());
        ASSERT_EQ(headless::popups().size(), 1U);
        EXPECT_EQ(headless::popups()[0].kind, headless::Popup::message);
        // The title carries the bare name, while path, checked below, holds the full one.
        EXPECT_EQ(headless::popups()[0].title, name);
        EXPECT_EQ(headless::popups()[0].text, missing_text);
        EXPECT_EQ(headless::popups()[0].detail, detail);
        EXPECT_STREQ(path, in_program_dir(name).c_str());
        // looking for it must not have created it
        EXPECT_FALSE(std::filesystem::exists(in_program_dir(name)));
    }

    // Wants exactly one popup, so a test that provokes the message twice must clear the popups in
    // between. The hidden guide panel shows that the program did not fall back to its own window.
    static void expect_no_viewer_message(const std::string &detail)
    {
        ASSERT_EQ(headless::popups().size(), 1U);
        EXPECT_EQ(headless::popups()[0].title, "Error");
        EXPECT_EQ(headless::popups()[0].text, "Cannot find file viewer.  Pls install viewer");
        EXPECT_EQ(headless::popups()[0].detail, detail);
        EXPECT_FALSE(headless::panel_visible(Panel::user_guide));
    }

    // The program's own window shows the guide, saying why.
    static void expect_guide_shown_here(const std::string &why)
    {
        EXPECT_TRUE(headless::popups().empty());
        EXPECT_TRUE(headless::panel_visible(Panel::user_guide));
        const std::string page = ui::get_text(ctl::guide_page);
        // Cuts the place off the page address, so ".../Gyrovan.html#main-panel" compares as
        // ".../Gyrovan.html". Without a '#', find gives npos and the whole text is kept. The place
        // itself is checked in the LauncherHelp tests.
        EXPECT_EQ(page.substr(0, page.find('#')), in_program_dir("Gyrovan.html"));
        EXPECT_EQ(ui::get_text(ctl::guide_note), why + ", so the user guide is shown here.");
    }
};

// The selector's values and the documents they name.
struct DocumentCase {
    // 0 to 5 in the table below. 6 opens the user guide and has its own test, as do values out of
    // range.
    int selector;
    std::string file;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type. Failures then show "0 KD210.pdf" instead of raw bytes.
void PrintTo(const DocumentCase &d, std::ostream *os) { *os << d.selector << " " << d.file; }

// WithParamInterface rather than TestWithParam: Launcher already brings in the test base class,
// and a second one would make it ambiguous.
class LauncherDocument : public Launcher, public ::testing::WithParamInterface<DocumentCase> {};

TEST_P(LauncherDocument, OpensThePresentFileWithItsFullPath)
{
    create(in_program_dir(GetParam().file));
    // Set straight on the control, without an event; the selector counts only when show_document
    // is fired.
    headless::control(ctl::document_selector).value = GetParam().selector;

    ASSERT_TRUE(headless::fire(ctl::show_document));

    EXPECT_EQ(document, GetParam().selector);
    expect_opened(in_program_dir(GetParam().file));
}

// Creates nothing, so it relies on a program directory that starts without the document.
TEST_P(LauncherDocument, MissingFileShowsItsBareNameAndStartsNothing)
{
    headless::control(ctl::document_selector).value = GetParam().selector;

    ASSERT_TRUE(headless::fire(ctl::show_document));

    expect_missing(GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LauncherDocument,
    ::testing::Values(DocumentCase{0, "KD210.pdf"}, DocumentCase{1, "KD210R.pdf"},
                      DocumentCase{2, "KT501.pdf"}, DocumentCase{3, "KT502.pdf"},
                      DocumentCase{4, "AN210eval.pdf"}, DocumentCase{5, "AN502eval.pdf"}),
    [](const auto &info) {
        // Test names may hold only letters, digits and underscores, so the extension goes:
        // "KD210R.pdf" gives "KD210R". What is left must still be unique in the table.
        const std::string &file = info.param.file;
        return file.substr(0, file.find('.'));
    });

TEST_F(Launcher, SelectorOutOfRangeDoesNothing)
{
    // A marker: if it survives, no path was even built for the bad values.
    std::strcpy(path, "untouched");
    // -1 and 7 lie just outside the valid 0 to 6, where an off-by-one in the range check would
    // show; 100 is far beyond.
    for (int value : {-1, 7, 100}) {
        headless::control(ctl::document_selector).value = value;
        ASSERT_TRUE(headless::fire(ctl::show_document));
        // document takes the bad value all the same, so code that reads it must not assume it is
        // in range.
        EXPECT_EQ(document, value);
    }
    EXPECT_TRUE(headless::launches().empty());
    EXPECT_TRUE(headless::popups().empty());
    EXPECT_STREQ(path, "untouched");
}

struct HelpCase {
    Ctrl control;
    std::string place; // where in the user guide it opens
};
void PrintTo(const HelpCase &h, std::ostream *os) { *os << h.control.name; }

class LauncherHelp : public Launcher, public ::testing::WithParamInterface<HelpCase> {};

// With both files present the help file wins, and it is passed as a plain path with no place in
// it.
TEST_P(LauncherHelp, OpensTheHelpFileBeforeTheUserGuide)
{
    create(in_program_dir("Gyrovan.chm"));
    create(in_program_dir("Gyrovan.html"));
    ASSERT_TRUE(headless::fire(GetParam().control));
    expect_opened(in_program_dir("Gyrovan.chm"));
}

// At the place of the panel the button belongs to, by the viewer and in the
// program's own window alike.
TEST_P(LauncherHelp, WithoutTheHelpFileOpensTheUserGuideAtItsPanelsPlace)
{
    const std::string guide = in_program_dir("Gyrovan.html");
    create(guide);
    ASSERT_TRUE(headless::fire(GetParam().control));
    ASSERT_EQ(headless::launches().size(), 1U);
    EXPECT_EQ(headless::launches()[0].program, "xdg-open");
    EXPECT_EQ(headless::launches()[0].args,
              std::vector<std::string>{"file://" + guide + "#" + GetParam().place});
    EXPECT_STREQ(path, guide.c_str());

    // Launch 0 ends with status 2. The failure moves the guide into the program's own window,
    // which must open at the same place the viewer was given.
    ASSERT_TRUE(headless::end_launch(0, 2));
    EXPECT_EQ(ui::get_text(ctl::guide_page), guide + "#" + GetParam().place);
}

TEST_P(LauncherHelp, WithNeitherFileShowsTheHelpFilesNameAndWhereItLooked)
{
    ASSERT_TRUE(headless::fire(GetParam().control));
    expect_missing("Gyrovan.chm", "Looked for it, and for the user guide Gyrovan.html, in " +
                                      headless::program_dir());
    // expect_missing only checks that the file it was given was not created, so the guide needs
    // its own check.
    EXPECT_FALSE(std::filesystem::exists(in_program_dir("Gyrovan.html")));
}

TEST_P(LauncherHelp, IgnoresEventsOtherThanCommit)
{
    create(in_program_dir("Gyrovan.chm"));
    // The result of fire is left unchecked: what counts is that neither a launch nor a popup
    // follows.
    headless::fire(GetParam().control, Event::other);
    EXPECT_TRUE(headless::launches().empty());
    EXPECT_TRUE(headless::popups().empty());
}

// The places are those of the default mode; for help_speed_and_index the next test covers the
// other one.
INSTANTIATE_TEST_SUITE_P(EachControl, LauncherHelp,
                         ::testing::Values(HelpCase{ctl::help_beginning, "main-panel"},
                                           HelpCase{ctl::help_speed_and_index, "stepper-speed"},
                                           HelpCase{ctl::help_dc_running, "dc-panel"}),
                         [](const auto &info) { return std::string(info.param.control.name); });

// The stepper panel's Help opens the move table's place in indexing mode.
TEST_F(Launcher, TheStepperHelpFollowsTheModeShown)
{
    const std::string guide = in_program_dir("Gyrovan.html");
    create(guide);
    // The mode is told by which of the two run controls is visible. With run_index shown and run
    // hidden, the place becomes "stepper-indexing" instead of "stepper-speed".
    ui::set_visible(ctl::run_index, true);
    ui::set_visible(ctl::run, false);
    ASSERT_TRUE(headless::fire(ctl::help_speed_and_index));
    ASSERT_EQ(headless::launches().size(), 1U);
    EXPECT_EQ(headless::launches()[0].args,
              std::vector<std::string>{"file://" + guide + "#stepper-indexing"});
}

// Blanks and quotes in the path must reach the viewer as one unchanged argument.
TEST_F(Launcher, PathWithBlanksAndQuotesIsPassedWhole)
{
    // A shell would split this at the blanks and act on the quotes and the ampersand. The name
    // also has a subdirectory, so it is resolved below the program directory.
    const std::string name = "my docs/it's a \"KT\" & copy.pdf";
    std::filesystem::create_directory(in_program_dir("my docs"));
    create(in_program_dir(name));

    // Called directly because no control in these tests names such a file.
    launch_file(name.c_str());

    expect_opened(in_program_dir(name));
}

TEST_F(Launcher, ViewerThatCannotStartOrFailsShowsTheViewerMessage)
{
    create(in_program_dir("KT502.pdf"));
    headless::fail_launches(true);
    launch_file("KT502.pdf");
    // A launch that could not start is recorded too. It takes index 0, which makes the second
    // attempt below index 1 in end_launch.
    ASSERT_EQ(headless::launches().size(), 1U);
    expect_no_viewer_message("xdg-open cannot be started");

    // started, then ended with "no program for this type" (or any failure)
    headless::clear_popups();
    headless::fail_launches(false);
    launch_file("KT502.pdf");
    ASSERT_TRUE(headless::end_launch(1, 3));
    expect_no_viewer_message("xdg-open could not open " + in_program_dir("KT502.pdf") +
                             " (status 3)");
}

TEST_F(Launcher, AViewerThatSucceedsIsNotAnswered)
{
    create(in_program_dir("Gyrovan.html"));
    // The guide is used because its failure would open a panel; status 0 must leave both popups
    // and panel alone.
    ASSERT_TRUE(headless::fire(ctl::help_beginning));
    ASSERT_TRUE(headless::end_launch(0, 0));
    EXPECT_TRUE(headless::popups().empty());
    EXPECT_FALSE(headless::panel_visible(Panel::user_guide));
}

// Where no viewer opens the help, the guide still opens: in the program.
TEST_F(Launcher, TheUserGuideFallsBackToTheProgramsOwnWindow)
{
    const std::string guide = in_program_dir("Gyrovan.html");
    const std::string help = in_program_dir("Gyrovan.chm");
    create(guide);

    // First of four launches, with indexes 0 to 3. This one fails to start; the later ones start
    // and are then ended with a bad status.
    headless::fail_launches(true);
    ASSERT_TRUE(headless::fire(ctl::help_beginning));
    expect_guide_shown_here("xdg-open cannot be started");

    headless::fail_launches(false);
    // Closed before each further step, so that a visible panel afterwards can only come from that
    // step's own failure.
    ASSERT_TRUE(headless::fire(ctl::close_user_guide));
    EXPECT_FALSE(headless::panel_visible(Panel::user_guide));
    ASSERT_TRUE(headless::fire(ctl::help_dc_running));
    ASSERT_TRUE(headless::end_launch(1, 4));
    expect_guide_shown_here("xdg-open could not open " + guide + " (status 4)");

    // the board's help file with no viewer for it: our guide instead
    ASSERT_TRUE(headless::fire(ctl::close_user_guide));
    // From here the help file is tried first, so the note names it although the guide is what gets
    // shown.
    create(help);
    ASSERT_TRUE(headless::fire(ctl::help_speed_and_index));
    ASSERT_TRUE(headless::end_launch(2, 3));
    expect_guide_shown_here("xdg-open could not open " + help + " (status 3)");

    // and with no guide either, the viewer message
    ASSERT_TRUE(headless::fire(ctl::close_user_guide));
    // Takes away the last fallback. The help file still exists, so a viewer is started, and its
    // failure leaves only the message.
    std::filesystem::remove(guide);
    ASSERT_TRUE(headless::fire(ctl::help_speed_and_index));
    ASSERT_TRUE(headless::end_launch(3, 3));
    expect_no_viewer_message("xdg-open could not open " + help + " (status 3)");
}

TEST_F(Launcher, TheDocumentSelectorsLastEntryOpensTheUserGuide)
{
    headless::control(ctl::document_selector).value = 6;
    ASSERT_TRUE(headless::fire(ctl::show_document));
    // The default detail is expected: this entry looks for the guide alone, not for the help file
    // first as the Help buttons do.
    expect_missing("Gyrovan.html");

    headless::clear_popups();
    create(in_program_dir("Gyrovan.html"));
    ASSERT_TRUE(headless::fire(ctl::show_document));
    EXPECT_EQ(document, 6);
    // A plain path, since the selector names no place in the guide. One launch in all also
    // confirms that the first half started nothing.
    expect_opened(in_program_dir("Gyrovan.html"));
}

// The underlined line looks like a link, so a click on it does what a link would.
TEST_F(Launcher, TheMainPanelsLinkLineOpensTheDocumentationPanel)
{
    // An event other than commit must not open the panel; this comes first, while the panel is
    // still hidden.
    headless::fire(ctl::link_hotspot, Event::other);
    EXPECT_FALSE(headless::panel_visible(Panel::documentation));
    ASSERT_TRUE(headless::fire(ctl::link_hotspot));
    EXPECT_TRUE(headless::panel_visible(Panel::documentation));
    EXPECT_TRUE(headless::launches().empty());
}

// The web link starts the batch file; when that cannot be done a Warning says
// why and names the file it tried.
TEST_F(Launcher, WebStartsTheBatchFileOrSaysWhyNot)
{
    const std::string bat = in_program_dir("web.bat");
    // web_bat_path is what the web control starts. snprintf keeps within the buffer and ends the
    // text with a null.
    std::snprintf(web_bat_path, sizeof web_bat_path, "%s", bat.c_str());
    const struct {
        const char *name;
        bool present;
        bool starts;
        int ends_with; // -1: still running
        std::string said;
    } rows[] = {
        {"missing", false, true, -1, bat + " is not there"},
        {"cannot start", true, false, -1,
         bat + " cannot be started (it must be an executable script)"},
        {"fails", true, true, 2, bat + " ended in failure (status 2)"},
        {"opens", true, true, 0, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        headless::clear_popups();
        // Clears the file left by the row before; removing one that is not there is no error.
        std::filesystem::remove(bat);
        if (row.present)
            create(bat);
        headless::fail_launches(!row.starts);
        // Launches add up over the rows, so each row is measured against the count before it.
        const std::size_t launched = headless::launches().size();
        ASSERT_TRUE(headless::fire(ctl::web));
        if (row.present) {
            ASSERT_EQ(headless::launches().size(), launched + 1);
            // The batch file is itself the program, with no arguments; it is not handed to
            // xdg-open.
            EXPECT_EQ(headless::launches().back().program, bat);
            EXPECT_TRUE(headless::launches().back().args.empty());
        } else {
            EXPECT_EQ(headless::launches().size(), launched);
        }
        // Only a launch that started can end. The newest one is at size - 1, whatever the earlier
        // rows added.
        if (row.ends_with >= 0 && row.starts)
            headless::end_launch(headless::launches().size() - 1, row.ends_with);
        if (row.said.empty()) {
            EXPECT_TRUE(headless::popups().empty());
            continue;
        }
        ASSERT_EQ(headless::popups().size(), 1U);
        EXPECT_EQ(headless::popups()[0].title, "Warning");
        EXPECT_EQ(headless::popups()[0].text,
                  "The board's web page cannot be opened: " + row.said + ".");
        EXPECT_EQ(headless::popups()[0].detail, "Tried to start " + bat);
    }
    headless::fail_launches(false);
    headless::clear_popups();
    headless::fire(ctl::web, Event::other);
    EXPECT_TRUE(headless::popups().empty());
}

TEST_F(Launcher, DocumentationItemOnEveryBarShowsThePanelAndCloseHidesIt)
{
    for (Bar bar : {Bar::main, Bar::stepper, Bar::dc}) {
        ASSERT_TRUE(headless::select(item::devices_menu(bar)));
        EXPECT_TRUE(headless::panel_visible(Panel::documentation));
        // Closing inside the loop means each bar has to show the panel by itself.
        ASSERT_TRUE(headless::fire(ctl::close_documentation));
        EXPECT_FALSE(headless::panel_visible(Panel::documentation));
    }
}

// What stands where a document, the help file or the user guide should be.
// Looking at it never waits (a FIFO) and never reads it: only a regular file
// (a symlink to one followed) goes to the viewer; anything else is missing,
// and the message says what is there. A guide shown in the program's own
// window is read by it, so one of absurd size is not shown.
class LauncherHostile : public Launcher, public ::testing::WithParamInterface<hostile::Case> {
  protected:
    // Makes the case's kind of entry under the given name. The extra directory lies beside the
    // program directory, one per name, for kinds that need something outside it. False means this
    // system cannot make that kind, and the test is skipped.
    bool put(const std::string &name)
    {
        const std::string elsewhere = headless::program_dir() + "/../elsewhere-" + name;
        std::filesystem::create_directories(elsewhere);
        return hostile::make(GetParam().kind, in_program_dir(name), elsewhere, "x");
    }
    // The kinds that end at a regular file. Size does not matter here, because the viewer is only
    // handed the path; the guide test, where the program reads the file, treats the huge one
    // apart.
    bool usable() const
    {
        return GetParam().kind == hostile::Kind::symlink_to_file ||
               GetParam().kind == hostile::Kind::huge_sparse_file;
    }
    // Compares only the start of the detail, since what follows depends on what was found there.
    void expect_refused(const std::string &name, const std::string &detail_start)
    {
        EXPECT_TRUE(headless::launches().empty());
        ASSERT_EQ(headless::popups().size(), 1U);
        EXPECT_EQ(headless::popups()[0].text, missing_text);
        const std::string &detail = headless::popups()[0].detail;
        EXPECT_EQ(detail.substr(0, detail_start.size()), detail_start);
        // A dangling link leads to nothing that could be called irregular, so that wording is not
        // required for it.
        if (GetParam().kind != hostile::Kind::dangling_symlink) {
            EXPECT_NE(detail.find(name + " is not a regular file"), std::string::npos) << detail;
        }
    }
};

TEST_P(LauncherHostile, ADocumentThatIsNoRegularFileIsNotOpened)
{
    if (!put("KD210.pdf"))
        GTEST_SKIP() << "cannot make a " << GetParam().name << " here";
    headless::control(ctl::document_selector).value = 0;
    ASSERT_TRUE(headless::fire(ctl::show_document));
    if (usable())
        expect_opened(in_program_dir("KD210.pdf"));
    else
        expect_refused("KD210.pdf", "Looked for it in " + headless::program_dir());
}

TEST_P(LauncherHostile, TheHelpFileThatIsNoRegularFileIsNotOpened)
{
    if (!put("Gyrovan.chm"))
        GTEST_SKIP() << "cannot make a " << GetParam().name << " here";
    ASSERT_TRUE(headless::fire(ctl::help_beginning));
    if (usable())
        expect_opened(in_program_dir("Gyrovan.chm"));
    else
        expect_refused("Gyrovan.chm", "Looked for it, and for the user guide Gyrovan.html, in " +
                                          headless::program_dir());
}

TEST_P(LauncherHostile, TheGuideShownHereIsARegularFileOfSensibleSize)
{
    if (!put("Gyrovan.html"))
        GTEST_SKIP() << "cannot make a " << GetParam().name << " here";
    // With no viewer able to start, the program has to read the guide itself, which is where the
    // size limit applies.
    headless::fail_launches(true);
    ASSERT_TRUE(headless::fire(ctl::help_beginning));
    if (GetParam().kind == hostile::Kind::symlink_to_file) {
        expect_guide_shown_here("xdg-open cannot be started");
    } else if (GetParam().kind == hostile::Kind::huge_sparse_file) {
        // Large but regular, so it passes the first check and the viewer is tried. The program
        // then declines to show it, and the viewer message gives the size as a reason.
        ASSERT_EQ(headless::popups().size(), 1U);
        EXPECT_EQ(headless::popups()[0].text, "Cannot find file viewer.  Pls install viewer");
        EXPECT_NE(headless::popups()[0].detail.find("over 16 MiB"), std::string::npos);
        EXPECT_FALSE(headless::panel_visible(Panel::user_guide));
    } else {
        // expect_refused wants no launch at all, and a failed start would count as one, so these
        // kinds must be turned away before the viewer is tried.
        expect_refused("Gyrovan.html", "Looked for it, and for the user guide Gyrovan.html, in " +
                                           headless::program_dir());
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, LauncherHostile, ::testing::ValuesIn(hostile::cases()),
                         [](const auto &info) { return std::string(info.param.name); });
} // namespace
