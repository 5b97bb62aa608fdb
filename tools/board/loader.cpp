// S-record checking and storing of the loaded image.
#include "loader.h"

#include "state.h"

namespace {

// The simulator reads the records with code of its own, not the program's
// firmware/srecord_check.cpp: a board that shared the program's parser would
// agree with its mistakes instead of catching them.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

int hex_byte(std::string_view s, size_t at)
{
    int hi = hex_digit(s[at]);
    int lo = hex_digit(s[at + 1]);
    if (hi < 0 || lo < 0)
        return -1;
    return hi * 16 + lo;
}

// Address bytes of each record type; 0 for the reserved type 4.
int address_bytes(int type)
{
    static const int bytes[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};
    return bytes[type];
}

void write_image(const FirmwareState &f, const Options &opt)
{
    if (opt.image_path.empty())
        return;
    std::string text;
    for (const std::string &line : f.image) {
        text += line;
        text += '\n';
    }
    write_file_atomic(opt.image_path, text);
}

} // namespace

bool srecord_valid(std::string_view line, int &type)
{
    if (line.size() < 4 || line[0] != 'S' || line[1] < '0' || line[1] > '9')
        return false;
    type = line[1] - '0';
    int count = hex_byte(line, 2);
    if (count < 0 || line.size() != 4 + 2 * static_cast<size_t>(count))
        return false;
    int addr = address_bytes(type);
    if (addr == 0 || count < addr + 1)
        return false;
    // Checksum: ones' complement of the low byte of the sum of the count,
    // address and data bytes.
    unsigned sum = static_cast<unsigned>(count);
    for (int i = 0; i < count - 1; ++i) {
        int b = hex_byte(line, 4 + 2 * static_cast<size_t>(i));
        if (b < 0)
            return false;
        sum += static_cast<unsigned>(b);
    }
    int checksum = hex_byte(line, 4 + 2 * static_cast<size_t>(count - 1));
    return checksum >= 0 && static_cast<unsigned>(checksum) == (~sum & 0xFFu);
}

void loader_begin(FirmwareState &f, const Options &opt)
{
    f.loading = true;
    f.image.clear();
    f.lines_seen = 0;
    f.refused = 0;
    f.end_record = false;
    write_image(f, opt);
}

LoaderVerdict loader_line(FirmwareState &f, const Options &opt, std::string_view line)
{
    if (line.empty()) {
        f.loading = false;
        // A load that stored nothing has replaced nothing.
        if (!f.image.empty())
            ++f.loads_completed;
        return LoaderVerdict::finished;
    }
    ++f.lines_seen;
    int type = 0;
    bool past_limit = opt.loader_fail_after >= 0 && f.lines_seen > opt.loader_fail_after;
    if (past_limit || !srecord_valid(line, type)) {
        ++f.refused;
        return LoaderVerdict::refused;
    }
    if (type >= 7)
        f.end_record = true;
    f.image.emplace_back(line);
    write_image(f, opt);
    return LoaderVerdict::accepted;
}
