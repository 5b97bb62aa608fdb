// Fuzz target for the S-record checker: any bytes must get a verdict without a
// fault, and a valid image must stay valid with its CR LF line ends made LF.
#include "firmware/srecord_check.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {
std::string without_cr_before_lf(std::string_view in)
{
    std::string out;
    out.reserve(in.size());
    for (std::size_t k = 0; k < in.size(); ++k)
        if (!(in[k] == '\r' && k + 1 < in.size() && in[k + 1] == '\n'))
            out.push_back(in[k]);
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string_view image(reinterpret_cast<const char *>(data), size);
    SrecordCheck got = srecord_check(image);
    if (got.verdict == SrecordVerdict::valid) {
        if (got.line != 0)
            std::abort();
        // how the transfer reads the file must not change the verdict
        if (srecord_check(without_cr_before_lf(image)).verdict != SrecordVerdict::valid)
            std::abort();
        // what is sent of it is a valid image of its own, and sent the same again
        const std::string sent = srecord_sendable(image);
        if (srecord_check(sent).verdict != SrecordVerdict::valid || srecord_sendable(sent) != sent)
            std::abort();
    } else if (got.line < 0) {
        std::abort();
    }
    return 0;
}
