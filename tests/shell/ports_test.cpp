// Port numbers on this machine: the mapping file's text, which device wins,
// the Ports item and the selector's tooltip, and why a port did not open.
#include "tests/support/fixture.h"

#include "link/link.h"
#include "platform/ports.h"
#include "platform/serial.h"
#include "shell/shell.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
using ports::Mapping;
using ports::Source;

// ---- the mapping file's text (pure) ----------------------------------------

struct ParseCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char *name;
    const char *text;
    // Four devices in port order, COM1 first; an empty string is a port without a mapping.
    Mapping expected;
};

// GoogleTest finds this through the argument's namespace and prints the case name instead of raw
// bytes. It has to stay in the same namespace as the type.
void PrintTo(const ParseCase &c, std::ostream *os) { *os << c.name; }

// Lines as a user may write them by hand.
const ParseCase parse_cases[] = {
    {"Empty", "", {}},
    {"OneLine", "COM1=/dev/ttyUSB0\n", {"/dev/ttyUSB0", "", "", ""}},
    {"EveryPortWithoutFinalNewline",
     "COM1=/dev/a\nCOM2=/dev/b\nCOM3=/dev/c\nCOM4=/dev/d",
     {"/dev/a", "/dev/b", "/dev/c", "/dev/d"}},
    {"SpacesCaseAndCrlf", "  com2 =  /dev/ttyACM0 \r\n", {"", "/dev/ttyACM0", "", ""}},
    {"CommentsAndBlankLines",
     "# mine\n\n   \nCOM3=/dev/x # not a comment\n",
     {"", "", "/dev/x # not a comment", ""}},
    {"LaterLineWins", "COM1=/dev/a\nCOM1=/dev/b\n", {"/dev/b", "", "", ""}},
    {"EmptyValueUnmaps", "COM1=/dev/a\nCOM1=\n", {"", "", "", ""}},
    {"PathWithEquals", "COM4=/tmp/a=b\n", {"", "", "", "/tmp/a=b"}},
    {"UnknownNamesSkipped",
     "COM0=/dev/a\nCOM5=/dev/b\nCOM12=/dev/c\nLPT1=/dev/d\nCOM1\n=/dev/e\nCOMx=/dev/f\n",
     {}},
};

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, ReadsWhatTheLinesSay)
{
    // Lines that cannot be used are skipped without an error, so the resulting mapping is all
    // there is to check.
    EXPECT_EQ(ports::parse(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(MappingText, ParseTest, ::testing::ValuesIn(parse_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MappingText, FormatListsMappedPortsOnlyAndReadsBackTheSame)
{
    // COM2 and COM4 are empty and must be left out of the text; the space in COM3's path must
    // survive writing and reading.
    const Mapping mapping{"/dev/ttyUSB0", "", "/dev/serial/by-id/usb-x if00", ""};
    const std::string text = ports::format(mapping);
    // Skips the first line, the heading. Its wording is free; only its leading '#' matters, which
    // makes the parser pass over it.
    EXPECT_EQ(text.substr(text.find('\n') + 1),
              "COM1=/dev/ttyUSB0\nCOM3=/dev/serial/by-id/usb-x if00\n");
    EXPECT_EQ(text.front(), '#');
    EXPECT_EQ(ports::parse(text), mapping);
    EXPECT_EQ(ports::parse(ports::format({})), Mapping{});
}

// ---- which device a port opens (pure) ---------------------------------------

struct ResolveCase {
    const char *name;
    // May lie outside 1 to 4; the last rows use 0 and 5.
    int port;
    // Null stands for a variable that is not set, as getenv would return it.
    const char *environment;
    Mapping mapping;
    // Empty when the port is out of range: there is no device to open, whatever the environment
    // and the mapping hold.
    std::string device;
    Source source;
};

void PrintTo(const ResolveCase &c, std::ostream *os) { *os << c.name; }

// Environment over mapping file over /dev/ttyS<n-1>; an empty variable is unset.
const ResolveCase resolve_cases[] = {
    {"DefaultCom1", 1, nullptr, {}, "/dev/ttyS0", Source::fallback},
    {"DefaultCom4", 4, nullptr, {}, "/dev/ttyS3", Source::fallback},
    {"FileOverDefault", 2, nullptr, {"", "/dev/ttyUSB0", "", ""}, "/dev/ttyUSB0", Source::file},
    {"OtherPortsMappingIgnored",
     1,
     nullptr,
     {"", "/dev/ttyUSB0", "", ""},
     "/dev/ttyS0",
     Source::fallback},
    {"EnvironmentOverFile",
     2,
     "/tmp/kr4",
     {"", "/dev/ttyUSB0", "", ""},
     "/tmp/kr4",
     Source::environment},
    {"EnvironmentOverDefault", 3, "/dev/pts/7", {}, "/dev/pts/7", Source::environment},
    {"EmptyEnvironmentIsUnset", 2, "", {"", "/dev/ttyUSB0", "", ""}, "/dev/ttyUSB0", Source::file},
    {"PortZero", 0, "/tmp/kr4", {"/dev/a", "", "", ""}, "", Source::fallback},
    {"PortFive", 5, nullptr, {}, "", Source::fallback},
};

class ResolveTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveTest, PicksTheDeviceInPrecedence)
{
    const ResolveCase &c = GetParam();
    // The environment value is passed in, so these cases need neither a real variable nor a file.
    const ports::Choice choice = ports::resolve(c.port, c.environment, c.mapping);
    EXPECT_EQ(choice.device, c.device);
    // An out-of-range port also reports fallback, so the source alone does not tell that a device
    // was found; the device must be checked for being empty.
    EXPECT_EQ(choice.source, c.source);
}

INSTANTIATE_TEST_SUITE_P(Precedence, ResolveTest, ::testing::ValuesIn(resolve_cases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- the mapping file on disk, the Ports item, the tooltip ----------------

struct PortsTest : GyrovanTest {
    // Environment variables belong to the whole process. Left set, this one would override COM2's
    // mapping in the tests that run after.
    void TearDown() override
    {
        ::unsetenv("GYROVAN_COM2");
        GyrovanTest::TearDown();
    }
};

TEST_F(PortsTest, SavedMappingIsWhatLookupAndTheBackendSee)
{
    // no file yet: every port at its default
    EXPECT_EQ(ports::load(), Mapping{});
    // The default counts from zero, so COM2 is ttyS1.
    EXPECT_EQ(ports::lookup(2).device, "/dev/ttyS1");

    // the directory is made on the first save
    ASSERT_TRUE(ports::save({"", "/dev/ttyUSB0", "", ""}));
    EXPECT_TRUE(std::filesystem::exists(ports::config_file()));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(ports::load(), (Mapping{"", "/dev/ttyUSB0", "", ""}));
    // No reload is needed between saving and looking up.
    EXPECT_EQ(ports::lookup(2).device, "/dev/ttyUSB0");
    EXPECT_EQ(ports::lookup(2).source, Source::file);
    // Mapping COM2 leaves COM1 at its default.
    EXPECT_EQ(ports::lookup(1).device, "/dev/ttyS0");
    // The serial side must name the same device as the lookup, or the tooltip and the port really
    // opened could differ.
    EXPECT_EQ(serial::device_path(2), "/dev/ttyUSB0");

    ::setenv("GYROVAN_COM2", "/tmp/kr4", 1);
    EXPECT_EQ(ports::lookup(2).device, "/tmp/kr4");
    // The saved file still maps COM2; the variable wins over it as soon as it is set.
    EXPECT_EQ(ports::lookup(2).source, Source::environment);
}

TEST_F(PortsTest, HandWrittenFileIsRead)
{
    // Nothing has been saved yet, so the folder may not exist, and an output stream does not
    // create folders.
    std::filesystem::create_directories(std::filesystem::path(ports::config_file()).parent_path());
    std::ofstream(ports::config_file()) << "# by hand\ncom4 = /dev/ttyACM0\n";
    EXPECT_EQ(ports::lookup(4).device, "/dev/ttyACM0");
}

TEST_F(PortsTest, PortsItemShowsTheDialogAndTheTooltipFollowsWhatItSaved)
{
    const int selected = ui::get_int(ctl::com_settings);
    // Runs while the item's handler is inside the dialog and plays the user's part.
    headless::on_ports_dialog([] {
        // while the dialog is up the selector still shows the old mapping
        EXPECT_EQ(headless::control(ctl::com_settings).tooltip.substr(0, 20),
                  "COM1: headless:COM1\n");
        // Saving alone does not touch the tooltip; it is rebuilt once the dialog has returned.
        ASSERT_TRUE(ports::save({"/dev/ttyUSB1", "", "", ""}));
    });
    ASSERT_TRUE(headless::select(item::ports_dialog));

    // Also proves that the function above ran, since its checks would otherwise be skipped
    // unnoticed.
    EXPECT_EQ(headless::ports_dialog_count(), 1);
    EXPECT_EQ(headless::control(ctl::com_settings).tooltip,
              "COM1: /dev/ttyUSB1\nCOM2: headless:COM2\nCOM3: headless:COM3\nCOM4: "
              "headless:COM4");
    // choosing a mapping is not choosing a port, and the board hears nothing
    EXPECT_EQ(ui::get_int(ctl::com_settings), selected);
    // Still 0, as no port has been chosen.
    EXPECT_EQ(com_port, 0);
    EXPECT_TRUE(headless::wire().empty());
    EXPECT_TRUE(headless::popups().empty());
}

TEST_F(PortsTest, CancelledDialogLeavesTheTooltip)
{
    const std::string before = headless::control(ctl::com_settings).tooltip;
    // No dialog action is installed here, so the dialog returns without saving anything.
    ASSERT_TRUE(headless::select(item::ports_dialog));
    EXPECT_EQ(headless::ports_dialog_count(), 1);
    EXPECT_EQ(headless::control(ctl::com_settings).tooltip, before);
}

// ---- why a port did not open --------------------------------------------

struct OpenErrorCase {
    const char *name;
    ports::OpenError kind;
    // Its meaning depends on the kind: for permission it is the group to join, with dialout used
    // when empty; for other it is the error text itself.
    const char *detail;
    std::string reason; // for COM2 mapped to /dev/ttyUSB0
};

void PrintTo(const OpenErrorCase &c, std::ostream *os) { *os << c.name; }

// One line each, naming the port and its device; the permission hint never
// asks for root.
const OpenErrorCase open_error_cases[] = {
    {"NoSuchDevice", ports::OpenError::no_device, "",
     "COM2 (/dev/ttyUSB0): no such device; plug it in, or choose another in Connection › Ports…"},
    {"PermissionDenied", ports::OpenError::permission, "",
     "COM2 (/dev/ttyUSB0): permission denied; join the dialout group and log in again"},
    {"PermissionDeniedOtherGroup", ports::OpenError::permission, "uucp",
     "COM2 (/dev/ttyUSB0): permission denied; join the uucp group and log in again"},
    {"Busy", ports::OpenError::busy, "", "COM2 (/dev/ttyUSB0): busy; another program holds it"},
    {"NotASerialPort", ports::OpenError::not_serial, "", "COM2 (/dev/ttyUSB0): not a serial port"},
    {"Other", ports::OpenError::other, "Input/output error",
     "COM2 (/dev/ttyUSB0): Input/output error"},
};

// GyrovanTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second test base.
struct OpenErrorTest : GyrovanTest, ::testing::WithParamInterface<OpenErrorCase> {};

TEST_P(OpenErrorTest, ConnectShowsWhyThePortDidNotOpen)
{
    const OpenErrorCase &c = GetParam();
    // Gives COM2 the device that the expected reasons name.
    ASSERT_TRUE(ports::save({"", "/dev/ttyUSB0", "", ""}));
    // Must come before the connect, which is when the port is opened.
    headless::fail_open(c.kind, c.detail);
    stepper_2();
    ui::set_int(ctl::com_settings, 2);
    // The event counts as handled even though the port does not open; the failure shows only in
    // the state checked below.
    ASSERT_TRUE(headless::fire(ctl::connect));

    EXPECT_FALSE(serial::is_open(2));
    const std::string reason = ui::get_text(ctl::failure_reason);
    EXPECT_EQ(reason, c.reason);
    // The reason has a single line on the panel, so a detail must not bring a line break with it.
    EXPECT_EQ(reason.find('\n'), std::string::npos);
    EXPECT_EQ(reason.find("sudo"), std::string::npos);
    // the failure display itself is the usual one
    EXPECT_TRUE(headless::panel_visible(Panel::link_failed));
    EXPECT_EQ(ui::get_int(ctl::connected_led), 0);
    EXPECT_EQ(ui::get_text(ctl::main_status), "KR4 Not Connected");
    EXPECT_EQ(com_error, 1);
    // A failed open also marks all data as needed, besides setting the error flag.
    EXPECT_EQ(all_data_needed, 1);

    // once the port opens, an acknowledged line hides the panel again
    headless::allow_open();
    // The mapping and the selector are unchanged, so the same button now succeeds only because the
    // port opens.
    ASSERT_TRUE(headless::fire(ctl::connect));
    EXPECT_FALSE(headless::panel_visible(Panel::link_failed));
    EXPECT_EQ(ui::get_int(ctl::connected_led), 1);
}

INSTANTIATE_TEST_SUITE_P(EachKind, OpenErrorTest, ::testing::ValuesIn(open_error_cases),
                         [](const auto &info) { return std::string(info.param.name); });
} // namespace
