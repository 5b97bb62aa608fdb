// Decimal argument text of a command line: optional minus, at most five digits.
#include "link/link.h"

#include <cmath>
#include <cstdint>

char decimal_To_ascii(int value)
{
    if (value >= 0 && value <= 9)
        return static_cast<char>('0' + value);
    if (value >= 10 && value <= 15)
        return static_cast<char>('A' + (value - 10));
    if (value == 45)
        return '-';
    // Never asked for by the encoding; something visible rather than a NUL.
    return '?';
}

void argument_to_string()
{
    argument_string[0] = '\0';
    int p = 0;

    // 64 bits so the magnitude of the most negative argument fits.
    std::int64_t value = argument;
    if (value < 0) {
        argument_string[p++] = decimal_To_ascii(45);
        value = -value;
    }

    // The board takes at most five digits, so only the last five are looked at.
    int digit[6] = {};
    for (int j = 1; j <= 5; ++j) {
        auto upper = static_cast<std::int64_t>(std::pow(10.0, 6.0 - j));
        auto lower = static_cast<std::int64_t>(std::pow(10.0, 5.0 - j));
        digit[j] = static_cast<int>((value % upper) / lower);
    }

    int first = 1;
    while (first < 5 && digit[first] == 0)
        ++first;
    for (int j = first; j <= 5; ++j)
        argument_string[p++] = decimal_To_ascii(digit[j]);

    for (; p <= 14; ++p)
        argument_string[p] = '\0';
}
