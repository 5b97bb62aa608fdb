// Settings files on a disk that fails and paths that are not what they seem:
// the user's file is never lost, the program never waits on a FIFO or device.
#include "tests/settings/settings_files.h"

#include "tests/support/hostile_files.h"

#include "stepper/stepper.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {
using settings_test::file_text;
using settings_test::SettingsTest;
using settings_test::use_file;

constexpr const char *read_only_text =
    "This file exists with Read Only attributes\nPlease use a different file name";

struct HostileSettingsTest : SettingsTest {
    std::string elsewhere;
    void SetUp() override
    {
        SettingsTest::SetUp();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "gyrovan-elsewhere-XXXXXX").string();
        elsewhere = ::mkdtemp(pattern.data());
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(elsewhere, ec);
        SettingsTest::TearDown();
    }
    std::string ini() { return files::full_path("Gyrovan.ini"); }
    // The one popup shown: the read-only text, with the reason under it.
    std::string failure_reason()
    {
        const auto &p = headless::popups();
        if (p.size() != 1 || p[0].title != "Error" || p[0].text != read_only_text)
            return "<no read-only message>";
        return p[0].detail;
    }
};

// A full disk, a quota or an I/O error shows only when the data is flushed
// and synced; a file size limit makes the same failure without a full disk.
TEST_F(HostileSettingsTest, AWriteThatFailsKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    const std::string old = file_text({{1, 1200}});
    write_file("Gyrovan.ini", old);
    speed = 99;
    {
        hostile::FileSizeLimit limit(64);
        save_silent_2();
    }
    EXPECT_EQ(failure_reason(), std::strerror(EFBIG));
    EXPECT_EQ(read_file("Gyrovan.ini"), old);
    EXPECT_TRUE(hostile::leftovers(headless::program_dir()).empty());

    // with room again the same save lands
    headless::clear_popups();
    save_silent_2();
    EXPECT_TRUE(headless::popups().empty());
    EXPECT_EQ(saved("Gyrovan.ini").at(1), 99.0);
}

TEST_F(HostileSettingsTest, AFailedFirstSaveCreatesNoFile)
{
    {
        hostile::FileSizeLimit limit(10);
        save_silent_2();
    }
    EXPECT_EQ(failure_reason(), std::strerror(EFBIG));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(ini())));
    EXPECT_TRUE(hostile::leftovers(headless::program_dir()).empty());
}

TEST_F(HostileSettingsTest, ASaveKeepsTheFilesPermissions)
{
    write_file("Gyrovan.ini", file_text({}));
    ::chmod(ini().c_str(), 0640);
    save_silent_2();
    struct stat info {};
    ASSERT_EQ(::stat(ini().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

struct KindTest : HostileSettingsTest, ::testing::WithParamInterface<hostile::Case> {
    void SetUp() override
    {
        HostileSettingsTest::SetUp();
        if (!hostile::make(GetParam().kind, ini(), elsewhere, file_text({{1, 1200}})))
            GTEST_SKIP() << "this system cannot make a " << GetParam().name;
    }
};

// Only a regular file (a user's symlink to one included) is read; anything
// else is refused without a wait: nothing applied, and the reason said.
TEST_P(KindTest, TheStartUpLoadReadsOnlyARegularFile)
{
    use_file("Gyrovan.ini");
    dd = 1;
    load_file();
    const bool readable = GetParam().kind == hostile::Kind::symlink_to_file;
    EXPECT_EQ(speed, readable ? 1200 : 0);
    if (readable) {
        EXPECT_TRUE(headless::popups().empty());
        return;
    }
    ASSERT_EQ(headless::popups().size(), 1u);
    EXPECT_TRUE(headless::popups()[0].text.starts_with("Gyrovan.ini was not loaded: it "))
        << headless::popups()[0].text;
}

// A symlink to a regular file is saved through (its target replaced, the
// link kept), a regular file replaced; nothing else is ever replaced or
// written into, and the refusal names its reason.
TEST_P(KindTest, TheSaveReplacesOnlyARegularFile)
{
    namespace fs = std::filesystem;
    const hostile::Kind kind = GetParam().kind;
    const fs::file_type before = fs::symlink_status(ini()).type();
    speed = 777;
    save_silent_2();

    EXPECT_EQ(fs::symlink_status(ini()).type(), before);
    EXPECT_TRUE(hostile::leftovers(headless::program_dir()).empty());
    EXPECT_TRUE(hostile::leftovers(elsewhere).empty());
    EXPECT_TRUE(fs::is_character_file("/dev/zero"));
    switch (kind) {
    case hostile::Kind::symlink_to_file:
        EXPECT_TRUE(headless::popups().empty());
        EXPECT_EQ(settings_test::numbers_in(read_file("Gyrovan.ini")).at(1), 777.0);
        break;
    case hostile::Kind::huge_sparse_file:
        EXPECT_TRUE(headless::popups().empty());
        EXPECT_EQ(saved("Gyrovan.ini").at(1), 777.0);
        break;
    default:
        EXPECT_NE(failure_reason(), "<no read-only message>");
        EXPECT_FALSE(failure_reason().empty());
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindTest, ::testing::ValuesIn(hostile::cases()),
                         [](const auto &info) { return std::string(info.param.name); });
} // namespace
