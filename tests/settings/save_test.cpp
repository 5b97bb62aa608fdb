// The save flow: what the record holds on the way out, values passed through
// from the last file read, and files that cannot be written.
#include "tests/settings/settings_files.h"

#include "dc/dc.h"
#include "link/link.h"
#include "settings/layout.h"
#include "settings/record.h"
#include "stepper/stepper.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {
using settings_test::file_text;
using settings_test::SettingsTest;
using settings_test::use_file;

constexpr const char *read_only_text =
    "This file exists with Read Only attributes\nPlease use a different file name";

// Asks for exactly one popup, so a test that saves more than once must clear the popups between
// the saves.
struct SaveTest : SettingsTest {
    bool read_only_shown()
    {
        return headless::popups().size() == 1 &&
               headless::popups()[0].kind == headless::Popup::message &&
               headless::popups()[0].title == "Error" &&
               headless::popups()[0].text == read_only_text;
    }
};

TEST_F(SaveTest, WithNoFileReadTheUnusedPlacesAreZeroAndTheCarriedValuesTheirStartValues)
{
    // Nothing is loaded first, so the record written holds only the start values and what the
    // globals give it.
    use_file("Gyrovan.ini");
    save_file();

    const std::vector<double> numbers = saved("Gyrovan.ini");
    ASSERT_EQ(numbers.size(), 100u);
    EXPECT_EQ(numbers[38], 150.0);
    EXPECT_EQ(numbers[39], 0.0);
    EXPECT_EQ(numbers[40], 24.0);
    EXPECT_EQ(numbers[41], 0.0);
    EXPECT_EQ(numbers[42], 0.0);
    EXPECT_EQ(numbers[43], 73.0);
    for (int i = 56; i < 100; ++i)
        EXPECT_EQ(numbers[i], 0.0) << "index " << i;
    EXPECT_TRUE(headless::popups().empty());
}

TEST_F(SaveTest, WritesEachValueOnItsOwnLineOfAtLeastTenCharacters)
{
    speed = 1200;
    use_file("Gyrovan.ini");
    save_file();

    const std::string text = read_file("Gyrovan.ini");
    std::istringstream in(text);
    int count = 0;
    for (std::string line; std::getline(in, line); ++count)
        EXPECT_GE(line.size(), 10u) << "line " << count;
    EXPECT_EQ(count, 100);
    EXPECT_EQ(text.substr(11, 11), "      1200\n");
}

TEST_F(SaveTest, PassesThroughWhatTheLastFileReadHeldInTheUnusedPlaces)
{
    write_and_load({{42, 9}, {60, 5}, {99, -1.5}, {38, 12.5}, {41, 0.1}});
    // Set after the load, so index 1 must come from the global and not from the 0 the file held
    // there.
    speed = 1200;

    // The second name shows that the values belong to the last file read, not to the path saved
    // to: saving must neither use them up nor tie them to one file.
    for (const char *name : {"Gyrovan.ini", "other.ini"}) {
        use_file(name);
        save_file();
        const std::vector<double> numbers = saved(name);
        ASSERT_EQ(numbers.size(), 100u) << name;
        EXPECT_EQ(numbers[42], 9.0) << name;
        EXPECT_EQ(numbers[60], 5.0) << name;
        EXPECT_EQ(numbers[99], -1.5) << name;
        EXPECT_EQ(numbers[38], 12.5) << name;
        EXPECT_EQ(numbers[41], 0.1) << name;
        EXPECT_EQ(numbers[1], 1200.0) << name;
    }
}

// A file just written unpacks into exactly the values it was saved from:
// every integer global, the 32-bit edges included.
TEST_F(SaveTest, EveryIntegerGlobalReadsBackExactly)
{
    const record::Layout layout = settings_layout();
    // The first four slots take the edge values and the others i * 40503 - 999, so slot 4 gets
    // 161013. The computed values all differ, which lets two slots with swapped indexes show up.
    const std::int32_t edges[] = {std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max(), -1, 0};
    std::vector<std::int32_t> before;
    for (std::size_t i = 0; i < layout.ints.size(); ++i) {
        const std::int32_t value =
            i < std::size(edges) ? edges[i] : static_cast<std::int32_t>(i * 40503 - 999);
        *layout.ints[i].value = value;
        before.push_back(value);
    }
    Tmax = 0.1;
    Tmin = -1e-300;
    tmax = 3.141592653589793;
    tmin = 1e300;
    use_file("Gyrovan.ini");
    save_file();

    // Overwrites every global with a value that none of them was saved with. A slot that the read
    // back misses then keeps 12345 and fails the comparison.
    for (const record::IntSlot &slot : layout.ints)
        *slot.value = 12345;
    Tmax = Tmin = tmax = tmin = 0.0;
    // Goes through apply on the text just written, so the marker, the slot indexes and the number
    // format are tested together.
    ASSERT_TRUE(record::apply(read_file("Gyrovan.ini"), double_array, layout));

    for (std::size_t i = 0; i < layout.ints.size(); ++i)
        EXPECT_EQ(*layout.ints[i].value, before[i]) << "index " << layout.ints[i].index;
    EXPECT_EQ(Tmax, 0.1);
    EXPECT_EQ(Tmin, -1e-300);
    EXPECT_EQ(tmax, 3.141592653589793);
    EXPECT_EQ(tmin, 1e300);
}

TEST_F(SaveTest, ReplacesTheWholeOldContentWithoutAsking)
{
    write_file("Gyrovan.ini", std::string(5000, 'x'));
    use_file("Gyrovan.ini");
    save_file();

    // The helper stops at the first thing that isn't a number, so a hundred numbers mean that the
    // text now begins with a full record instead of the old x's.
    EXPECT_EQ(saved("Gyrovan.ini").size(), 100u);
    EXPECT_TRUE(headless::popups().empty());
}

// These hold as root too: nothing can be created under a regular file, and
// a directory cannot be replaced by a file.
TEST_F(SaveTest, AFileThatCannotBeCreatedShowsTheMessageAndLeavesEverythingAsItWas)
{
    // The first path uses a regular file as a folder, so nothing can be made below it. The second
    // is a folder that holds a file, and it must survive with its content.
    write_file("plain", "not a directory");
    std::filesystem::create_directory(files::full_path("folder.ini"));
    write_file("folder.ini/inside", "kept");

    for (const char *name : {"plain/Gyrovan.ini", "folder.ini"}) {
        SCOPED_TRACE(name);
        // Without this the second round would find two popups, and the check for exactly one would
        // fail.
        headless::clear_popups();
        use_file(name);
        save_file();
        EXPECT_TRUE(read_only_shown());
    }
    EXPECT_EQ(read_file("plain"), "not a directory");
    EXPECT_EQ(read_file("folder.ini/inside"), "kept");
    EXPECT_TRUE(std::filesystem::is_directory(files::full_path("folder.ini")));
}

// Permission bits do not stop root, so these need an ordinary user.
struct SaveWithoutPermissionTest : SaveTest {
    void SetUp() override
    {
        // The base set-up runs before the skip, so the fixture is complete when its tear-down
        // follows. A skip in SetUp keeps the test body from running.
        SaveTest::SetUp();
        if (geteuid() == 0)
            GTEST_SKIP() << "permission bits do not stop root";
    }
};

TEST_F(SaveWithoutPermissionTest, AReadOnlyFileKeepsItsContent)
{
    const std::string old = file_text({{1, 1200}});
    write_file("Gyrovan.ini", old);
    chmod(files::full_path("Gyrovan.ini").c_str(), 0444);

    // Differs from the 1200 in the file, so a save that got through would change the text.
    speed = 99;
    use_file("Gyrovan.ini");
    save_file();

    EXPECT_TRUE(read_only_shown());
    EXPECT_EQ(read_file("Gyrovan.ini"), old);
}

TEST_F(SaveWithoutPermissionTest, AFolderThatCannotBeWrittenKeepsTheOldFile)
{
    std::filesystem::create_directory(files::full_path("locked"));
    const std::string old = file_text({{1, 1200}});
    write_file("locked/Gyrovan.ini", old);
    // The folder can still be listed and its files read, but no entry can be added, renamed or
    // removed.
    chmod(files::full_path("locked").c_str(), 0555);

    use_file("locked/Gyrovan.ini");
    save_file();
    // Given back before the checks, so a failing one can't leave behind a folder whose entries
    // can't be deleted.
    chmod(files::full_path("locked").c_str(), 0755);

    EXPECT_TRUE(read_only_shown());
    EXPECT_EQ(read_file("locked/Gyrovan.ini"), old);
    // no temporary file left behind either
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files::full_path("locked")),
                            std::filesystem::directory_iterator{}),
              1);
}
} // namespace
