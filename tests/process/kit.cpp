// The simulator tests' kit: temp directories, files, S-records, the board process.
#include "tests/process/kit.h"
#include "tests/process/child.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kit {
// Sets up and clears away what a simulator test needs. Files are read and written whole in binary
// mode, so line ends reach a test unchanged, and one that cannot be opened reads as an empty
// string. The scratch directory and the board process are tied to objects whose destructors clean
// up, even when a test returns early.
std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::vector<std::string> lines_of(const std::string &path)
{
    std::vector<std::string> lines;
    std::istringstream in(read_file(path));
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

TempDir::TempDir(const std::string &prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp rewrites the six X's in place, hence the writable buffer; when it fails, dir_ stays
    // empty and the destructor removes nothing.
    if (::mkdtemp(pattern.data()))
        dir_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    if (!dir_.empty())
        std::filesystem::remove_all(dir_, ignored);
}

std::string srecord_image(std::size_t bytes, const std::string &name)
{
    auto record = [](char type, const std::vector<unsigned> &body) {
        // count covers the address, the data and the checksum
        unsigned sum = static_cast<unsigned>(body.size() + 1);
        char hex[8];
        std::string line = {'S', type};
        std::snprintf(hex, sizeof hex, "%02X", sum);
        line += hex;
        for (unsigned b : body) {
            sum += b;
            std::snprintf(hex, sizeof hex, "%02X", b & 0xFFu);
            line += hex;
        }
        // The checksum is the ones' complement of the low byte of count plus body. For the end
        // record, count 3 and two zero bytes sum to 03, which gives FC and the line S9030000FC.
        std::snprintf(hex, sizeof hex, "%02X", ~sum & 0xFFu);
        return line + hex + "\n";
    };
    std::vector<unsigned> header = {0, 0};
    for (unsigned char c : name)
        header.push_back(c);
    std::string image = record('0', header);
    // The size is tested before each 75-character record, so the text can run past `bytes`, and a
    // small `bytes` gives no data record at all.
    for (unsigned address = 0; image.size() < bytes; address += 32) {
        std::vector<unsigned> body = {(address >> 8) & 0xFFu, address & 0xFFu};
        for (unsigned i = 0; i < 32; ++i)
            body.push_back((address * 7 + i * 13 + 5) & 0xFFu);
        image += record('1', body);
    }
    return image + record('9', {0, 0});
}

Board::~Board()
{
    if (pid_ > 0 && stop() < 0)
        child::kill_now(pid_);
}

bool Board::start(const std::vector<std::string> &options)
{
    std::vector<std::string> args = {GYROVAN_BIN_DIR "/gyrovan-board", "--link", files_.link,
                                     "--log", files_.log};
    if (!files_.state.empty())
        args.insert(args.end(), {"--state", files_.state});
    args.insert(args.end(), {"--image-out", files_.image});
    args.insert(args.end(), options.begin(), options.end());
    // It prints its device path once the link is up.
    pid_ = child::start(args, device_);
    return pid_ > 0 && !device_.empty() && std::filesystem::exists(files_.link);
}

int Board::stop(int sig)
{
    const int status = child::stop(pid_, sig);
    // The pid is forgotten only once the process has ended, so the destructor neither signals it
    // again nor loses one that outlived the wait.
    if (status >= 0)
        pid_ = -1;
    return status;
}
} // namespace kit
