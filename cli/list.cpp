// The list command: the machine's serial devices, as the Ports dialog lists them.
#include "cli/cli.h"

#include "platform/ports.h"

#include <cstdio>

namespace cli {
int list_devices(bool json)
{
    for (const ports::Device &d : ports::devices()) {
        if (json) {
            std::string names;
            for (const std::string &n : d.stable_names) {
                if (!names.empty())
                    names += ',';
                names += quoted(n);
            }
            std::printf("{\"path\":%s,\"description\":%s,\"manufacturer\":%s,"
                        "\"serial_number\":%s,\"by_id\":[%s]}\n",
                        quoted(d.path).c_str(), quoted(d.description).c_str(),
                        quoted(d.manufacturer).c_str(), quoted(d.serial_number).c_str(),
                        names.c_str());
            continue;
        }
        std::string line = d.path;
        if (!d.description.empty())
            line += "\t" + d.description;
        for (const std::string &n : d.stable_names)
            line += "\t" + n;
        std::printf("%s\n", line.c_str());
    }
    std::fflush(stdout);
    return done;
}
} // namespace cli
