// The load flow: confirmation, which files change nothing, the globals set from
// their indexes, the panels shown, and the board brought in line when connected.
#include "tests/settings/settings_files.h"

#include "dc/dc.h"
#include "link/link.h"
#include "settings/flows.h"
#include "stepper/stepper.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {
using settings_test::file_text;
using settings_test::SettingsTest;
using settings_test::use_file;
using Lines = std::vector<std::string>;

// Compared whole with the popup's text, so the question itself must stay fixed. The list of
// changes and the file's path come in the popup's detail instead.
constexpr const char *confirm_text = "Current Settings will be lost\nDo you want to continue?";

struct LoadTest : SettingsTest {};

// Every global against the index the record layout gives it, written out
// here by hand so a slip in the program's table shows.
TEST_F(LoadTest, SetsEveryGlobalFromItsIndex)
{
    // Each index gets a number of its own, 1000 + index, so a global read from a wrong place shows
    // which one it took: speed filled from index 2 would be 1002, not 1001.
    std::map<int, double> values;
    for (int i = 0; i < 100; ++i)
        values[i] = 1000 + i;
    // Index 43 is the marker's place. A record with anything but 73 there is refused, and every
    // check below would then see the start values.
    values[43] = 73.0;
    // values the show step would correct are kept in range
    values[3] = 1, values[4] = 2, values[5] = 3, values[53] = 2;
    values[6] = 2;
    values[48] = 2, values[49] = 3;
    // The port must be one of COM1 to COM4. 1012 would be corrected like port 0 is in a later
    // test, and the index could not be checked.
    values[12] = 3;
    // The four limits Tmax to tmin are the fields read here as fractions. A quarter is exact in
    // binary, so EXPECT_EQ can compare the doubles directly, and a limit cut to an integer would
    // give 1038 instead of 1038.25.
    for (int i = 38; i <= 41; ++i)
        values[i] = 1000 + i + 0.25;

    write_and_load(values);

    // The expected numbers are 1000 + index, except for the fields set to small values above. The
    // long runs are checked here at their ends only: steps[1] is index 13 and steps[12] index 24,
    // then wait[1] is 25 and wait[12] is 36.
    const struct {
        const char *name;
        std::int32_t actual;
        std::int32_t expected;
    } ints[] = {
        {"accel_rate", accel_rate, 1000},
        {"speed", speed, 1001},
        {"decel_rate", decel_rate, 1002},
        {"accel_torque", accel_torque, 1},
        {"running_torque", running_torque, 2},
        {"decel_torque", decel_torque, 3},
        {"stepping_mode", stepping_mode, 2},
        {"decay", decay, 1007},
        {"device", device, 1008},
        {"direction", direction, 1009},
        {"index_looped", index_looped, 1010},
        {"motor", motor, 1011},
        {"com_port", com_port, 3},
        {"steps[1]", steps[1], 1013},
        {"steps[12]", steps[12], 1024},
        {"wait[1]", wait[1], 1025},
        {"wait[12]", wait[12], 1036},
        {"mode", mode, 1037},
        {"dir1", dir1, 1044},
        {"dir2", dir2, 1045},
        {"brake1", brake1, 1046},
        {"brake2", brake2, 1047},
        {"current_dc1", current_dc1, 2},
        {"current_dc2", current_dc2, 3},
        {"voltage_dc1", voltage_dc1, 1050},
        {"voltage_dc2", voltage_dc2, 1051},
        {"no_more_parallel_help", no_more_parallel_help, 1052},
        {"holding_torque", holding_torque, 2},
        {"no_more_parallel_2_help", no_more_parallel_2_help, 1054},
        {"parallel", parallel, 1055},
    };
    for (const auto &g : ints)
        EXPECT_EQ(g.actual, g.expected) << g.name;
    // Row r of steps lies at index 12 + r and row r of wait at 24 + r, so the two runs touch. The
    // loop covers the rows between the ends, where a swapped pair could hide.
    for (int row = 1; row <= 12; ++row) {
        EXPECT_EQ(steps[row], 1012 + row) << "steps row " << row;
        EXPECT_EQ(wait[row], 1024 + row) << "wait row " << row;
    }
    // rows outside 1..12 are not in the record
    EXPECT_EQ(steps[0], 0);
    // A loop starting or ending one row off would bring in a neighbour's value: wait[0] would take
    // index 24, which is 1024, and steps[13] would take index 25, which is 1025.
    EXPECT_EQ(wait[0], 0);
    EXPECT_EQ(steps[13], 0);
    EXPECT_EQ(Tmax, 1038.25);
    EXPECT_EQ(Tmin, 1039.25);
    EXPECT_EQ(tmax, 1040.25);
    EXPECT_EQ(tmin, 1041.25);
    // Indexes 42 and 99 feed none of the globals checked above, yet the record keeps them as they
    // were read.
    EXPECT_EQ(double_array[42], 1042);
    EXPECT_EQ(double_array[99], 1099);
}

// Converting a double that does not fit to an integer is undefined in C++, so the range must be
// dealt with before the conversion. Numbers too large end at the limits of int32, and NaN, which
// has no order to clamp by, becomes 0.
TEST_F(LoadTest, IntegerFieldsAreTruncatedTowardZeroAndClamped)
{
    // speed 2.7 and direction -0.5 are the file format's own examples.
    const struct {
        // Kept as text because the spelling is part of the case: 1e400 is beyond the range of a
        // double and could not be handed to file_text() as a number.
        const char *text;
        std::int32_t expected;
    } cases[] = {
        {"2.7", 2},
        {"-0.5", 0},
        {"-2.9", -2},
        {"1e300", std::numeric_limits<std::int32_t>::max()},
        {"-1e300", std::numeric_limits<std::int32_t>::min()},
        {"1e400", std::numeric_limits<std::int32_t>::max()},
        {"nan", 0},
    };
    for (const auto &c : cases) {
        std::string text = file_text({});
        // index 1 (speed) and index 9 (direction) hold the case
        std::vector<std::string> lines;
        // getline cuts at the line feed and leaves the carriage return in the string, so the
        // untouched lines keep their CRLF when joined again, while the two replaced lines end in a
        // bare line feed.
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        // The vector counts from 0 as the record does, so lines[1] is index 1, although it is the
        // second line of the file.
        lines[1] = lines[9] = c.text;
        text.clear();
        for (const auto &line : lines)
            text += line + "\n";
        write_file("case.ini", text);

        load_quietly("case.ini");

        EXPECT_EQ(speed, c.expected) << c.text;
        EXPECT_EQ(direction, c.expected) << c.text;
        // the input holds 1 to 10000, as in the window: the global keeps the file's value
        EXPECT_EQ(ui::get_int(ctl::running_speed), std::clamp(c.expected, 1, 10000)) << c.text;
        EXPECT_EQ(ui::get_int(ctl::direction_selection), c.expected) << c.text;
    }
}

// Covers the show step without a board: values out of range are corrected in the globals as well
// as on the panels, and whatever concerns the board is left for later.
TEST_F(LoadTest, ShowsTheValuesOnBothPanelsAndSendsNothing)
{
    // COM2 is checked on every bar beforehand, so the check further down also proves that the old
    // mark is taken away, not only that COM1 gets one.
    for (Bar bar : {Bar::main, Bar::stepper, Bar::dc})
        headless::set_item_checked(item::com_settings_menu(bar, 2), true);
    // Set so that a load clearing the box would be noticed. With a board connected the load does
    // clear it, as the ConnectedLoadTest cases show.
    headless::control(ctl::index_loop).value = 1;
    std::map<int, double> values{
        {0, 500},
        {1, 1200},
        {2, 300},
        // torque levels: 7 and -1 are out of range and show as zero
        {3, 7},
        {4, -1},
        {5, 2},
        {53, 3},
        // step mode 3 is no mode: half step is shown and kept
        {6, 3},
        {9, 1},
        {10, 1},
        {11, 2},
        {12, 0},
        {37, 1},
        {44, 1},
        {45, 0},
        {48, 5},
        {49, 2},
        {50, 60},
        {51, 75},
    };
    // Steps and waits get different numbers in each row, such as 300 and 3 in row 3, so swapped
    // rows or columns cannot pass.
    for (int row = 1; row <= 12; ++row) {
        values[12 + row] = 100 * row;
        values[24 + row] = row;
    }

    write_and_load(values);

    EXPECT_EQ(ui::get_int(ctl::acceleration_rate), 500);
    EXPECT_EQ(ui::get_int(ctl::running_speed), 1200);
    EXPECT_EQ(ui::get_int(ctl::deceleration_rate), 300);
    // One level for each phase, in the order of the button rows: indexes 3, 4, 5 and then 53. The
    // file's 7 and -1 become 0, while 2 and 3 stay.
    const int expected_levels[] = {0, 0, 2, 3};
    // All four buttons of a phase are checked, because exactly one may be lit. A button left on
    // from before would fail here.
    for (std::size_t phase = 0; phase < 4; ++phase)
        for (std::size_t level = 0; level < 4; ++level)
            EXPECT_EQ(ui::get_int(ctl::torque_buttons[phase][level]),
                      static_cast<int>(level) == expected_levels[phase] ? 1 : 0)
                << "phase " << phase << " level " << level;
    // The correction reaches the globals too, so the program does not go on holding 7 or -1 behind
    // a panel that shows zero.
    EXPECT_EQ(accel_torque, 0);
    EXPECT_EQ(running_torque, 0);
    EXPECT_EQ(ui::get_int(ctl::half_step_sel), 1);
    EXPECT_EQ(ui::get_int(ctl::full_step_sel), 0);
    // The file said 3. The global now agrees with the half step button, whose mode is 2.
    EXPECT_EQ(stepping_mode, 2);
    EXPECT_EQ(ui::get_int(ctl::direction_selection), 1);
    // port 0, as an older run without a chosen port saved it: the selector
    // shows COM1 rather than nothing, and says so
    EXPECT_EQ(com_port, 1);
    EXPECT_EQ(ui::get_int(ctl::com_settings), 1);
    for (Bar bar : {Bar::main, Bar::stepper, Bar::dc})
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(headless::item_checked(item::com_settings_menu(bar, n)), n == 1);
    ASSERT_EQ(headless::popups().size(), 1u);
    EXPECT_EQ(headless::popups()[0].title, "Warning");
    EXPECT_NE(
        headless::popups()[0].text.find("port 0, which is none of COM1 to COM4: COM1 is selected"),
        std::string::npos)
        << headless::popups()[0].text;
    headless::clear_popups();
    // The globals count their rows from 1 and the input arrays from 0, hence row - 1.
    for (int row = 1; row <= 12; ++row) {
        EXPECT_EQ(ui::get_int(ctl::step_inputs[row - 1]), 100 * row);
        EXPECT_EQ(ui::get_int(ctl::wait_inputs[row - 1]), row);
    }
    EXPECT_EQ(ui::get_int(ctl::dir_dc1), 1);
    EXPECT_EQ(ui::get_int(ctl::dir_dc2), 0);
    // DC currents count from 1 and their buttons from 0. The file's 5 is out of range and falls
    // back to 1, which is button 0; the second channel's 2 is button 1.
    EXPECT_EQ(ui::get_int(ctl::dc_current_buttons[0][0]), 1);
    EXPECT_EQ(ui::get_int(ctl::dc_current_buttons[0][2]), 0);
    EXPECT_EQ(current_dc1, 1);
    EXPECT_EQ(ui::get_int(ctl::dc_current_buttons[1][1]), 1);
    EXPECT_EQ(ui::get_int(ctl::voltage1), 60);
    EXPECT_EQ(ui::get_int(ctl::voltage2), 75);

    // Not connected: loop box, mode and motor type wait for the next connection.
    EXPECT_EQ(ui::get_int(ctl::index_loop), 1);
    EXPECT_EQ(index_looped, 1);
    EXPECT_EQ(motor, 2);
    EXPECT_EQ(mode, 1);
    // The global motor already holds the file's 2, but the DC button lights up only in a load with
    // the board connected.
    EXPECT_EQ(ui::get_int(ctl::dc_button), 0);
    EXPECT_FALSE(headless::panel_visible(Panel::stepper));
    EXPECT_FALSE(headless::panel_visible(Panel::dc));
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(headless::popups().empty());
}

// The three bars each have their own copy of the port menu, so each must end with one mark, on the
// same port as the selector.
TEST_F(LoadTest, APortFromTheFileIsCheckedOnEveryBar)
{
    write_and_load({{12, 3}});

    EXPECT_EQ(com_port, 3);
    EXPECT_EQ(ui::get_int(ctl::com_settings), 3);
    for (Bar bar : {Bar::main, Bar::stepper, Bar::dc})
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(headless::item_checked(item::com_settings_menu(bar, n)), n == 3);
}

TEST_F(LoadTest, AskedAndAnsweredNoReadsNothing)
{
    write_file("test.ini", file_text({{1, 1200}}));
    use_file("test.ini");
    headless::answer_confirm(false);
    // Read before the load, so the test needs no knowledge of the input's start value.
    const int shown_speed = ui::get_int(ctl::running_speed);

    load_file();

    ASSERT_EQ(headless::popups().size(), 1u);
    EXPECT_EQ(headless::popups()[0].kind, headless::Popup::confirm);
    EXPECT_EQ(headless::popups()[0].title, "Warning");
    EXPECT_EQ(headless::popups()[0].text, confirm_text);
    // Enter alone keeps what the panels hold; what would change and the file
    // in question are named
    EXPECT_TRUE(headless::popups()[0].default_no);
    EXPECT_EQ(headless::popups()[0].detail, "Running speed: 0 → 1200\n\n" + std::string(path));
    EXPECT_EQ(speed, 0);
    EXPECT_EQ(ui::get_int(ctl::running_speed), shown_speed);
    // The fixture zeroes the record, and any settings file that got into it would have left 73
    // here. The file was read to list the changes, but not into the record.
    EXPECT_EQ(double_array[43], 0.0);
    EXPECT_EQ(dd, 0);
}

TEST_F(LoadTest, AskedAndAnsweredYesLoads)
{
    write_file("test.ini", file_text({{1, 1200}}));
    use_file("test.ini");
    headless::answer_confirm(true);

    load_file();

    // The question is the only popup: a load that succeeds adds no message of its own.
    ASSERT_EQ(headless::popups().size(), 1u);
    EXPECT_EQ(speed, 1200);
    EXPECT_EQ(ui::get_int(ctl::running_speed), 1200);
}

TEST_F(LoadTest, TheStartUpLoadAsksNothingAndOnlyOnce)
{
    write_file("Gyrovan.ini", file_text({{1, 1200}}));
    load_quietly("Gyrovan.ini");
    EXPECT_TRUE(headless::popups().empty());
    EXPECT_EQ(speed, 1200);
    EXPECT_EQ(dd, 0);

    // The path still names the same file. No popup had been shown so far, so the one counted below
    // belongs to this second load, which is no longer quiet.
    headless::answer_confirm(false);
    load_file();
    EXPECT_EQ(headless::popups().size(), 1u);
}

TEST_F(LoadTest, AMissingFileAtStartUpStillEndsTheQuietLoad)
{
    load_quietly("Gyrovan.ini");
    EXPECT_TRUE(headless::popups().empty());
    // dd is 0 again although there was nothing to read. Otherwise the load_file() further down
    // would count as a start-up load and pass over the missing file in silence.
    EXPECT_EQ(dd, 0);
    // These are the start values the fixture sets. A load that applied an empty record would have
    // turned both into 0.
    EXPECT_EQ(Tmax, 150.0);
    EXPECT_EQ(tmax, 24.0);

    // asked, a missing file says so and where it was looked for, with no
    // question before it
    load_file();
    ASSERT_EQ(headless::popups().size(), 1u);
    EXPECT_EQ(headless::popups()[0].kind, headless::Popup::message);
    EXPECT_EQ(headless::popups()[0].title, "Warning");
    EXPECT_EQ(headless::popups()[0].text, "Gyrovan.ini is missing: there is no such file in\n" +
                                              headless::program_dir() + "\n\nNothing was changed.");
}

// The file is checked before "Current Settings will be lost" is asked: a
// file that would be refused is refused without the question; only a file
// that loads brings it.
TEST_F(LoadTest, AFileThatWouldBeRefusedIsRefusedWithoutTheQuestion)
{
    std::string junk = file_text({{1, 1200}});
    // Only the two digits are replaced, so the line keeps its CRLF and the file its 100 lines: the
    // text is the sole thing wrong. No other line matches, as the rest hold 1200 or zeros.
    junk.replace(junk.find("73\r\n"), 2, "seventy-three");
    const struct {
        const char *name;
        std::string contents; // empty: no file
        std::vector<headless::Popup::Kind> popups;
        int speed_after;
    } cases[] = {
        {"missing", "", {headless::Popup::message}, 99},
        {"junk", junk, {headless::Popup::message}, 99},
        {"without the marker", file_text({{1, 1200}, {43, 74}}), {headless::Popup::message}, 99},
        {"a settings file", file_text({{1, 1200}}), {headless::Popup::confirm}, 1200},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The distance from the array's start is the case's number, giving asked-0.ini,
        // asked-1.ini and so on. With a name of its own, the missing case cannot find a file
        // written by another.
        const std::string name = std::string("asked-") + std::to_string(&c - cases) + ".ini";
        if (!c.contents.empty())
            write_file(name, c.contents);
        use_file(name);
        // 99 is in none of the files, so it tells "left alone" from "loaded", which gives 1200.
        speed = 99;
        headless::clear_popups();
        // Yes is ready in every case, so a file that should be refused gets no help from a No.
        headless::answer_confirm(true);

        load_file();

        std::vector<headless::Popup::Kind> kinds;
        for (const auto &p : headless::popups())
            kinds.push_back(p.kind);
        // Comparing the whole list checks the number of popups as well as their kind, so a
        // question followed by a refusal would fail.
        EXPECT_EQ(kinds, c.popups);
        EXPECT_EQ(speed, c.speed_after);
        EXPECT_EQ(dd, 0);
    }
}

// The check a load makes first reads and judges the file and changes nothing.
TEST_F(LoadTest, TheCheckGivesTheRecordOrTheRefusalAndChangesNothing)
{
    write_file("good.ini", file_text({{1, 1200}}));
    write_file("bad.ini", file_text({{1, 1200}, {43, 74}}));
    const std::vector<double> record_before(std::begin(double_array), std::end(double_array));

    const auto good = settings_flow::check_file(files::full_path("good.ini").c_str());
    EXPECT_EQ(good.kind, settings_flow::Checked::ok);
    EXPECT_EQ(good.values[1], 1200.0);
    EXPECT_EQ(good.values[43], 73.0);

    const auto bad = settings_flow::check_file(files::full_path("bad.ini").c_str());
    EXPECT_EQ(bad.kind, settings_flow::Checked::refused);
    EXPECT_EQ(bad.why.text(),
              "line 44: 74 stands where the settings marker 73 belongs, so this is not a "
              "settings file");
    // Missing is a result apart from refused because the quiet load treats them differently: it
    // says nothing about a missing file but gives the reason for a refused one.
    EXPECT_EQ(settings_flow::check_file(files::full_path("none.ini").c_str()).kind,
              settings_flow::Checked::missing);

    EXPECT_EQ(speed, 0);
    EXPECT_EQ(std::vector<double>(std::begin(double_array), std::end(double_array)), record_before);
    EXPECT_TRUE(headless::popups().empty());
}

// The question lists what the load would change against what the program
// holds now, by the panels' labels; answered Yes, the panels show it.
TEST_F(LoadTest, TheQuestionListsWhatTheLoadWouldChange)
{
    // Gives the program known settings to compare with. The left side of each arrow below comes
    // from here: speed 500, current level 1 (Low), step mode 0 (Full step) and direction 0
    // (Reverse).
    write_and_load({{1, 500}, {3, 1}, {6, 0}, {44, 0}});
    headless::clear_popups();
    // The list has an order of its own, not that of the indexes: step mode, index 6, comes before
    // running speed, index 1. At most eight changes are written out; the last case changes ten
    // moves, so eight are named and "and 2 more" stands for the rest.
    const struct {
        const char *name;
        std::map<int, double> file;
        std::string listing;
    } cases[] = {
        {"the same settings",
         {{1, 500}, {3, 1}, {6, 0}, {44, 0}},
         "Nothing would change: the file holds the settings shown now."},
        {"four settings",
         {{1, 1200}, {3, 3}, {6, 2}, {44, 1}},
         "Step mode: Full step → Half step\nRunning speed: 500 → 1200\n"
         "Acceleration current: Low → High\nChannel A direction: Reverse → Forward"},
        {"more than eight",
         {{1, 500},
          {3, 1},
          {6, 0},
          {44, 0},
          {13, 1},
          {14, 2},
          {15, 3},
          {16, 4},
          {17, 5},
          {18, 6},
          {19, 7},
          {20, 8},
          {21, 9},
          {22, 10}},
         "Move 1 steps: 0 → 1\nMove 2 steps: 0 → 2\nMove 3 steps: 0 → 3\nMove 4 steps: 0 → 4\n"
         "Move 5 steps: 0 → 5\nMove 6 steps: 0 → 6\nMove 7 steps: 0 → 7\nMove 8 steps: 0 → 8\n"
         "and 2 more"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write_file("asked.ini", file_text(c.file));
        use_file("asked.ini");
        // No keeps the settings loaded at the top, so every case is compared with the same state.
        // A Yes would make one case's file the starting point of the next.
        headless::answer_confirm(false);

        load_file();

        ASSERT_EQ(headless::popups().size(), 1u);
        EXPECT_EQ(headless::popups()[0].text, confirm_text);
        EXPECT_EQ(headless::popups()[0].detail, c.listing + "\n\n" + files::full_path("asked.ini"));
        EXPECT_EQ(speed, 500);
        headless::clear_popups();
    }

    // The path still names asked.ini with the contents of the last case, where index 22, the steps
    // of row 10, holds 10.
    headless::answer_confirm(true);
    load_file();
    EXPECT_EQ(steps[10], 10);
    EXPECT_EQ(ui::get_int(ctl::step_inputs[9]), 10);
}

// A file that would be refused is refused before the question: the user is
// not asked to give up settings for a file that cannot replace them.
TEST_F(LoadTest, AFileThatWouldBeRefusedIsRefusedWithoutAQuestion)
{
    // Real settings are loaded first, so the 700 checked below proves that they survive, which a
    // start value of 0 could not.
    write_and_load({{1, 700}});
    headless::clear_popups();
    std::string junk = file_text({{1, 1200}});
    junk.replace(junk.find("73\r\n"), 2, "seventy-three");
    write_file("junk.ini", junk);
    write_file("unmarked.ini", file_text({{1, 1200}, {43, 74}}));
    for (const char *name : {"junk.ini", "unmarked.ini"}) {
        SCOPED_TRACE(name);
        use_file(name);

        load_file();

        ASSERT_EQ(headless::popups().size(), 1u);
        EXPECT_EQ(headless::popups()[0].kind, headless::Popup::message);
        // rfind with position 0 can match only at the very start, so this tests for a prefix and
        // shows the whole text when it fails.
        EXPECT_EQ(headless::popups()[0].text.rfind(std::string(name) + " was not loaded: ", 0), 0u)
            << headless::popups()[0].text;
        EXPECT_EQ(speed, 700);
        headless::clear_popups();
    }
}

// A refused file changes nothing, not even the record (so the marker of the
// record loaded before is never judged again, and nothing of the refused file
// goes out with the next save), and says why in one line: which line and what
// is wrong there.
TEST_F(LoadTest, RefusedFilesChangeNothingAndSayWhy)
{
    std::string short_file = file_text({{1, 1200}});
    short_file.resize(short_file.rfind("0\r\n"));
    std::string junk = file_text({{1, 1200}});
    junk.replace(junk.find("73\r\n"), 2, "seventy-three");
    // Empty contents mean that no file is written, so the blank file holds one space. The binary
    // case passes its length, 8, because a plain C string would end at the first NUL, and its
    // literal is split so that the E is not taken as part of \x7f. The oversized file starts with
    // a valid record and adds 2097152 spaces, so its size alone gets it refused.
    const struct {
        const char *name;
        std::string contents; // empty: no file at all
        bool directory;
        std::string reason; // empty: nothing is said
    } cases[] = {
        {"missing file", "", false, ""},
        {"99 numbers", short_file, false,
         "line 100: the file ends after 99 numbers; a settings file holds 100, one a line"},
        {"junk text", junk, false, "line 44: \"seventy-three\" is not a number"},
        {"blank file", " ", false,
         "line 1: the file ends after 0 numbers; a settings file holds 100, one a line"},
        {"binary bytes",
         std::string("\x7f"
                     "ELF\x01\x02\0\0",
                     8),
         false, "line 1: a NUL byte: this is not a text file"},
        {"without the marker", file_text({{1, 1200}, {43, 74}, {60, 5}}), false,
         "line 44: 74 stands where the settings marker 73 belongs, so this is not a settings "
         "file"},
        {"larger than any settings file", file_text({}) + std::string(2 << 20, ' '), false,
         "it is larger than 1048576 bytes"},
        {"a directory", "", true, "it is not a regular file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a good record with 73 at its marker. A check that looked at the
        // record instead of the new file would therefore accept the file without the marker.
        write_and_load({{1, 1200}, {60, 5}});
        ASSERT_EQ(speed, 1200);
        // The global and the input now differ from the record's 1200. If a refused load applied
        // the old record once more, 1200 would come back and be caught.
        speed = 99;
        ui::set_int(ctl::running_speed, 99);
        const std::vector<double> record_before(std::begin(double_array), std::end(double_array));
        headless::clear_popups();

        const std::string name = std::string("case-") + std::to_string(&c - cases) + ".ini";
        if (c.directory)
            std::filesystem::create_directory(files::full_path(name));
        else if (!c.contents.empty())
            write_file(name, c.contents);
        load_quietly(name);

        EXPECT_EQ(speed, 99);
        EXPECT_EQ(ui::get_int(ctl::running_speed), 99);
        EXPECT_EQ(std::vector<double>(std::begin(double_array), std::end(double_array)),
                  record_before);
        EXPECT_EQ(dd, 0);
        EXPECT_TRUE(sent().empty());
        if (c.reason.empty()) {
            EXPECT_TRUE(headless::popups().empty());
            continue;
        }
        ASSERT_EQ(headless::popups().size(), 1u);
        EXPECT_EQ(headless::popups()[0].title, "Warning");
        EXPECT_EQ(headless::popups()[0].text, name + " was not loaded: " + c.reason +
                                                  ".\n\nNothing was changed.\n" +
                                                  files::full_path(name));
        // only the program's own settings file is kept aside
        EXPECT_FALSE(std::filesystem::exists(files::full_path(name + ".refused")));
    }
}

// Starts each test with the board connected and the loop box ticked. The box serves as a probe: it
// is cleared when the load brings the board in line and stays ticked when that step is passed
// over.
struct ConnectedLoadTest : SettingsTest {
    void SetUp() override
    {
        SettingsTest::SetUp();
        connect_board();
        headless::control(ctl::index_loop).value = 1;
    }
    // The motor type goes to index 11 and the mode to index 37. The loop flag at index 10 is
    // always 1, so a 0 after the load was put there by the program, and port 1 avoids the port
    // warning.
    std::map<int, double> stepper_file(int motor_type, int mode_value)
    {
        return {{0, 500}, {1, 1200}, {2, 300}, {3, 1},           {4, 2},  {5, 3},
                {6, 0},   {9, 1},    {10, 1},  {11, motor_type}, {12, 1}, {37, mode_value}};
    }
};

TEST_F(ConnectedLoadTest, StepperFileSendsTheFullBatchAfterTheRemainingSettings)
{
    write_and_load(stepper_file(0, 1));

    // the mode switch of the remaining settings, then the batch
    EXPECT_EQ(sent(), (Lines{"pos", "accel 500", "speed 1200", "decel 300", "for", "pos", "atork 1",
                             "rtork 2", "dtork 3", "htork 0", "full"}));
    EXPECT_EQ(headless::pauses().back(), 1.0);
    EXPECT_EQ(all_data_needed, 0);
    // the loop flag of a file is not kept; motor type and mode are shown
    EXPECT_EQ(index_looped, 0);
    EXPECT_EQ(ui::get_int(ctl::index_loop), 0);
    EXPECT_EQ(ui::get_int(ctl::stepper_button), 1);
    EXPECT_EQ(ui::get_text(ctl::mode_title), "Indexing Mode");
}

TEST_F(ConnectedLoadTest, DcFileShowsTheRemainingSettingsButSendsNoBatch)
{
    write_and_load(stepper_file(2, 0));

    // Mode 0 and a DC motor leave nothing to send. The cleared loop box and the lit DC button show
    // that the remaining settings were handled all the same.
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(index_looped, 0);
    EXPECT_EQ(ui::get_int(ctl::index_loop), 0);
    EXPECT_EQ(motor, 2);
    EXPECT_EQ(ui::get_int(ctl::dc_button), 1);
    EXPECT_EQ(ui::get_int(ctl::stepper_button), 0);
}

TEST_F(ConnectedLoadTest, AnyOtherLedValueLeavesTheBoardAlone)
{
    // SetUp() has connected the board, and only the LED's value is changed here. That value
    // decides whether the load deals with the board, so index_looped keeps the file's 1.
    ui::set_int(ctl::connected_led, 0);
    write_and_load(stepper_file(0, 0));

    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(index_looped, 1);
    EXPECT_EQ(ui::get_int(ctl::index_loop), 1);
}

TEST_F(ConnectedLoadTest, AFileWithoutTheMarkerLeavesTheBoardAlone)
{
    auto values = stepper_file(0, 0);
    // Close to 73 but not equal: a comparison that rounded would take it for the marker.
    // stepper_file() sets no index 43, so this adds the entry in place of the usual marker.
    values[43] = 72.9999;
    write_and_load(values);

    EXPECT_TRUE(sent().empty());
    // Still ticked as SetUp() left it, so the refusal came before the step that would have cleared
    // the box.
    EXPECT_EQ(ui::get_int(ctl::index_loop), 1);
}
} // namespace
