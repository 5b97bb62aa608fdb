// Firmware test fixture: images written beside the program, the download
// started from its control, and what reached the board and the log.
#pragma once

#include "tests/support/fixture.h"

#include "firmware/firmware.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fw_test {
inline const std::string completed = "Firmware Downloading Completed";
inline const std::string aborted = "Download Aborted";
inline const std::string not_completed = "Download is not completed";
inline const std::string missing = "File program.s19 may be missing or corrupted";

// A 16-byte data record at `address`; the checksum is the ones' complement of
// the byte sum of count, address and data.
inline std::string data_record(int address)
{
    std::vector<int> bytes{0x13, (address >> 8) & 0xFF, address & 0xFF};
    for (int k = 0; k < 16; ++k)
        bytes.push_back((address + 7 * k) & 0xFF);
    int sum = 0;
    for (int b : bytes)
        sum += b;
    bytes.push_back(~sum & 0xFF);
    std::string record = "S1";
    for (int b : bytes) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", b);
        record += hex;
    }
    return record;
}

inline const std::string end_record = "S9030000FC";

// `n` data records, without an end record.
inline std::vector<std::string> data_records(int n)
{
    std::vector<std::string> r;
    for (int k = 0; k < n; ++k)
        r.push_back(data_record(16 * k));
    return r;
}

// An image of `n` lines: n - 1 data records (42 characters each) and the end record.
inline std::vector<std::string> records(int n)
{
    std::vector<std::string> r;
    for (int k = 0; k + 1 < n; ++k)
        r.push_back(data_record(16 * k));
    if (n > 0)
        r.push_back(end_record);
    return r;
}

// The lines, each followed by `end`.
inline std::string joined(const std::vector<std::string> &lines, std::string_view end)
{
    std::string s;
    for (const auto &l : lines)
        s += l + std::string(end);
    return s;
}

// What a complete transfer of these lines puts on the wire after "ud": each
// line and its CR, then the lone CR that ends the image.
inline std::string wire_for(const std::vector<std::string> &lines)
{
    return joined(lines, "\r") + "\r";
}

struct FirmwareTest : GyrovanTest {
    void SetUp() override
    {
        GyrovanTest::SetUp();
        ui::set_int(ctl::com_settings, 3);
    }

    void put_image(const std::string &image) { write_file("stepper.s19", image); }

    bool download() { return headless::fire(ctl::fw_upgrade); }

    // The image bytes the board got: everything written after "ud".
    std::string image_on_wire()
    {
        const std::string &w = headless::wire();
        const std::string ud = "ud\r";
        auto at = w.find(ud);
        return at == std::string::npos ? std::string() : w.substr(at + ud.size());
    }

    std::string firmware_log() { return read_file("firmware.log"); }
    bool log_exists() { return std::filesystem::exists(headless::program_dir() + "/firmware.log"); }

    // The text of the last popup shown: the result popup after a download.
    std::string result_text()
    {
        const auto &p = headless::popups();
        return p.empty() ? std::string() : p.back().title + " / " + p.back().text;
    }
};

inline std::string result(const std::string &text)
{
    return (text == completed ? "KR4 Firmware Upgrade" : "Warning") + std::string(" / ") + text;
}
} // namespace fw_test
