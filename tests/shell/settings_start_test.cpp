// The start-up load and the exit save of "Gyrovan.ini" through a whole run:
// a first start saves what the panels showed, a refused file is kept aside
// byte for byte and said why, and what an editor may write loads.
#include "tests/settings/settings_files.h"

#include "shell/shell.h"

#include "dc/dc.h"
#include "link/link.h"
#include "stepper/stepper.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {
using settings_test::file_text;
using settings_test::numbers_in;
namespace fs = std::filesystem;

// Reads in binary so that CR and NUL bytes come back exactly as stored, which the byte-for-byte
// comparisons below depend on. A file that cannot be opened gives an empty string, not an error.
std::string contents(const std::string &name)
{
    std::ifstream in(files::full_path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary mode keeps each line end as the test built it. The stream is a temporary, so the file is
// flushed and closed by the end of the statement, before the program can read it. An existing file
// is replaced.
void write(const std::string &name, const std::string &text)
{
    std::ofstream(files::full_path(name), std::ios::binary) << text;
}

// Each test prepares panels and files, registers its checks with on_event_loop and then calls
// run_program. Checks in the callback see the state after the start-up load; checks after
// run_program see what the exit save wrote.
struct SettingsStartTest : BareTest {
    // The panels as the forms start them: COM1, rates and speed 100, forward,
    // full step, zero currents, an empty table, DC forward at 0 % and low.
    void show_form_start_values()
    {
        headless::control(ctl::com_settings).value = 1;
        headless::control(ctl::acceleration_rate).value = 100;
        headless::control(ctl::running_speed).value = 100;
        headless::control(ctl::deceleration_rate).value = 100;
        headless::control(ctl::direction_selection).value = 1;
        headless::control(ctl::full_step_sel).value = 1;
        for (const auto &group : ctl::torque_buttons)
            headless::control(group[0]).value = 1;
        headless::control(ctl::dir_dc1).value = 1;
        headless::control(ctl::dir_dc2).value = 1;
        for (const auto &group : ctl::dc_current_buttons)
            headless::control(group[0]).value = 1;
    }
    std::vector<double> saved() { return numbers_in(contents("Gyrovan.ini")); }
};

TEST_F(SettingsStartTest, AFirstStartSavesWhatThePanelsShowed)
{
    show_form_start_values();
    headless::on_event_loop([] {
        // No settings file was written here, and its absence is not treated as a refusal, so no
        // warning appears.
        EXPECT_TRUE(headless::popups().empty());
        // taken before the loop runs, so an exit right away saves them
        EXPECT_EQ(com_port, 1);
        EXPECT_EQ(accel_rate, 100);
        EXPECT_EQ(speed, 100);
        EXPECT_EQ(decel_rate, 100);
        EXPECT_EQ(direction, 1);
        for (Bar bar : {Bar::main, Bar::stepper, Bar::dc})
            EXPECT_TRUE(headless::item_checked(item::com_settings_menu(bar, 1)));
    });
    ASSERT_EQ(run_program(), 0);

    const auto values = saved();
    // ASSERT rather than EXPECT: a wrong count ends the test before the indexing below could run
    // past the end of the vector.
    ASSERT_EQ(values.size(), 100u);
    // Only the indices listed are compared. Some follow from the panels, such as 0 to 2 from the
    // three 100s and 12 from COM1; 43 is the settings marker, which no panel supplies.
    const std::map<int, double> expected = {
        {0, 100}, {1, 100},  {2, 100}, {3, 0},  {4, 0},  {5, 0},  {6, 0},  {9, 1},
        {12, 1},  {43, 73},  {44, 1},  {45, 1}, {48, 1}, {49, 1}, {50, 0}, {51, 0},
        {53, 0},  {38, 150}, {40, 24}, {13, 0}, {25, 0}, {11, 0}, {37, 0}, {10, 0},
    };
    for (const auto &[index, value] : expected)
        EXPECT_EQ(values[index], value) << "index " << index;
}

TEST_F(SettingsStartTest, APanelValueNeverReplacesWhatTheFileSet)
{
    show_form_start_values();
    // Every value differs from its panel: 1500 and 800 against 100, COM3 against COM1. Direction 0
    // against 1 also shows that a stored zero counts as a setting and not as a missing value.
    write("Gyrovan.ini", file_text({{0, 1500}, {1, 800}, {9, 0}, {12, 3}, {53, 2}}));
    headless::on_event_loop([] {
        EXPECT_EQ(accel_rate, 1500);
        EXPECT_EQ(direction, 0);
        EXPECT_EQ(com_port, 3);
    });
    ASSERT_EQ(run_program(), 0);
    const auto values = saved();
    ASSERT_EQ(values.size(), 100u);
    EXPECT_EQ(values[0], 1500);
    EXPECT_EQ(values[1], 800);
    EXPECT_EQ(values[9], 0);
    EXPECT_EQ(values[12], 3);
    EXPECT_EQ(values[53], 2);
}

// An old file holding port 0 (saved by a run in which no port was chosen).
TEST_F(SettingsStartTest, AStoredPortOutsideCom1ToCom4ShowsCom1AndSaysSo)
{
    show_form_start_values();
    // The panel starts on COM2, so finding 1 there later proves that the program selected COM1 and
    // did not merely leave the control alone.
    headless::control(ctl::com_settings).value = 2;
    write("Gyrovan.ini", file_text({{1, 800}, {12, 0}}));
    headless::on_event_loop([] {
        EXPECT_EQ(com_port, 1);
        EXPECT_EQ(ui::get_int(ctl::com_settings), 1);
        // A failing ASSERT returns from the callback only, which protects popups()[0]; the run
        // still goes on to its exit.
        ASSERT_EQ(headless::popups().size(), 1u);
        EXPECT_EQ(headless::popups()[0].title, "Warning");
        EXPECT_EQ(headless::popups()[0].text,
                  "The settings file holds port 0, which is none of COM1 to COM4: COM1 is "
                  "selected.\n" +
                      files::full_path("Gyrovan.ini"));
    });
    ASSERT_EQ(run_program(), 0);
    // The corrected port is saved, so the file no longer holds the 0 that caused the warning.
    EXPECT_EQ(saved()[12], 1);
}

// Each way a file is refused: kept aside as it was, said why, and a complete
// file written at exit from what the panels showed.
TEST_F(SettingsStartTest, ARefusedFileIsKeptAsideSaidWhyAndWrittenAfresh)
{
    const std::string text = file_text({{1, 800}});
    const std::size_t at = text.find("800");
    const std::string typo = text.substr(0, at) + "8O0" + text.substr(at + 3);
    std::string short_file = file_text({});
    // cut short in the middle of a line
    short_file.resize(short_file.size() / 2);
    // Each reason is the clause that follows "was not loaded: " and leaves out the full stop,
    // which the check adds. The NUL text needs the count constructor, because a literal would end
    // at its first NUL. In the last case the added line feeds alone number 1048577, one more than
    // the limit, whatever the settings before them take up.
    const struct {
        const char *name;
        std::string text;
        std::string reason;
    } cases[] = {
        {"a typo", typo, "line 2: \"8O0\" is not a number"},
        {"half a file", short_file,
         "line 50: the file ends after 50 numbers; a settings file holds 100, one a line"},
        {"NUL bytes", std::string(40, '\0'), "line 1: a NUL byte: this is not a text file"},
        {"no marker", file_text({{43, 0}}),
         "line 44: 0 stands where the settings marker 73 belongs, so this is not a settings "
         "file"},
        {"over 1 MiB", file_text({}) + std::string((1 << 20) + 1, '\n'),
         "it is larger than 1048576 bytes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases run the whole program in one process, so the headless state and the globals
        // are put back before the panels and files of the next case are set.
        headless::reset();
        fixture::reset_globals();
        show_form_start_values();
        // A copy from an earlier refusal is already in place; the comparison after the run shows
        // that the new one replaces it entirely.
        write("Gyrovan.ini.refused", "an older refused file\n");
        write("Gyrovan.ini", c.text);
        const std::string copy = files::full_path("Gyrovan.ini.refused");
        // Capturing by reference is sound because run_program calls this within the same pass of
        // the loop, while c and copy still exist.
        headless::on_event_loop([&] {
            ASSERT_EQ(headless::popups().size(), 1u);
            EXPECT_EQ(headless::popups()[0].title, "Warning");
            EXPECT_EQ(headless::popups()[0].text,
                      "Gyrovan.ini was not loaded: " + c.reason + ".\n\nIt is kept unchanged as\n" +
                          copy +
                          "\n\nThe panels show the start values; Gyrovan.ini is written afresh "
                          "with the settings shown at exit.");
            EXPECT_EQ(speed, 100);
        });
        ASSERT_EQ(run_program(), 0);
        EXPECT_EQ(contents("Gyrovan.ini.refused"), c.text);
        const auto values = saved();
        ASSERT_EQ(values.size(), 100u);
        // The fresh file carries the marker even in the case where the refused one held 0 there.
        EXPECT_EQ(values[43], 73);
        EXPECT_EQ(values[1], 100);
        EXPECT_EQ(values[12], 1);
    }
}

TEST_F(SettingsStartTest, ARefusedFileThatCannotBeKeptAsideIsNotOverwritten)
{
    show_form_start_values();
    const std::string typo = "1\n2\nthree\n";
    write("Gyrovan.ini", typo);
    // a folder in the way of the copy
    fs::create_directory(files::full_path("Gyrovan.ini.refused"));
    // The folder must not be empty: std::filesystem::remove deletes an empty folder, which would
    // clear the way for the copy.
    write("Gyrovan.ini.refused/inside", "x");
    headless::on_event_loop([] {
        ASSERT_EQ(headless::popups().size(), 1u);
        EXPECT_NE(headless::popups()[0].text.find("so Gyrovan.ini is left as it is: the settings "
                                                  "of this session are not saved in it at exit."),
                  std::string::npos)
            << headless::popups()[0].text;
    });
    ASSERT_EQ(run_program(), 0);
    // With no copy made, this file is the only one holding the user's text, so the exit save has
    // to leave it alone.
    EXPECT_EQ(contents("Gyrovan.ini"), typo);
}

TEST_F(SettingsStartTest, WhatAnEditorMayWriteLoadsWithoutAWord)
{
    const std::string plain = file_text({{1, 800}, {12, 2}});
    // built a character at a time: GCC 12 at -O3 misreads replace() here
    std::string lf, blanks;
    for (char ch : plain) {
        if (ch == '\r')
            continue;
        lf += ch;
        // Puts two spaces and a tab before each line feed, so "800\n" becomes "800  \t\n". CR was
        // skipped above, so these lines end in LF only.
        blanks += ch == '\n' ? std::string("  \t\n") : std::string(1, ch);
    }
    const struct {
        const char *name;
        std::string text;
    } cases[] = {
        {"CR LF", plain},
        {"LF", lf},
        {"byte-order mark", "\xEF\xBB\xBF" + lf},
        {"trailing blanks", blanks},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        headless::reset();
        fixture::reset_globals();
        write("Gyrovan.ini", c.text);
        // The panels are not given start values in this test, so 800 and 2 are checked as coming
        // from the file.
        headless::on_event_loop([] {
            EXPECT_TRUE(headless::popups().empty());
            EXPECT_EQ(speed, 800);
            EXPECT_EQ(com_port, 2);
        });
        ASSERT_EQ(run_program(), 0);
        EXPECT_FALSE(fs::exists(files::full_path("Gyrovan.ini.refused")));
        EXPECT_EQ(saved()[1], 800);
    }
}
} // namespace
