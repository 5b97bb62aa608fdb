// The forms that pick the settings file: menu items of every bar, the default
// settings control, the settings chooser, and the loads and saves of start and exit.
#include "tests/settings/settings_files.h"

#include "shell/shell.h"

#include "stepper/stepper.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {
using settings_test::file_text;
using settings_test::SettingsTest;

// Each file carries its own number in slot 1, which loads as the speed: 1111, 2222 or 3333. The
// value a test finds in speed afterwards tells which file was read, and 0 means none was.
struct FormsTest : SettingsTest {
    void SetUp() override
    {
        SettingsTest::SetUp();
        write_file("Gyrovan.ini", file_text({{1, 1111}}));
        write_file("Default_Gyrovan.ini", file_text({{1, 2222}}));
        write_file("chosen.txt", file_text({{1, 3333}}));
    }
    std::vector<headless::Popup::Kind> popup_kinds()
    {
        std::vector<headless::Popup::Kind> kinds;
        for (const auto &p : headless::popups())
            kinds.push_back(p.kind);
        return kinds;
    }
    // Fails on the first entry that is not one of the four known names, so a temporary or backup
    // file left by a load or save is caught. A known file that is absent does not fail it, and
    // subfolders are not searched.
    bool only_log_in_program_dir()
    {
        for (const auto &entry : std::filesystem::directory_iterator(headless::program_dir())) {
            const std::string name = entry.path().filename().string();
            if (name != "commands.log" && name != "Gyrovan.ini" && name != "Default_Gyrovan.ini" &&
                name != "chosen.txt")
                return false;
        }
        return true;
    }
};

using Kinds = std::vector<headless::Popup::Kind>;
constexpr auto confirm = headless::Popup::confirm;
constexpr auto chooser = headless::Popup::file;

// Each load form from each bar asks first, then loads its own file.
struct LoadItemCase {
    Bar bar;
    // Makes the menu item for a given bar, so one row shape serves every bar.
    Item (*item)(Bar);
    const char *item_name;
    // Kinds in the order they must appear: for "load" the chooser comes before the question.
    Kinds popups;
    int speed;
};

void PrintTo(const LoadItemCase &c, std::ostream *os)
{
    *os << c.item_name << " on bar " << static_cast<int>(c.bar);
}

struct LoadItem : FormsTest, ::testing::WithParamInterface<LoadItemCase> {};

TEST_P(LoadItem, AsksThenLoadsItsFile)
{
    const LoadItemCase &c = GetParam();
    // Set for every case, though only "load" opens a chooser. For the other two the popup list
    // below proves that the chooser stayed shut.
    headless::answer_file(headless::program_dir() + "/chosen.txt");

    ASSERT_TRUE(headless::select(c.item(c.bar)));

    EXPECT_EQ(popup_kinds(), c.popups);
    EXPECT_EQ(speed, c.speed);
    // The variable and the control are checked apart: a load that filled speed but left the panel
    // showing the old number would fail here.
    EXPECT_EQ(ui::get_int(ctl::running_speed), c.speed);
}

std::vector<LoadItemCase> load_item_cases()
{
    std::vector<LoadItemCase> cases;
    // Three bars by three items give nine cases. The speeds match the files FormsTest::SetUp
    // writes, so a change there must be made here too.
    for (Bar bar : {Bar::main, Bar::stepper, Bar::dc}) {
        cases.push_back({bar, item::load_silent, "load_silent", {confirm}, 1111});
        cases.push_back({bar, item::load_default, "load_default", {confirm}, 2222});
        cases.push_back({bar, item::load, "load", {chooser, confirm}, 3333});
    }
    return cases;
}

std::string load_item_name(const ::testing::TestParamInfo<LoadItemCase> &info)
{
    // Indexed by the numeric value of Bar, so the order must follow that enum, and a further bar
    // needs a name here or the index runs past the end.
    static const char *const bars[] = {"main", "stepper", "dc"};
    return std::string(info.param.item_name) + "_" + bars[static_cast<int>(info.param.bar)];
}

INSTANTIATE_TEST_SUITE_P(EveryBar, LoadItem, ::testing::ValuesIn(load_item_cases()),
                         load_item_name);

TEST_F(FormsTest, SaveItemsOfEveryBarWriteWithoutAsking)
{
    for (Bar bar : {Bar::main, Bar::stepper, Bar::dc}) {
        SCOPED_TRACE(static_cast<int>(bar));
        headless::clear_popups();
        // Both files go before each round, so what is read back below was written by this bar's
        // items and not by the bar before.
        std::filesystem::remove(files::full_path("Gyrovan.ini"));
        std::filesystem::remove(files::full_path("picked.ini"));
        // A different speed per bar, so a save that wrote an earlier round's number would not
        // match.
        speed = 100 + static_cast<int>(bar);
        headless::answer_file(headless::program_dir() + "/picked.ini");

        ASSERT_TRUE(headless::select(item::save_silent(bar)));
        ASSERT_TRUE(headless::select(item::save(bar)));

        // One entry covers both saves: the silent one raises nothing, and the other raises its
        // chooser without a question after it.
        EXPECT_EQ(popup_kinds(), Kinds{chooser});
        EXPECT_EQ(saved("Gyrovan.ini").at(1), speed);
        EXPECT_EQ(saved("picked.ini").at(1), speed);
    }
}

TEST_F(FormsTest, TheChooserOffersSettingsFilesOfTheProgramDirectory)
{
    // With no answer_file set, both choosers count as cancelled, but what they were asked to offer
    // is still recorded.
    load_2();
    save_2();

    ASSERT_EQ(headless::popups().size(), 2u);
    const popup::FileChoice &load = headless::popups()[0].choice;
    const popup::FileChoice &save = headless::popups()[1].choice;
    EXPECT_EQ(load.title, "Load settings");
    EXPECT_EQ(load.accept_label, "Load");
    EXPECT_FALSE(load.saving);
    EXPECT_EQ(save.title, "Save settings");
    EXPECT_EQ(save.accept_label, "Save");
    EXPECT_TRUE(save.saving);
    for (const popup::FileChoice *choice : {&load, &save}) {
        EXPECT_EQ(choice->folder, headless::program_dir());
        EXPECT_EQ(choice->default_pattern, "*.ini");
        EXPECT_EQ(choice->type_list, "*.ini;*.txt");
    }
}

// The chooser opens where the user last chose a settings file, loading or
// saving, not beside the program's own files again.
TEST_F(FormsTest, TheChooserOpensInTheFolderOfTheFileLastChosen)
{
    const std::string elsewhere = headless::program_dir() + "/elsewhere";
    std::filesystem::create_directory(elsewhere);
    // The copy brings the number 3333 along, which is what speed must hold at the end.
    std::filesystem::copy_file(files::full_path("chosen.txt"), elsewhere + "/kept.ini");
    const std::string other = headless::program_dir() + "/other";
    std::filesystem::create_directory(other);

    headless::answer_file(elsewhere + "/kept.ini");
    // An answer serves one chooser only, so the save on the next line has none and is cancelled.
    // That cancelled save must not change the remembered folder.
    load_2(); // loaded from "elsewhere"
    save_2(); // cancelled
    headless::answer_file(other + "/new.ini");
    save_2(); // saved into "other"
    load_2(); // cancelled
    // The remembered folder must be looked for again at the next opening, since it can vanish
    // between two choices.
    std::filesystem::remove_all(other);
    save_2(); // its folder is gone: the program's again

    std::vector<std::string> folders;
    for (const auto &p : headless::popups())
        if (p.kind == chooser)
            folders.push_back(p.choice.folder);
    // One folder per call: the first load starts in the program's folder, the cancelled save and
    // the second save open in "elsewhere", the cancelled load opens in "other", and the last save
    // falls back to the program's folder.
    EXPECT_EQ(folders, (std::vector<std::string>{headless::program_dir(), elsewhere, elsewhere,
                                                 other, headless::program_dir()}));
    EXPECT_EQ(speed, 3333);
}

// Ctrl+S (and Save as) says where the settings went, in the title of each
// panel a user works in and to a screen reader, never in a popup.
TEST_F(FormsTest, ASaveSaysWhereItWentInTheTitlesWithoutAPopup)
{
    ui::display_panel(Panel::stepper);
    ASSERT_TRUE(headless::select(item::save_silent(Bar::stepper)));
    const std::string into = files::full_path("Gyrovan.ini");
    EXPECT_TRUE(headless::popups().empty());
    for (Panel p : {Panel::main, Panel::stepper, Panel::dc})
        EXPECT_EQ(headless::title_note(p), "settings saved to " + into);
    ASSERT_FALSE(headless::announcements().empty());
    // The announcement starts with a capital as a sentence of its own, while the title note is
    // lower case because it is added to a title.
    EXPECT_EQ(headless::announcements().back(),
              (headless::Announcement{Panel::stepper, "Settings saved to " + into}));

    headless::answer_file(headless::program_dir() + "/picked.ini");
    ASSERT_TRUE(headless::select(item::save(Bar::main)));
    EXPECT_EQ(popup_kinds(), Kinds{chooser});
    // Saved from the main bar, yet the DC panel's title must name the new file: the note is
    // replaced on the other panels too.
    EXPECT_EQ(headless::title_note(Panel::dc),
              "settings saved to " + headless::program_dir() + "/picked.ini");
}

TEST_F(FormsTest, CancellingTheChooserDoesNothing)
{
    const std::string before = read_file("Gyrovan.ini");
    load_2();
    save_2();

    EXPECT_EQ(popup_kinds(), (Kinds{chooser, chooser}));
    // Still 0 because SetUp only writes the files and loads none of them.
    EXPECT_EQ(speed, 0);
    EXPECT_EQ(read_file("Gyrovan.ini"), before);
    EXPECT_TRUE(only_log_in_program_dir());
}

TEST_F(FormsTest, NoToTheConfirmationAfterChoosingLoadsNothing)
{
    headless::answer_file(headless::program_dir() + "/chosen.txt");
    headless::answer_confirm(false);

    load_2();

    EXPECT_EQ(popup_kinds(), (Kinds{chooser, confirm}));
    EXPECT_EQ(speed, 0);
    // The array slot is checked as well as speed, so a load that read the file's numbers in and
    // only held back the speed would fail.
    EXPECT_EQ(double_array[1], 0.0);
}

// A name longer than the path buffer would be cut into another file's name.
TEST_F(FormsTest, AChosenNameTooLongToHoldIsNeitherLoadedNorWritten)
{
    std::string dir = headless::program_dir();
    std::string long_name = dir;
    // Many short folder names instead of one long one, since file systems also limit the length of
    // a single name. Five characters are added per turn until the name is at least 20 longer than
    // the buffer.
    while (long_name.size() < sizeof path + 20)
        long_name += "/deep";
    std::filesystem::create_directories(long_name);
    long_name += "/x.ini";
    // What the buffer would hold if the name were cut: its size less one for the closing zero.
    const std::string cut = long_name.substr(0, sizeof path - 1);
    // write_file takes a name relative to the program's folder, so the folder and the slash after
    // it are dropped.
    write_file(long_name.substr(dir.size() + 1), file_text({{1, 4444}}));

    headless::answer_file(long_name);
    load_2();
    EXPECT_EQ(popup_kinds(), Kinds{chooser});
    EXPECT_EQ(speed, 0);

    headless::clear_popups();
    headless::answer_file(long_name);
    save_2();
    ASSERT_EQ(popup_kinds(), (Kinds{chooser, headless::Popup::message}));
    EXPECT_EQ(headless::popups()[1].title, "Error");
    // Asks for a regular file, not for mere existence, because the cut name may happen to be one
    // of the "/deep" folders made above.
    EXPECT_FALSE(std::filesystem::is_regular_file(cut));
    // speed is 0 here, so a save that had gone through would have replaced the 4444.
    EXPECT_EQ(saved(long_name.substr(dir.size() + 1)).at(1), 4444);
}

TEST_F(FormsTest, TheDefaultSettingsControlLoadsTheDefaultFileOnCommitOnly)
{
    // Only a commit may load. The other events must return 0 and do nothing, or a timer tick or a
    // key press would raise the question.
    for (Event event : {Event::timer_tick, Event::key_press, Event::other})
        EXPECT_EQ(load_default_settings(event), 0);
    EXPECT_TRUE(headless::popups().empty());
    EXPECT_EQ(speed, 0);

    ASSERT_TRUE(headless::fire(ctl::load_default_settings));
    EXPECT_EQ(popup_kinds(), Kinds{confirm});
    EXPECT_EQ(speed, 2222);
}

// A load that finds no file must not look like one that worked; the file is
// looked for before anyone is asked, so nothing is asked.
TEST_F(FormsTest, TheDefaultLoadWithoutItsFileSaysWhereItLooked)
{
    std::filesystem::remove(files::full_path("Default_Gyrovan.ini"));
    // no question for a file that is not there
    ASSERT_TRUE(headless::fire(ctl::load_default_settings));
    ASSERT_EQ(popup_kinds(), (Kinds{headless::Popup::message}));
    EXPECT_EQ(headless::popups()[0].title, "Warning");
    EXPECT_EQ(headless::popups()[0].text,
              "Default_Gyrovan.ini is missing: there is no such file in\n" +
                  headless::program_dir() + "\n\nNothing was changed.");
    EXPECT_EQ(speed, 0);

    // once it is there, answered No, nothing is loaded and nothing more said
    write_file("Default_Gyrovan.ini", file_text({{1, 2222}}));
    // Drops the missing-file message, so the list below holds only what the second try raised.
    headless::clear_popups();
    headless::answer_confirm(false);
    ASSERT_TRUE(headless::fire(ctl::load_default_settings));
    EXPECT_EQ(popup_kinds(), Kinds{confirm});
    EXPECT_EQ(speed, 0);
}

// A shipped defaults file that someone broke is refused with the reason and
// left as it is; the panels keep what they showed.
TEST_F(FormsTest, ARefusedDefaultFileSaysWhyAndChangesNothing)
{
    std::string junk = file_text({{1, 2222}});
    junk.replace(junk.find("73\r\n"), 2, "seventy-three");
    write_file("Default_Gyrovan.ini", junk);
    // 99 differs from the file's 2222 and from the variable's 0, so a refresh of the panel from
    // either one would show.
    ui::set_int(ctl::running_speed, 99);

    ASSERT_TRUE(headless::fire(ctl::load_default_settings));

    // refused before the question: nothing is asked for a file that cannot load
    ASSERT_EQ(popup_kinds(), (Kinds{headless::Popup::message}));
    EXPECT_EQ(headless::popups()[0].title, "Warning");
    EXPECT_EQ(headless::popups()[0].text,
              "Default_Gyrovan.ini was not loaded: line 44: \"seventy-three\" is not a number."
              "\n\nNothing was changed.\n" +
                  files::full_path("Default_Gyrovan.ini"));
    EXPECT_EQ(speed, 0);
    EXPECT_EQ(ui::get_int(ctl::running_speed), 99);
    EXPECT_EQ(read_file("Default_Gyrovan.ini"), junk);
    EXPECT_TRUE(only_log_in_program_dir());
}

struct StartAndExit : BareTest {
    void write_settings(const std::string &text)
    {
        // Binary mode keeps the line ends just as file_text made them. The unnamed stream closes
        // at the end of the statement, so the text is on disk before the program reads it.
        std::ofstream(files::full_path("Gyrovan.ini"), std::ios::binary) << text;
    }
};

TEST_F(StartAndExit, LoadsGyrovanIniQuietlyAndSavesItAtExit)
{
    write_settings(file_text({{1, 1234}, {60, 5}}));
    // Runs inside run_program, after the settings are loaded and before the exit saves them, so it
    // sees the result of the start alone.
    headless::on_event_loop([] {
        EXPECT_TRUE(headless::popups().empty());
        EXPECT_EQ(speed, 1234);
        EXPECT_EQ(ui::get_int(ctl::running_speed), 1234);
        EXPECT_EQ(dd, 0);
        // Changed only in memory: the 4321 read back below can have come only from the save at
        // exit.
        speed = 4321;
    });

    ASSERT_EQ(run_program(), 0);

    std::ifstream in(files::full_path("Gyrovan.ini"));
    const std::vector<double> numbers = settings_test::numbers_in(
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    // Stops the test here if the count is wrong, so that reading slots 1 and 60 below stays within
    // the list.
    ASSERT_EQ(numbers.size(), 100u);
    EXPECT_EQ(numbers[1], 4321);
    // Nothing in the test touches slot 60 after the start, so the 5 shows that a loaded number
    // survives the way through the program and back to the file.
    EXPECT_EQ(numbers[60], 5);
    EXPECT_TRUE(headless::popups().empty());
}

TEST_F(StartAndExit, AFirstStartWithoutGyrovanIniChangesNothingAndLaterLoadsAsk)
{
    headless::on_event_loop([] {
        EXPECT_TRUE(headless::popups().empty());
        EXPECT_EQ(dd, 0);
        EXPECT_EQ(speed, 0);
        // once there is a file to load, loading it asks
        std::ofstream(files::full_path("Gyrovan.ini"), std::ios::binary) << file_text({});
        headless::answer_confirm(false);
        headless::select(item::load_silent(Bar::main));
        // Inside the lambda a failed ASSERT leaves only the lambda, and run_program still goes on
        // to its exit. It keeps the next line from reading a popup that is not there.
        ASSERT_EQ(headless::popups().size(), 1u);
        EXPECT_EQ(headless::popups()[0].kind, headless::Popup::confirm);
    });

    ASSERT_EQ(run_program(), 0);
    EXPECT_TRUE(std::filesystem::exists(files::full_path("Gyrovan.ini")));
}
} // namespace
