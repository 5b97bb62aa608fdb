// Images and logs that are not what they seem, and a log that cannot be
// written: no wait, no crash, and no outcome reported that did not happen.
#include "tests/firmware/firmware_fixture.h"

#include "tests/support/hostile_files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {
using namespace fw_test;
namespace fs = std::filesystem;

struct HostileFirmwareTest : FirmwareTest, ::testing::WithParamInterface<hostile::Case> {
    std::string elsewhere;
    void SetUp() override
    {
        FirmwareTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "gyrovan-elsewhere-XXXXXX").string();
        elsewhere = ::mkdtemp(pattern.data());
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(elsewhere, ec);
        FirmwareTest::TearDown();
    }
    std::string at(const char *name) { return headless::program_dir() + "/" + name; }
};

using ImageKindTest = HostileFirmwareTest;

// Only a regular image is read, and one far larger than the board's memory
// not even that: every other kind is a missing image, refused before "ud".
TEST_P(ImageKindTest, OnlyARegularImageIsSent)
{
    const std::string image = joined(records(3), "\n");
    if (!hostile::make(GetParam().kind, at("stepper.s19"), elsewhere, image))
        GTEST_SKIP() << "this system cannot make a " << GetParam().name;

    ASSERT_TRUE(download());

    if (GetParam().kind == hostile::Kind::symlink_to_file) {
        EXPECT_EQ(result_text(), result(completed));
        EXPECT_EQ(image_on_wire(), wire_for(records(3)));
        return;
    }
    EXPECT_EQ(result_text(), result(missing));
    EXPECT_TRUE(sent().empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ImageKindTest, ::testing::ValuesIn(hostile::cases()),
                         [](const auto &info) { return std::string(info.param.name); });

using LogKindTest = HostileFirmwareTest;

// The program's own log is never written through a link nor into anything
// but a regular file; a link there is replaced by the log itself.
TEST_P(LogKindTest, TheLogLandsOnlyInARegularFileOfItsOwn)
{
    const hostile::Kind kind = GetParam().kind;
    if (!hostile::make(kind, at("firmware.log"), elsewhere, "kept"))
        GTEST_SKIP() << "this system cannot make a " << GetParam().name;
    const fs::file_type before = fs::symlink_status(at("firmware.log")).type();
    put_image(joined(records(3), "\n"));

    ASSERT_TRUE(download());

    const auto &shown = headless::popups().back();
    EXPECT_EQ(shown.text, completed);
    EXPECT_TRUE(fs::is_character_file("/dev/zero"));
    EXPECT_TRUE(hostile::leftovers(headless::program_dir()).empty());
    const bool link = kind == hostile::Kind::symlink_to_file ||
                      kind == hostile::Kind::symlink_to_device ||
                      kind == hostile::Kind::dangling_symlink;
    if (link || kind == hostile::Kind::huge_sparse_file) {
        EXPECT_EQ(shown.detail, "");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(at("firmware.log"))));
        EXPECT_EQ(firmware_log(), joined(records(3), "\n"));
        if (kind == hostile::Kind::symlink_to_file) {
            EXPECT_EQ(hostile::contents_of(elsewhere + "/target"), "kept");
        }
        return;
    }
    // the download itself did land: the popup says so, and says the log did not
    EXPECT_EQ(shown.detail.rfind("firmware.log not written: ", 0), 0u) << shown.detail;
    EXPECT_EQ(fs::symlink_status(at("firmware.log")).type(), before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LogKindTest, ::testing::ValuesIn(hostile::cases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FirmwareTest, ALogWriteThatFailsKeepsTheOldLogAndSaysSo)
{
    write_file("firmware.log", "old log");
    put_image(joined(records(3), "\n"));
    const std::string shown = hostile::with_file_size_limit(16, [this] {
        if (!download())
            return std::string("<no download>");
        const auto &last = headless::popups().back();
        return last.text + " / " + last.detail;
    });
    // the image did reach the board: the popup says so, and that the log did not land
    EXPECT_EQ(shown,
              std::string(completed) + " / firmware.log not written: " + std::strerror(EFBIG));
    EXPECT_EQ(firmware_log(), "old log");
    EXPECT_TRUE(hostile::leftovers(headless::program_dir()).empty());
}
} // namespace
