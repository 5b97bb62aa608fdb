// The serial device scan against fake sysfs and /dev trees laid out as the
// kernel lays out the real ones.
#include "platform/common/serial_devices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using serial_devices::Device;

namespace {
// Where the kernel puts a USB adapter's port: the host controller's root hub
// (usb1, with ids and strings of its own), the adapter (1-1), its interface
// (1-1:1.0) and, for usb-serial drivers, a port device (ttyUSB0) below that.
constexpr const char *hub = "pci0000:00/0000:00:14.0/usb1";

struct Tty {
    std::string name;
    // The device behind the tty, under SYSFS/devices; empty for a virtual tty.
    std::string device;
    // Attributes of the tty itself (type, uevent).
    std::map<std::string, std::string> own;
    // Any other attribute, by its path under SYSFS/devices.
    std::map<std::string, std::string> files;
};

class FakeTree {
  public:
    FakeTree()
    {
        std::string pattern = (fs::temp_directory_path() / "gyrovan-sysfs-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            root_ = pattern;
    }
    ~FakeTree()
    {
        std::error_code ignored;
        if (!root_.empty())
            fs::remove_all(root_, ignored);
    }
    FakeTree(const FakeTree &) = delete;
    FakeTree &operator=(const FakeTree &) = delete;

    bool made() const { return !root_.empty(); }
    std::string sys() const { return (root_ / "sys").string(); }
    std::string dev() const { return (root_ / "dev").string(); }

    // As sysfs has it: the tty's directory below its device (or under
    // devices/virtual), a class/tty link to it, a relative `device` link up.
    void add(const Tty &tty)
    {
        const fs::path devices = root_ / "sys" / "devices";
        const fs::path parent = devices / (tty.device.empty() ? "virtual" : tty.device);
        const fs::path dir = parent / "tty" / tty.name;
        fs::create_directories(dir);
        if (!tty.device.empty())
            fs::create_directory_symlink("../..", dir / "device");
        for (const auto &[name, text] : tty.own)
            write(dir / name, text);
        for (const auto &[path, text] : tty.files)
            write(devices / path, text);
        fs::create_directories(root_ / "sys" / "class" / "tty");
        fs::create_directory_symlink(fs::relative(dir, root_ / "sys" / "class" / "tty"),
                                     root_ / "sys" / "class" / "tty" / tty.name);
        write(root_ / "dev" / tty.name, "");
    }

    // DEV/serial/by-id/NAME, relative as udev makes it.
    void add_stable_name(const std::string &name, const std::string &target)
    {
        fs::create_directories(root_ / "dev" / "serial" / "by-id");
        fs::create_symlink(target, root_ / "dev" / "serial" / "by-id" / name);
    }

    static void write(const fs::path &file, const std::string &text)
    {
        fs::create_directories(file.parent_path());
        // sysfs ends every attribute with a newline
        std::ofstream(file) << text << "\n";
    }

  private:
    fs::path root_;
};

struct Case {
    const char *name;
    Tty tty;
    bool listed;
    // path relative to DEV, then description, manufacturer, serial number
    Device expected;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

std::string at_hub(const std::string &path) { return std::string(hub) + "/" + path; }

// The root hub's own strings are what a walk that goes too far would find.
std::map<std::string, std::string> usb(std::map<std::string, std::string> files)
{
    files[at_hub("idVendor")] = "1d6b";
    files[at_hub("idProduct")] = "0002";
    files[at_hub("product")] = "xHCI Host Controller";
    files[at_hub("manufacturer")] = "Linux xhci-hcd";
    files[at_hub("serial")] = "0000:00:14.0";
    return files;
}

// The layouts and strings are those of an FTDI adapter on ftdi_sio, a CDC ACM
// board on cdc_acm, a PC's 16550A on ttyS0 (type 4, PORT_16550A) and an empty
// legacy slot of the 8250 driver (type 0, PORT_UNKNOWN).
const Case cases[] = {
    {"UsbAdapterGivesProductMakerAndSerial",
     {"ttyUSB0",
      at_hub("1-1/1-1:1.0/ttyUSB0"),
      {},
      usb({{at_hub("1-1/idVendor"), "0403"},
           {at_hub("1-1/idProduct"), "6001"},
           {at_hub("1-1/product"), "FT232R USB UART"},
           {at_hub("1-1/manufacturer"), "FTDI"},
           {at_hub("1-1/serial"), "A50285BI"},
           {at_hub("1-1/1-1:1.0/interface"), "Serial Converter"}})},
     true,
     {"ttyUSB0", "FT232R USB UART", "FTDI", "A50285BI", {}}},
    {"AcmBoardIsItsInterfacesUsbDevice",
     {"ttyACM0",
      at_hub("1-2/1-2:1.0"),
      {},
      usb({{at_hub("1-2/idVendor"), "2341"},
           {at_hub("1-2/idProduct"), "0043"},
           {at_hub("1-2/product"), "Motor Board"},
           {at_hub("1-2/manufacturer"), "Example Works"},
           {at_hub("1-2/serial"), "7553335373135"}})},
     true,
     {"ttyACM0", "Motor Board", "Example Works", "7553335373135", {}}},
    {"UsbDeviceWithoutProductIsNamedByItsInterface",
     {"ttyUSB2",
      at_hub("1-3/1-3:1.0/ttyUSB2"),
      {},
      usb({{at_hub("1-3/idVendor"), "067b"},
           {at_hub("1-3/idProduct"), "2303"},
           {at_hub("1-3/manufacturer"), "Example Works"},
           {at_hub("1-3/1-3:1.0/interface"), "Serial Converter"}})},
     true,
     {"ttyUSB2", "Serial Converter", "Example Works", "", {}}},
    {"UsbDeviceWithoutStringsIsListedBare",
     {"ttyUSB1",
      at_hub("1-4/1-4:1.0/ttyUSB1"),
      {},
      usb({{at_hub("1-4/idVendor"), "1a86"}, {at_hub("1-4/idProduct"), "7523"}})},
     true,
     {"ttyUSB1", "", "", "", {}}},
    {"PlatformUartWithATypeIsListed",
     {"ttyS0", "pnp0/00:00/00:00:0/00:00:0.0", {{"type", "4"}}, {}},
     true,
     {"ttyS0", "", "", "", {}}},
    {"PortWithoutTypeIsListed",
     {"ttyAMA0", "platform/fe201000.serial/fe201000.serial:0/fe201000.serial:0.0", {}, {}},
     true,
     {"ttyAMA0", "", "", "", {}}},
    {"EmptyLegacySlotIsSkipped",
     {"ttyS3", "platform/serial8250/serial8250:0/serial8250:0.3", {{"type", "0"}}, {}},
     false,
     {}},
    {"VirtualTerminalIsSkipped", {"tty1", "", {}, {}}, false, {}},
    {"NodeNameComesFromUevent",
     {"ttyGS!0", "platform/gadget.0", {{"uevent", "MAJOR=244\nMINOR=0\nDEVNAME=ttyGS/0"}}, {}},
     true,
     {"ttyGS/0", "", "", "", {}}},
};

class SerialDeviceScan : public testing::TestWithParam<Case> {};

TEST_P(SerialDeviceScan, ListsWhatTheDialogShows)
{
    const Case &c = GetParam();
    FakeTree tree;
    ASSERT_TRUE(tree.made());
    tree.add(c.tty);

    const std::vector<Device> devices = serial_devices::scan(tree.sys(), tree.dev());
    if (!c.listed) {
        EXPECT_TRUE(devices.empty()) << devices.front().path;
        return;
    }
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].path, tree.dev() + "/" + c.expected.path);
    EXPECT_EQ(devices[0].description, c.expected.description);
    EXPECT_EQ(devices[0].manufacturer, c.expected.manufacturer);
    EXPECT_EQ(devices[0].serial_number, c.expected.serial_number);
    EXPECT_TRUE(devices[0].stable_names.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SerialDeviceScan, testing::ValuesIn(cases),
                         [](const auto &info) { return std::string(info.param.name); });

std::vector<std::string> paths_of(const std::vector<Device> &devices)
{
    std::vector<std::string> paths;
    for (const Device &d : devices)
        paths.push_back(d.path);
    return paths;
}

TEST(SerialDeviceScanTree, WholeMachineInPathOrderWithStableNames)
{
    FakeTree tree;
    ASSERT_TRUE(tree.made());
    for (const Case &c : cases)
        tree.add(c.tty);
    tree.add_stable_name("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "../../ttyUSB0");
    tree.add_stable_name("usb-Example_Works_Motor_Board_7553335373135-if00", "../../ttyACM0");
    // a second name for the same node, and one whose adapter is gone
    tree.add_stable_name("usb-0403_6001-if00-port0", "../../ttyUSB0");
    tree.add_stable_name("usb-Gone_Adapter-if00-port0", "../../ttyUSB7");

    const std::vector<Device> devices = serial_devices::scan(tree.sys(), tree.dev());
    const std::string dev = tree.dev() + "/";
    EXPECT_EQ(
        paths_of(devices),
        (std::vector<std::string>{dev + "ttyACM0", dev + "ttyAMA0", dev + "ttyGS/0", dev + "ttyS0",
                                  dev + "ttyUSB0", dev + "ttyUSB1", dev + "ttyUSB2"}));
    const std::string by_id = dev + "serial/by-id/";
    for (const Device &d : devices) {
        if (d.path == dev + "ttyUSB0")
            EXPECT_EQ(d.stable_names, (std::vector<std::string>{
                                          by_id + "usb-0403_6001-if00-port0",
                                          by_id + "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"}));
        else if (d.path == dev + "ttyACM0")
            EXPECT_EQ(d.stable_names,
                      (std::vector<std::string>{
                          by_id + "usb-Example_Works_Motor_Board_7553335373135-if00"}));
        else
            EXPECT_TRUE(d.stable_names.empty()) << d.path;
    }
}

// Every file is read with the same guards: an attribute that is a FIFO (no
// kernel makes one, a planted tree can) is not waited on; the device is
// listed with what could be read.
TEST(SerialDeviceScanTree, AnAttributeThatIsNoRegularFileIsNotWaitedOn)
{
    FakeTree tree;
    ASSERT_TRUE(tree.made());
    tree.add(cases[0].tty);
    const fs::path product = fs::path(tree.sys()) / "devices" / at_hub("1-1/product");
    ASSERT_TRUE(fs::remove(product));
    ASSERT_EQ(::mkfifo(product.c_str(), 0600), 0);
    // a scan that waited on the FIFO would be ended by the alarm
    ::alarm(20);
    const std::vector<Device> devices = serial_devices::scan(tree.sys(), tree.dev());
    ::alarm(0);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].path, tree.dev() + "/ttyUSB0");
    EXPECT_EQ(devices[0].description, "Serial Converter")
        << "as for an adapter without a product string";
    EXPECT_EQ(devices[0].manufacturer, "FTDI");
}

TEST(SerialDeviceScanTree, MissingTreeListsNothing)
{
    FakeTree tree;
    ASSERT_TRUE(tree.made());
    EXPECT_TRUE(serial_devices::scan(tree.sys(), tree.dev()).empty());
    EXPECT_TRUE(serial_devices::scan(tree.sys() + "/nowhere", tree.dev()).empty());
}
} // namespace
