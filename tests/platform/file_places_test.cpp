// Which folder each file of fixed name is taken from: the program's own, or
// the one it writes in when that is another.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <stdlib.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
struct FilePlacesTest : ::testing::Test {
    std::string root;
    std::string program;
    std::string data;

    void SetUp() override
    {
        // the names the program hands in at start
        static constexpr std::string_view written[] = {"Gyrovan.ini", "commands.log",
                                                       "firmware.log", "Gyrovan.lock"};
        files::set_placement(written, "stepper.s19");
        std::string pattern = (fs::temp_directory_path() / "gyrovan-places-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        program = root + "/usr/lib/gyrovan";
        data = root + "/home/.local/share/gyrovan";
        fs::create_directories(program);
        fs::create_directories(data);
    }
    void TearDown() override { fs::remove_all(root); }
};

TEST_F(FilePlacesTest, WrittenFilesGoToTheDataFolderReadOnesComeFromTheProgram)
{
    const struct {
        const char *name;
        bool written;
    } cases[] = {
        {"Gyrovan.ini", true},          {"commands.log", true},
        {"firmware.log", true},         {"Gyrovan.lock", true},
        {"Gyrovan.uir", false},         {"Default_Gyrovan.ini", false},
        {"Gyrovan.html", false},        {"Gyrovan.chm", false},
        {"KD210.pdf", false},           {"web.bat", false},
        {"stepper.s19", false},         {"gyrovan-charts.so", false},
        {"Gyrovan.ini.refused", false}, {"Default_Gyrovan", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files::place_of(c.name, program, data),
                  (c.written ? data : program) + "/" + c.name);
        // one folder for both: everything beside the program, as before
        EXPECT_EQ(files::place_of(c.name, program, program), program + "/" + c.name);
    }
}

TEST_F(FilePlacesTest, AnImageTheUserPutInTheDataFolderIsTakenFirst)
{
    EXPECT_EQ(files::place_of("stepper.s19", program, data), program + "/stepper.s19");
    // whatever is there: what is no image is refused by its reader, not skipped
    const struct {
        const char *what;
        void (*make)(const std::string &path);
    } kinds[] = {
        {"a file", [](const std::string &p) { std::ofstream(p) << "S0030000FC\n"; }},
        {"a dangling link", [](const std::string &p) { fs::create_symlink("/nonexistent", p); }},
        {"a folder", [](const std::string &p) { fs::create_directory(p); }},
    };
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.what);
        const std::string own = data + "/stepper.s19";
        k.make(own);
        EXPECT_EQ(files::place_of("stepper.s19", program, data), own);
        // the other read files stay the program's
        std::ofstream(data + "/Default_Gyrovan.ini") << "a user's";
        EXPECT_EQ(files::place_of("Default_Gyrovan.ini", program, data),
                  program + "/Default_Gyrovan.ini");
        fs::remove_all(own);
    }
}

TEST_F(FilePlacesTest, TheDataFolderIsMadeWithItsParents)
{
    const std::string fresh = root + "/home2/.local/share/gyrovan";
    EXPECT_TRUE(files::make_writable_dir(fresh));
    EXPECT_TRUE(fs::is_directory(fresh));
    // again: already there
    EXPECT_TRUE(files::make_writable_dir(fresh));
    // under a file (a .local that is no folder) it cannot be
    std::ofstream(root + "/plain") << "x";
    EXPECT_FALSE(files::make_writable_dir(root + "/plain/share/gyrovan"));
    std::ofstream(root + "/taken") << "x";
    EXPECT_FALSE(files::make_writable_dir(root + "/taken"));
}
} // namespace
