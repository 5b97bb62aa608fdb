// A program directory that cannot be written (an install under /usr): what
// the program writes goes to the user's data folder, what it reads still
// comes from beside it, and the start-up warning says where things are.
#include "tests/settings/settings_files.h"

#include "link/link.h"
#include "platform/files.h"
#include "shell/shell.h"
#include "stepper/stepper.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {
namespace fs = std::filesystem;
using settings_test::file_text;
using settings_test::numbers_in;

std::string contents(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> names_in(const std::string &dir)
{
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

struct ProgramDirTest : BareTest {
    std::string program;
    std::string data;

    void SetUp() override
    {
        BareTest::SetUp();
        // apart, as /usr/lib/gyrovan and ~/.local/share/gyrovan are
        program = headless::program_dir() + "/lib/gyrovan";
        fs::create_directories(program);
        headless::use_program_dir(program);
        data = headless::user_data_dir();
        ASSERT_EQ(data.rfind(program, 0), std::string::npos);
    }

    int warnings()
    {
        int count = 0;
        for (const auto &p : headless::popups())
            count += p.title == "Warning" ? 1 : 0;
        return count;
    }
};

TEST_F(ProgramDirTest, UnwritableDirectoryKeepsWhatIsWrittenInTheDataFolderAndSaysWhere)
{
    headless::set_program_dir_writable(false);
    std::ofstream(program + "/Gyrovan.html") << "the guide";
    const std::set<std::string> before = names_in(program);
    bool looped = false;
    headless::on_event_loop([&] {
        looped = true;
        ASSERT_EQ(headless::popups().size(), 1u);
        const headless::Popup &shown = headless::popups()[0];
        EXPECT_EQ(shown.kind, headless::Popup::message);
        EXPECT_EQ(shown.title, "Warning");
        EXPECT_EQ(shown.text, "Gyrovan cannot write to its program directory\n" + program +
                                  "\n\nSettings (Gyrovan.ini) and the logs (commands.log, "
                                  "firmware.log) are kept in your data folder instead:\n" +
                                  data +
                                  "\n\nA firmware image (stepper.s19) put there is used before "
                                  "the program directory's.");
        // the folder was made at start; the log and the lock are in it
        EXPECT_TRUE(fs::is_regular_file(data + "/commands.log"));
        EXPECT_TRUE(fs::is_regular_file(data + "/Gyrovan.lock"));
        EXPECT_EQ(std::string(commands_log_path), data + "/commands.log");
        // what is only read still comes from the program directory
        EXPECT_EQ(files::full_path("Gyrovan.html"), program + "/Gyrovan.html");
        EXPECT_EQ(files::full_path("Default_Gyrovan.ini"), program + "/Default_Gyrovan.ini");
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
    // the settings shown at exit are kept there, and nothing was added beside the program
    EXPECT_EQ(numbers_in(contents(data + "/Gyrovan.ini")).size(), 100u);
    EXPECT_EQ(names_in(program), before);
}

TEST_F(ProgramDirTest, SettingsKeptInTheDataFolderLoadAndNeedNoWarning)
{
    headless::set_program_dir_writable(false);
    fs::create_directories(data);
    std::ofstream(data + "/Gyrovan.ini", std::ios::binary) << file_text({{1, 800}});
    // one beside the program is not the user's
    std::ofstream(program + "/Gyrovan.ini", std::ios::binary) << file_text({{1, 1500}});
    headless::on_event_loop([&] {
        EXPECT_TRUE(headless::popups().empty());
        EXPECT_EQ(speed, 800);
    });
    EXPECT_EQ(run_program(), 0);
    EXPECT_EQ(numbers_in(contents(data + "/Gyrovan.ini"))[1], 800);
    EXPECT_EQ(numbers_in(contents(program + "/Gyrovan.ini"))[1], 1500);
}

TEST_F(ProgramDirTest, ARefusedFileAndOldTemporariesAreHandledInTheDataFolder)
{
    headless::set_program_dir_writable(false);
    fs::create_directories(data);
    std::ofstream(data + "/Gyrovan.ini", std::ios::binary) << "not settings\n";
    // the temporary of a save whose writer is long gone (no such process)
    std::ofstream(data + "/.Gyrovan.ini.tmp-999999999-0") << "half";
    headless::on_event_loop([&] {
        ASSERT_EQ(headless::popups().size(), 1u);
        EXPECT_NE(headless::popups()[0].text.find("It is kept unchanged as\n" + data +
                                                  "/Gyrovan.ini.refused"),
                  std::string::npos)
            << headless::popups()[0].text;
    });
    EXPECT_EQ(run_program(), 0);
    EXPECT_EQ(contents(data + "/Gyrovan.ini.refused"), "not settings\n");
    EXPECT_EQ(numbers_in(contents(data + "/Gyrovan.ini")).size(), 100u);
    EXPECT_FALSE(fs::exists(data + "/.Gyrovan.ini.tmp-999999999-0"));
    EXPECT_FALSE(fs::exists(program + "/Gyrovan.ini.refused"));
}

TEST_F(ProgramDirTest, ADataFolderThatCannotBeMadeEitherLosesTheSessionAndSaysSo)
{
    headless::set_program_dir_writable(false);
    // a .local that is a file: nothing can be made below it
    std::ofstream(program + "/not-a-folder") << "x";
    const std::string unusable = program + "/not-a-folder/share/gyrovan";
    headless::use_data_dir(unusable);
    headless::on_event_loop([&] {
        ASSERT_EQ(headless::popups().size(), 1u);
        const headless::Popup &shown = headless::popups()[0];
        EXPECT_EQ(shown.title, "Warning");
        // which folders, what is lost, what to do
        EXPECT_NE(shown.text.find(program + "\nnor to your data folder\n" + unusable),
                  std::string::npos)
            << shown.text;
        EXPECT_NE(shown.text.find("Gyrovan.ini"), std::string::npos);
        EXPECT_NE(shown.text.find("commands.log"), std::string::npos);
        EXPECT_NE(shown.text.find("are lost"), std::string::npos);
        EXPECT_NE(shown.text.find("~/.local"), std::string::npos);
        EXPECT_NE(shown.text.find("build directory"), std::string::npos);
        EXPECT_TRUE(headless::is_bound(ctl::connect));
    });
    EXPECT_EQ(run_program(), 1) << "the settings could not be saved";
    EXPECT_EQ(warnings(), 1);
}

TEST_F(ProgramDirTest, WritableDirectoryShowsNothingAndKeepsEverythingBesideTheProgram)
{
    headless::on_event_loop([&] {
        EXPECT_TRUE(headless::popups().empty());
        EXPECT_TRUE(fs::is_regular_file(program + "/commands.log"));
    });
    EXPECT_EQ(run_program(), 0);
    EXPECT_EQ(warnings(), 0);
    EXPECT_TRUE(files::program_dir_writable());
    EXPECT_EQ(files::data_dir(), program);
    EXPECT_TRUE(fs::is_regular_file(program + "/Gyrovan.ini"));
    EXPECT_FALSE(fs::exists(data));
}
} // namespace
