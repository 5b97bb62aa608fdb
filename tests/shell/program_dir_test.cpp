// The start-up warning for a program directory that cannot be written.
#include "tests/support/fixture.h"

#include "platform/files.h"
#include "shell/shell.h"

#include <string>

namespace {
struct ProgramDirTest : BareTest {
    int warnings()
    {
        int count = 0;
        for (const auto &p : headless::popups())
            count += p.title == "Warning" ? 1 : 0;
        return count;
    }
};

TEST_F(ProgramDirTest, UnwritableDirectoryIsReportedOnceAndTheProgramGoesOn)
{
    headless::set_program_dir_writable(false);
    bool looped = false;
    headless::on_event_loop([&] {
        looped = true;
        ASSERT_EQ(headless::popups().size(), 1u);
        const headless::Popup &shown = headless::popups()[0];
        EXPECT_EQ(shown.kind, headless::Popup::message);
        EXPECT_EQ(shown.title, "Warning");
        // which directory, what is lost, what to do
        EXPECT_NE(shown.text.find(headless::program_dir()), std::string::npos);
        EXPECT_NE(shown.text.find("Gyrovan.ini"), std::string::npos);
        EXPECT_NE(shown.text.find("commands.log"), std::string::npos);
        EXPECT_NE(shown.text.find("~/.local"), std::string::npos);
        EXPECT_NE(shown.text.find("build directory"), std::string::npos);
        // the main panel is up behind it, and the rest of start-up ran
        EXPECT_TRUE(headless::panel_visible(Panel::main));
        EXPECT_TRUE(headless::is_bound(ctl::connect));
        EXPECT_FALSE(headless::wait_cursor());
        // a later action does not bring it back
        ASSERT_TRUE(headless::select(item::about(Bar::main)));
        EXPECT_EQ(warnings(), 1);
    });

    EXPECT_EQ(run_program(), 0);
    EXPECT_TRUE(looped);
    EXPECT_EQ(warnings(), 1);
}

TEST_F(ProgramDirTest, WritableDirectoryShowsNothing)
{
    headless::on_event_loop([&] { EXPECT_TRUE(headless::popups().empty()); });
    EXPECT_EQ(run_program(), 0);
    EXPECT_EQ(warnings(), 0);
    EXPECT_TRUE(files::program_dir_writable());
}
} // namespace
