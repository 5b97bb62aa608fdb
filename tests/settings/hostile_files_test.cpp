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
#include <vector>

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
    // The one message shown (a chooser may come before it): the read-only
    // text, with the reason under it.
    std::string failure_reason()
    {
        std::vector<headless::Popup> shown;
        for (const auto &p : headless::popups())
            if (p.kind != headless::Popup::file)
                shown.push_back(p);
        if (shown.size() != 1 || shown[0].title != "Error" ||
            (shown[0].text != read_only_text &&
             shown[0].text != "The settings could not be saved to\n" + std::string(path) +
                                  "\nThe file keeps its former content."))
            return "<no read-only message>";
        return shown[0].detail;
    }
    bool only_choosers_shown()
    {
        for (const auto &p : headless::popups())
            if (p.kind != headless::Popup::file)
                return false;
        return true;
    }
};

// Every way the settings are saved, each run once over an old file and once
// where there is none yet.
struct FailingSave {
    const char *name;
    const char *file;
    void (*save)();
    bool old_file;
};
void PrintTo(const FailingSave &f, std::ostream *os) { *os << f.name; }

void save_as_chosen()
{
    headless::answer_file(headless::program_dir() + "/chosen.ini");
    save_2();
}
// The whole run's end: what was loaded at start, then changed, is saved at exit.
void save_on_leaving()
{
    load_at_start();
    headless::clear_popups();
    speed = 99;
    save_at_exit();
}
void save_silently()
{
    speed = 99;
    save_silent_2();
}
void save_chosen_file()
{
    speed = 99;
    save_as_chosen();
}

const FailingSave failing_saves[] = {
    {"save_over_old_file", "Gyrovan.ini", save_silently, true},
    {"first_save", "Gyrovan.ini", save_silently, false},
    {"exit_save_over_old_file", "Gyrovan.ini", save_on_leaving, true},
    {"first_exit_save", "Gyrovan.ini", save_on_leaving, false},
    {"save_as_over_old_file", "chosen.ini", save_chosen_file, true},
    {"first_save_as", "chosen.ini", save_chosen_file, false},
};

struct FailingSaveTest : HostileSettingsTest, ::testing::WithParamInterface<FailingSave> {};

// A full disk, a quota or an I/O error shows only when the data is flushed
// and synced; a file size limit makes the same failure without a full disk.
// The old file is kept byte for byte (or none is made), no temporary file
// stays, and the failure is shown with its reason; nothing says "saved".
TEST_P(FailingSaveTest, AWriteThatFailsKeepsTheOldFileLeavesNoTemporaryAndSaysWhy)
{
    const FailingSave &f = GetParam();
    const std::string old = file_text({{1, 1200}});
    if (f.old_file)
        write_file(f.file, old);
    const std::string at = headless::program_dir() + "/" + f.file;

    const std::string shown = hostile::with_file_size_limit(64, [&] {
        f.save();
        const std::string reason = failure_reason();
        for (const auto &p : headless::popups())
            if (p.kind == headless::Popup::message)
                return p.text + " | " + reason;
        return reason;
    });

    // content that did not land is not called a read-only file
    EXPECT_EQ(shown, "The settings could not be saved to\n" + at +
                         "\nThe file keeps its former content. | " + std::strerror(EFBIG));
    if (f.old_file) {
        EXPECT_EQ(read_file(f.file), old);
    } else {
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(at)));
    }
    EXPECT_TRUE(hostile::leftovers(headless::program_dir()).empty());

    // with room again the same save lands, without a word
    headless::clear_popups();
    f.save();
    EXPECT_TRUE(only_choosers_shown());
    EXPECT_EQ(saved(f.file).at(1), 99.0);
}

INSTANTIATE_TEST_SUITE_P(Saves, FailingSaveTest, ::testing::ValuesIn(failing_saves),
                         [](const auto &info) { return std::string(info.param.name); });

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
    const std::string old = file_text({{1, 1200}});
    // Puts the case's kind of thing at `name` of the program directory, a
    // symlink's target in a folder of its own outside it.
    void put(const std::string &name)
    {
        const std::string outside = elsewhere + "/" + name;
        std::filesystem::create_directory(outside);
        if (!hostile::make(GetParam().kind, headless::program_dir() + "/" + name, outside, old))
            GTEST_SKIP() << "this system cannot make a " << GetParam().name;
    }
    std::string at(const std::string &name) { return headless::program_dir() + "/" + name; }
    std::filesystem::file_type type_of(const std::string &name)
    {
        return std::filesystem::symlink_status(at(name)).type();
    }
    bool readable() const { return GetParam().kind == hostile::Kind::symlink_to_file; }
};

// The whole run: at start only a regular file (a user's symlink to one
// included) is read; anything else is refused without a wait, said why, and
// moved aside as it is; the exit save then writes a regular file of its own
// and never into the thing that was there.
TEST_P(KindTest, TheStartUpLoadReadsOnlyARegularFileAndTheExitSaveNeverReplacesAnotherKind)
{
    namespace fs = std::filesystem;
    put("Gyrovan.ini");
    const fs::file_type before = type_of("Gyrovan.ini");
    headless::control(ctl::running_speed).value = 500;

    load_at_start();

    EXPECT_EQ(speed, readable() ? 1200 : 500);
    if (readable()) {
        EXPECT_TRUE(headless::popups().empty());
    } else {
        ASSERT_EQ(headless::popups().size(), 1u);
        const std::string &text = headless::popups()[0].text;
        EXPECT_TRUE(text.starts_with("Gyrovan.ini was not loaded: it ")) << text;
        EXPECT_NE(text.find("It is kept unchanged as\n" + ini() + ".refused"), std::string::npos)
            << text;
        EXPECT_EQ(type_of("Gyrovan.ini.refused"), before);
    }

    headless::clear_popups();
    speed = 777;
    save_at_exit();
    EXPECT_TRUE(headless::popups().empty());
    EXPECT_EQ(type_of("Gyrovan.ini"), before == fs::file_type::symlink && readable()
                                          ? fs::file_type::symlink
                                          : fs::file_type::regular);
    EXPECT_EQ(settings_test::numbers_in(read_file("Gyrovan.ini")).at(1), 777.0);
    EXPECT_TRUE(fs::is_character_file("/dev/zero"));
    EXPECT_TRUE(hostile::leftovers(headless::program_dir()).empty());
}

// The default file and a chosen one are read only when regular; anything else
// is refused with its reason, left where it is, and changes nothing.
TEST_P(KindTest, TheDefaultAndAChosenLoadReadOnlyARegularFile)
{
    struct Form {
        const char *file;
        void (*load)();
    };
    const Form forms[] = {
        {"Default_Gyrovan.ini", load_default_2},
        {"chosen.ini",
         [] {
             headless::answer_file(headless::program_dir() + "/chosen.ini");
             load_2();
         }},
    };
    for (const Form &form : forms) {
        SCOPED_TRACE(form.file);
        put(form.file);
        const std::filesystem::file_type before = type_of(form.file);
        headless::clear_popups();
        speed = 5;
        dd = 0;

        form.load();

        EXPECT_EQ(speed, readable() ? 1200 : 5);
        EXPECT_EQ(type_of(form.file), before);
        std::vector<std::string> messages;
        for (const auto &p : headless::popups())
            if (p.kind == headless::Popup::message)
                messages.push_back(p.text);
        if (readable()) {
            EXPECT_TRUE(messages.empty());
            continue;
        }
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].starts_with(std::string(form.file) + " was not loaded: it "))
            << messages[0];
        EXPECT_NE(messages[0].find("Nothing was changed."), std::string::npos) << messages[0];
    }
}

// A symlink to a regular file is saved through (its target replaced, the
// link kept), a regular file replaced; nothing else is ever replaced or
// written into, and the refusal names its reason. So for "Gyrovan.ini"
// and for a file chosen in Save settings as.
TEST_P(KindTest, TheSaveReplacesOnlyARegularFile)
{
    namespace fs = std::filesystem;
    struct Form {
        const char *file;
        void (*save)();
    };
    const Form forms[] = {
        {"Gyrovan.ini", save_silent_2},
        {"chosen.ini", save_as_chosen},
    };
    const hostile::Kind kind = GetParam().kind;
    for (const Form &form : forms) {
        SCOPED_TRACE(form.file);
        put(form.file);
        const fs::file_type before = type_of(form.file);
        headless::clear_popups();
        speed = 777;

        form.save();

        EXPECT_EQ(type_of(form.file), before);
        EXPECT_TRUE(hostile::leftovers(headless::program_dir()).empty());
        EXPECT_TRUE(hostile::leftovers(elsewhere + "/" + form.file).empty());
        EXPECT_TRUE(fs::is_character_file("/dev/zero"));
        switch (kind) {
        case hostile::Kind::symlink_to_file:
            EXPECT_TRUE(only_choosers_shown());
            EXPECT_EQ(settings_test::numbers_in(read_file(form.file)).at(1), 777.0);
            EXPECT_EQ(settings_test::numbers_in(
                          hostile::contents_of(elsewhere + "/" + form.file + "/target"))
                          .at(1),
                      777.0);
            break;
        case hostile::Kind::huge_sparse_file:
            EXPECT_TRUE(only_choosers_shown());
            EXPECT_EQ(saved(form.file).at(1), 777.0);
            break;
        default:
            EXPECT_NE(failure_reason(), "<no read-only message>");
            EXPECT_FALSE(failure_reason().empty());
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindTest, ::testing::ValuesIn(hostile::cases()),
                         [](const auto &info) { return std::string(info.param.name); });
} // namespace
