// What the benches measure with: wall time, the process's own CPU time, and
// S-record lines for the images they send.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <sys/resource.h>

inline double seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

inline double cpu_seconds()
{
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// One S-record of `type` holding `body` (address and data), with its count
// and checksum, and a line end.
inline std::string srecord_line(char type, const std::string &body)
{
    unsigned sum = static_cast<unsigned>(body.size() + 1);
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X", sum);
    std::string line = std::string{'S', type} + hex;
    for (unsigned char b : body) {
        sum += b;
        std::snprintf(hex, sizeof hex, "%02X", b);
        line += hex;
    }
    std::snprintf(hex, sizeof hex, "%02X", ~sum & 0xFFu);
    return line + hex + "\n";
}
