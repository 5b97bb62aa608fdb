// Files of the user's configuration folder that are not what they seem: the
// start goes on without them, with one Warning naming each, and never waits.
#include "tests/support/fixture.h"

#include "tests/support/hostile_files.h"

#include "link/console_history.h"
#include "platform/files.h"
#include "platform/ports.h"
#include "shell/shell.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

struct ConfigFile {
    const char *name;
    const char *contents; // what a symlink to a file holds: a working file
};

// The contents are working settings that differ from the defaults where the test looks: COM1 is
// /dev/ttyUSB7 instead of /dev/ttyS0, and reconnecting is 1 instead of 0. A file that was read can
// thus be told from one that was ignored.
const ConfigFile config_files[] = {
    {"ports.conf", "COM1=/dev/ttyUSB7\n"},
    {"options.conf", "reconnect_automatically=1\n"},
    {"view.conf", "current_axis = own\n"},
    {"console_history", "rv\n"},
};

struct Param {
    ConfigFile file;
    hostile::Case kind;
};
void PrintTo(const Param &p, std::ostream *os) { *os << p.file.name << "/" << p.kind.name; }

// Pairs every file with every kind of hostile file, so a new entry in either list is covered
// without another test.
std::vector<Param> params()
{
    std::vector<Param> all;
    for (const ConfigFile &f : config_files)
        for (const hostile::Case &k : hostile::cases())
            all.push_back({f, k});
    return all;
}

struct HostileConfigTest : BareTest, ::testing::WithParamInterface<Param> {
    std::string elsewhere;
    void SetUp() override
    {
        BareTest::SetUp();
        // mkdtemp writes the final name over the X's, so the pattern has to be a string that can
        // be changed.
        std::string pattern = (fs::temp_directory_path() / "gyrovan-elsewhere-XXXXXX").string();
        elsewhere = ::mkdtemp(pattern.data());
        fs::create_directories(files::config_dir());
    }
    void TearDown() override
    {
        // The overload with an error code doesn't throw, so a failed removal can't keep the base
        // tear-down from running.
        std::error_code ec;
        fs::remove_all(elsewhere, ec);
        BareTest::TearDown();
    }
};

// Other popups are left out, so the count below covers warnings alone.
std::vector<headless::Popup> warnings()
{
    std::vector<headless::Popup> found;
    for (const auto &p : headless::popups())
        if (p.title == "Warning")
            found.push_back(p);
    return found;
}

TEST_P(HostileConfigTest, TheStartGoesOnWithOneWarningNamingIt)
{
    const Param &p = GetParam();
    const std::string at = files::config_dir() + "/" + p.file.name;
    if (!hostile::make(p.kind.kind, at, elsewhere, p.file.contents))
        GTEST_SKIP() << "this system cannot make a " << p.kind.name;
    // A symlink to a working file is the one kind that is followed and read; all the others must
    // be ignored with a warning.
    const bool usable = p.kind.kind == hostile::Kind::symlink_to_file;

    // Shows that the start got as far as the event loop; an exit code of 0 alone would not prove
    // it.
    bool looped = false;
    // Must be set before the program runs. The callback looks at the settings while the program is
    // up and then ends the loop, without which run_program would not return.
    headless::on_event_loop([&] {
        looped = true;
        // what each file sets, or its default when the file was ignored
        const std::string name = p.file.name;
        if (name == "ports.conf") {
            EXPECT_EQ(ports::lookup(1).device, usable ? "/dev/ttyUSB7" : "/dev/ttyS0");
        }
        if (name == "options.conf") {
            EXPECT_EQ(reconnect_automatically, usable ? 1 : 0);
        }
        if (name == "console_history") {
            EXPECT_EQ(console_history::entries().size(), usable ? 1u : 0u);
        }
        ui::quit_event_loop();
    });
    EXPECT_EQ(run_program(), 0);
    EXPECT_TRUE(looped);

    const auto said = warnings();
    if (usable) {
        EXPECT_TRUE(said.empty());
        return;
    }
    ASSERT_EQ(said.size(), 1u);
    // With a start position of 0, rfind tests for a prefix: the warning must open with the full
    // path, and the reason follows "it".
    EXPECT_EQ(said[0].text.rfind("The configuration file " + at + " is ignored: it ", 0), 0u)
        << said[0].text;
    if (p.kind.kind == hostile::Kind::huge_sparse_file) {
        EXPECT_NE(said[0].text.find("over 1 MiB"), std::string::npos) << said[0].text;
    }
    if (p.kind.kind == hostile::Kind::directory || p.kind.kind == hostile::Kind::fifo) {
        EXPECT_NE(said[0].text.find("not a regular file"), std::string::npos) << said[0].text;
    }
}

// Test names can't hold a dot, so each one becomes an underscore: "ports.conf" turns into
// "ports_conf" before the name of the kind.
INSTANTIATE_TEST_SUITE_P(Files, HostileConfigTest, ::testing::ValuesIn(params()),
                         [](const auto &info) {
                             std::string name =
                                 std::string(info.param.file.name) + "_" + info.param.kind.name;
                             for (char &c : name)
                                 if (c == '.')
                                     c = '_';
                             return name;
                         });

// A missing folder, or a plain file where the folder should be, is no fault.
TEST_F(BareTest, NoConfigurationFolderIsNoWarning)
{
    fs::create_directories(fs::path(files::config_dir()).parent_path());
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the program starts.
    std::ofstream(files::config_dir()) << "not a folder";
    headless::on_event_loop([] { ui::quit_event_loop(); });
    EXPECT_EQ(run_program(), 0);
    EXPECT_TRUE(warnings().empty());
}
} // namespace
