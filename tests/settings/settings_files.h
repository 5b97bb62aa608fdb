// Settings files for the flow tests: written and read back independently of
// the program's own writer and reader.
#pragma once

#include "tests/support/fixture.h"

#include "connection/connection.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "shared/shared.h"

#include <cstdio>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace settings_test {
// A marked record of zeros, port COM1, with some indexes set, as another
// writer might lay it out (CR LF line ends, no padding, full precision).
inline std::string file_text(const std::map<int, double> &values)
{
    std::ostringstream out;
    out << std::setprecision(17);
    for (int i = 0; i < 100; ++i) {
        const auto found = values.find(i);
        const double unset = i == 43 ? 73.0 : i == 12 ? 1.0 : 0.0;
        out << (found != values.end() ? found->second : unset) << "\r\n";
    }
    return out.str();
}

// The numbers of a file's text, in order.
inline std::vector<double> numbers_in(const std::string &text)
{
    std::istringstream in(text);
    std::vector<double> numbers;
    for (double n; in >> n;)
        numbers.push_back(n);
    return numbers;
}

// Points the flows at a file of the program directory.
inline void use_file(const std::string &name)
{
    std::snprintf(path, sizeof path, "%s", files::full_path(name).c_str());
}

struct SettingsTest : GyrovanTest {
    // Loads a file without the confirmation, as the start-up load does.
    void load_quietly(const std::string &name)
    {
        use_file(name);
        dd = 1;
        load_file();
    }
    void write_and_load(const std::map<int, double> &values)
    {
        write_file("test.ini", file_text(values));
        load_quietly("test.ini");
    }
    std::vector<double> saved(const std::string &name) { return numbers_in(read_file(name)); }
};
} // namespace settings_test
