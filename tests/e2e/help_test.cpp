// Help through the real program and the desktop's opener (a stand-in on PATH
// that records its arguments): the user guide on a fresh install, the board's
// documents when present, and the program's own guide window when no viewer
// opens it.
#include "e2e.h"

#include "platform/qt/qt_app.h"
#include "platform/ui.h"
#include "tests/support/fake_opener.h"

#include <QScrollBar>
#include <QTextBrowser>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;
using Args = std::vector<std::string>;

bool shown(const Ctrl &c)
{
    QWidget *w = qt_app::widget(c);
    return w && w->isVisible();
}

class Help : public e2e::ProgramRun {
  protected:
    static void install_user_guide()
    {
        fs::copy_file(GYROVAN_BIN_DIR "/Gyrovan.html", program_file("Gyrovan.html"));
    }
};

// A fresh install has none of the board's files: Help opens our guide, its
// path one argument of the opener.
TEST_F(Help, WithoutTheBoardsHelpFileTheGuideOpensWithTheDesktopsViewer)
{
    install_user_guide();
    FakeOpener opener(0);
    ASSERT_TRUE(opener.ready());
    e2e::Script s;
    s.click(ctl::help_beginning)
        .wait_for("the opener to run", [&] { return opener.ran() && opener.gone(); })
        .step("nothing else shown", {}, [] { EXPECT_FALSE(shown(ctl::guide_page)); })
        .exit_program();
    EXPECT_EQ(run(s), 0);
    EXPECT_EQ(opener.args(), Args{"file://" + program_file("Gyrovan.html") + "#main-panel"});
}

// On a machine where the opener finds no viewer, the guide still opens.
TEST_F(Help, WhenNoViewerOpensItTheGuideIsShownInTheProgram)
{
    install_user_guide();
    FakeOpener opener(3);
    ASSERT_TRUE(opener.ready());
    e2e::Script s;
    s.click(ctl::help_beginning)
        .wait_for("the guide window", [] { return shown(ctl::guide_page); })
        // at the main panel's paragraph, well below the guide's top
        .wait_for("scrolled to the main panel's place",
                  [] {
                      auto *page = static_cast<QTextBrowser *>(qt_app::widget(ctl::guide_page));
                      return page->verticalScrollBar()->value() > 0;
                  })
        .step("read it", {},
              [] {
                  EXPECT_EQ(ui::get_text(ctl::guide_page),
                            program_file("Gyrovan.html") + "#main-panel");
                  EXPECT_EQ(ui::get_text(ctl::guide_note),
                            "xdg-open could not open " + program_file("Gyrovan.html") +
                                " (status 3), so the user guide is shown here.");
              })
        .click(ctl::close_user_guide)
        .wait_for("the guide window to close", [] { return !shown(ctl::guide_page); })
        .exit_program();
    EXPECT_EQ(run(s), 0);
}

// The link line opens the documentation panel; a missing document says so,
// one that is there goes to the viewer.
TEST_F(Help, TheBoardsDocumentsOpenWhenPresent)
{
    FakeOpener opener(0);
    ASSERT_TRUE(opener.ready());
    e2e::Script s;
    s.click(ctl::link_hotspot)
        .select(ctl::document_selector, 3)
        .click(ctl::show_document)
        .answer("KT502.pdf", "Cannot find this file.")
        .step("install the document", {},
              [] { std::ofstream(program_file("KT502.pdf")) << "%PDF-1.4\n"; })
        .click(ctl::show_document)
        .wait_for("the opener to run", [&] { return opener.ran(); })
        .exit_program();
    EXPECT_EQ(run(s), 0);
    EXPECT_EQ(opener.args(), Args{program_file("KT502.pdf")});
}
} // namespace
